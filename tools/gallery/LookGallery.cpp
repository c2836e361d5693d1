// Pictures of the look: the two panel styles, the knob images at a few values and
// the six fonts.

#include "tools/gallery/Gallery.h"

#include "look/Colours.h"
#include "look/Fonts.h"
#include "look/RezoLookAndFeel.h"
#include "widgets/InfoPanel.h"
#include "widgets/PanelPainter.h"

namespace zolv::gallery
{
namespace
{
const juce::Colour paper { 0xFFF2F0E9 };

/** A panel of the given style drawn over the editor's background, with a few lines
    of text inside as the editor would place them. */
juce::Image panelPicture (const PanelStyle& style, const juce::String& title, const juce::StringArray& lines,
                          const juce::String& caption, juce::Rectangle<int> editorArea)
{
    // The caption gets a band of its own below the editor area, so an area 260 high gives an image
    // 292 high.
    constexpr int captionHeight = 32;
    auto image = blankImage (editorArea.getWidth(), editorArea.getHeight() + captionHeight);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF141112));
    g.drawImageAt (editorBackdrop (editorArea), 0, 0);

    // Top padding, title, gap, rows and bottom padding. These numbers must agree with the reduced
    // and removeFromTop calls below. Three lines give 166; less 18 at top and bottom that leaves
    // 130, which is just the 26 + 8 + 96 taken out there.
    const int panelHeight = 18 + 26 + 8 + 32 * lines.size() + 18;
    // Centred in the editor area only, without the caption band. For 480 x 260 and three lines the
    // panel is 384 x 166 at (48, 47).
    const auto panel = juce::Rectangle<int> (editorArea.getWidth(), editorArea.getHeight())
                           .withSizeKeepingCentre (editorArea.getWidth() - 96, panelHeight);
    drawPanel (g, panel.toFloat(), style);

    auto inside = panel.reduced (24, 18);
    g.setColour (paper);
    g.setFont (fontBoldStrict (16.0f));
    g.drawText (title, inside.removeFromTop (26), juce::Justification::centredLeft, true);

    inside.removeFromTop (8);
    g.setFont (fontMedium (17.0f));

    for (int i = 0; i < lines.size(); ++i)
    {
        auto row = inside.removeFromTop (32);

        // Index 1 is the second line. The negative inset widens the bar by 8 on both sides while 2
        // is taken off top and bottom, so a row of 336 x 32 gets a bar of 352 x 28.
        if (i == 1)   // one row shown selected
        {
            g.setColour (colours::accent);
            g.fillRoundedRectangle (row.toFloat().reduced (-8.0f, 2.0f), 12.0f);
        }

        // Set again for every row, since the title or the selection bar has left another colour in
        // the context.
        g.setColour (juce::Colours::white);
        g.drawText (lines[i], row, juce::Justification::centredLeft, true);
    }

    // getBounds returns a copy, so removeFromBottom only yields the caption strip and leaves the
    // image as it is.
    drawCaption (g, caption, image.getBounds().removeFromBottom (captionHeight));
    return image;
}

/** Five knobs of one type at 0, 25, 50, 75 and 100 % of their range, each under
    its value, on a dark card. */
juce::Image knobStrip (const juce::String& knobType, int knobSize)
{
    // Declared outside the loop so that it outlives the knobs that point to it.
    RezoLookAndFeel look;
    const double values[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    // The cell leaves 18 on both sides of a knob, and the card has a margin of 12 at either end. A
    // size of 112 gives cells of 148 and a card of 764 x 184; a size of 64 gives 100 and 524 x
    // 136.
    const int cellWidth = knobSize + 36;
    const int width = cellWidth * 5 + 24;
    const int height = knobSize + 72;

    auto image = blankImage (width, height);
    juce::Graphics g (image);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF272223), 0.0f, 0.0f,
                                             juce::Colour (0xFF1C1819), 0.0f, (float) height, false));
    g.fillRoundedRectangle (image.getBounds().toFloat(), 14.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (image.getBounds().toFloat().reduced (0.5f), 14.0f, 1.0f);

    for (int i = 0; i < 5; ++i)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setRange (0.0, 1.0);
        knob.setValue (values[i], juce::dontSendNotification);
        // The type is attached to the slider as a property, using the same string that
        // getKnobImage is asked for below.
        knob.getProperties().set ("knob_type", knobType);
        knob.setLookAndFeel (&look);
        knob.setSize (knobSize, knobSize);

        // Images are drawn with the context's current opacity: make it whole again.
        const int x = 12 + i * cellWidth + (cellWidth - knobSize) / 2;
        // Without this the first knob would take the outline's opacity of 0.12 and the later ones
        // the caption's 0.85. With a size of 112 the third knob lands at x = 12 + 296 + 18 = 326.
        g.setOpacity (1.0f);
        g.drawImageAt (knob.createComponentSnapshot (knob.getLocalBounds()), x, 16);
        // Detaches the look before the knob goes; a component does not own its look-and-feel.
        knob.setLookAndFeel (nullptr);

        drawCaption (g, juce::String (juce::roundToInt (values[i] * 100.0)) + " %",
                     { 12 + i * cellWidth, 20 + knobSize, cellWidth, 24 });
    }

    // Starts where the value captions end: for a size of 112 they run from 132 to 156, and 184 -
    // 28 is 156 as well.
    drawCaption (g, "\"" + knobType + "\" knob (" + juce::String (look.getKnobImage (knobType).getWidth()) + " px image)",
                 { 0, height - 28, width, 22 });
    return image;
}
} // namespace

juce::Image renderPanelDefault()
{
    // A copy of the style, so the corner size set next applies to this picture alone.
    auto style = defaultPanelStyle();
    style.cornerSize = 12.0f;
    return panelPicture (style, "INFO",
                         { "Manual", "Website", "Shortcuts" },
                         "defaultPanelStyle(), corner 12: info panel, dialogs",
                         { 380, 44, 480, 260 });
}

juce::Image renderPanelAccent()
{
    auto style = accentPanelStyle (juce::Colour (0xFF4C4C4C));
    style.cornerSize = 12.0f;
    return panelPicture (style, "FACTORY",
                         { "Default", "Kick Natural Decay", "Snare Super Tight" },
                         "accentPanelStyle (FF4C4C4C), corner 12: preset callout",
                         { 20, 150, 480, 260 });
}

juce::Image renderKnobsPink()   { return knobStrip ("pink", 112); }
juce::Image renderKnobsBlue()   { return knobStrip ("blue", 64); }
juce::Image renderKnobsWhite()  { return knobStrip ("white", 64); }

juce::Image renderFonts()
{
    // Holds plain function pointers, so a font maker listed here must take one float height and
    // return a juce::Font.
    struct Row { const char* maker; juce::Font (*make) (float); };
    const Row rows[] = {
        { "fontBold",         fontBold },
        { "fontBoldStrict",   fontBoldStrict },
        { "fontMedium",       fontMedium },
        { "fontMediumStrict", fontMediumStrict },
        { "fontLight",        fontLight },
        { "fontJost",         fontJost },
    };

    // Six rows of 44 with 16 above and below make 296. The 6 here and in the loop must match the
    // number of entries in `rows`.
    const int rowHeight = 44;
    auto image = blankImage (720, rowHeight * 6 + 32);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF1E1A1B));

    for (int i = 0; i < 6; ++i)
    {
        const auto font = rows[i].make (24.0f);
        juce::Rectangle<int> row (16, 16 + i * rowHeight, 688, rowHeight);

        // Names the typeface the font reports beside the function that made it. removeFromLeft
        // also shortens `row`, so the sample below starts after the caption and has 518 of the 688
        // left. The line break uses up the two lines drawCaption allows.
        drawCaption (g, juce::String (rows[i].maker) + "\n" + font.getTypefaceName() + (font.isBold() ? ", bold" : "")
                            + (isFallbackEnabled (font) ? ", fallback" : ""),
                     row.removeFromLeft (170), juce::Justification::centredLeft);

        // The last row, fontJost, is drawn in the threshold colour.
        g.setColour (i == 5 ? colours::threshold : paper);
        g.setFont (font);
        g.drawText ("ZOLV Drum Gate  -12.5 dB  250 ms  73 %", row, juce::Justification::centredLeft, true);
    }

    return image;
}

} // namespace zolv::gallery

/*
 * Draws the rows of the preset browser and the two vector shapes they use. It keeps no state: the
 * look follows from the row, its size and the PresetRowState passed in. A background pill goes
 * down first, then the content for the row's type on top, so the order of drawing matters.
 */
#include "editor/popups/PresetRowPainter.h"

#include "look/Fonts.h"

namespace VelDialog
{
using namespace zolv;   // the plug-in's own types (PresetList, fonts, colours)

namespace
{
constexpr float pillCornerRadius = 12.0f;
constexpr int textLeft = 10;

// Inset by 4 px at the sides and 2 px above and below. A 28 px row gives a 24 px pill, so the
// radius of 12 makes its ends full half circles.
void fillPill (juce::Graphics& g, int width, int height, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (4.0f, 2.0f, (float) (width - 8), (float) (height - 4), pillCornerRadius);
}

void drawRowText (juce::Graphics& g, const juce::String& text, int x, int width, int height, juce::Colour colour)
{
    g.setColour (colour);
    // The width is kept from going negative in very narrow rows; text that does not fit ends in an
    // ellipsis.
    g.drawText (text, x, 0, juce::jmax (0, width), height, juce::Justification::centredLeft, true);
}

juce::PathStrokeType roundedStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace

juce::Path folderOutline (juce::Rectangle<float> box)
{
    // The square's side is the shorter side of the box. A 20 x 16 box gives m = 16, so the square
    // starts 2 px in from the left.
    const auto m = juce::jmin (box.getWidth(), box.getHeight());
    const auto sx = box.getX() + (box.getWidth() - m) / 2.0f;
    const auto sy = box.getY() + (box.getHeight() - m) / 2.0f;
    // Corners grow with the square but stop at 3 px; at m = 16 they are 2.88.
    const auto c = juce::jmin (0.18f * m, 3.0f);
    const auto tabBottom = sy + 0.33f * m;

    juce::Path p;
    // Runs clockwise from the left end of the top edge: up the tab, along it, down to the body and
    // round the three remaining sides, ending where it began. Each rounded corner uses the
    // square's own corner as its control point.
    p.startNewSubPath (sx + c, tabBottom);
    p.lineTo (sx + 0.1f * m, tabBottom);
    p.lineTo (sx + 0.2f * m, sy + 0.18f * m);
    p.lineTo (sx + 0.65f * m, sy + 0.18f * m);
    p.lineTo (sx + 0.75f * m, tabBottom);
    p.lineTo (sx + m - c, tabBottom);
    p.quadraticTo (sx + m, tabBottom, sx + m, tabBottom + c);
    p.lineTo (sx + m, sy + m - c);
    p.quadraticTo (sx + m, sy + m, sx + m - c, sy + m);
    p.lineTo (sx + c, sy + m);
    p.quadraticTo (sx, sy + m, sx, sy + m - c);
    p.lineTo (sx, tabBottom + c);
    p.quadraticTo (sx, tabBottom, sx + c, tabBottom);
    return p;
}

juce::Path checkMark (juce::Rectangle<float> box)
{
    // Maps fractions of the box to points, so the mark stretches with it. In a 12 x 16 box at (12,
    // 6) the low point (0.4, 0.8) lands on (16.8, 18.8).
    const auto at = [&box] (float fx, float fy)
    {
        return juce::Point<float> (box.getX() + fx * box.getWidth(), box.getY() + fy * box.getHeight());
    };

    juce::Path p;
    p.startNewSubPath (at (0.15f, 0.55f));
    p.lineTo (at (0.4f, 0.8f));
    p.lineTo (at (0.85f, 0.2f));
    return p;
}

void paintPresetRow (juce::Graphics& g, const PresetRow& row, int width, int height, const PresetRowState& state)
{
    const bool isCurrentPreset = row.type == PresetRow::preset && row.selected;

    // The current preset's pill wins over the hover pill, so hovering does not change that row.
    if (isCurrentPreset)
        fillPill (g, width, height, rowColours::dark);
    else if (state.hovered)
        fillPill (g, width, height, rowColours::hover);

    g.setFont (fontMedium (17.0f));
    const auto inner = width - 20;

    switch (row.type)
    {
        case PresetRow::header:
        {
            // Leaves 26 px for the folder. At width 200 the text ends at 10 + 154 = 164 and the
            // folder's box starts at 170. Taking off at most inner keeps the width from going
            // below 0.
            drawRowText (g, row.text, textLeft, inner - juce::jmin (inner, 26), height, rowColours::text);

            const auto box = juce::Rectangle<int> (width - 30, 6, 20, height - 12).toFloat();
            g.setColour (rowColours::text.withAlpha (state.groupExpanded ? 0.9f : 0.45f));
            g.strokePath (folderOutline (box), roundedStroke (1.6f));
            break;
        }

        case PresetRow::preset:
        {
            if (isCurrentPreset)
            {
                const auto markWidth = juce::jmin (inner, 16);
                g.setColour (rowColours::text);
                g.strokePath (checkMark (juce::Rectangle<int> (12, 6, markWidth - 4, height - 12).toFloat()), roundedStroke (2.0f));

                // At width 200 the text starts at 26 and is 164 wide, so it ends at 190 like the
                // other presets' names.
                const auto x = markWidth + 10;
                drawRowText (g, "  " + row.text, x, width - x - textLeft, height, rowColours::text);
            }
            else
            {
                // The leading spaces indent the name beneath its header, whose text starts at the
                // same x.
                drawRowText (g, "       " + row.text, textLeft, inner, height, rowColours::text);
            }
            break;
        }

        case PresetRow::separator:
            g.setColour (juce::Colours::black);
            g.drawLine (8.0f, (float) height / 2.0f, (float) (width - 8), (float) height / 2.0f, 1.0f);
            break;

        case PresetRow::saveAction:
            // The dark pill is opaque and has the same shape, so it covers a hover pill drawn
            // above.
            if (state.listSelected)
                fillPill (g, width, height, rowColours::dark);

            drawRowText (g, "Save Preset", textLeft, inner, height, rowColours::text);
            break;

        case PresetRow::deleteAction:
            // The disabled text has the pill's own colour and would vanish on it, so no dark pill
            // is drawn then.
            if (state.canDelete && state.listSelected)
                fillPill (g, width, height, rowColours::dark);

            drawRowText (g, "Delete Current Preset", textLeft, inner, height,
                         state.canDelete ? rowColours::text : rowColours::dark);
            break;

        default:
            break;
    }
}

} // namespace VelDialog

// Pictures of the controls: the bar button's four styles, the knob with its value
// text and inline editor, the fading overlays mid-pulse and the learn progress bar.

#include "tools/gallery/Gallery.h"

#include "look/Colours.h"
#include "look/Fonts.h"
#include "look/RezoLookAndFeel.h"
#include "widgets/BarButton.h"
#include "widgets/ButtonFlash.h"
#include "widgets/EphemeralOverlay.h"
#include "widgets/InteractiveSlider.h"
#include "widgets/LearnProgressBar.h"

namespace zolv::gallery
{
namespace
{
const juce::Colour stageColour { 0xFF1E1A1B };
constexpr int captionHeight = 26;

/** A plain dark surface that children are placed on and snapshotted with. */
struct Stage : juce::Component
{
    // The size is set at construction because snapshots take the stage's local bounds, and callers
    // place children in the same coordinates.
    Stage (int width, int height, juce::Colour colour = stageColour) : fill (colour) { setSize (width, height); }
    void paint (juce::Graphics& g) override { g.fillAll (fill); }
    juce::Colour fill;
};

/** The stage's snapshot with a caption line under each cell. */
juce::Image snapshotWithCaptions (Stage& stage, const juce::StringArray& captions, int cellWidth, int captionTop)
{
    // The stage is rendered at scale 1, so component coordinates equal image pixels and captions
    // can be placed with the numbers used for the children. They are drawn afterwards, on top of
    // the snapshot.
    auto image = blankImage (stage.getWidth(), stage.getHeight());
    juce::Graphics g (image);
    g.drawImageAt (stage.createComponentSnapshot (stage.getLocalBounds(), true, 1.0f), 0, 0);

    for (int i = 0; i < captions.size(); ++i)
        drawCaption (g, captions[i], { i * cellWidth, captionTop, cellWidth, captionHeight });

    return image;
}

//==============================================================================
/** One bar-button style in four states: hover 0, hover 1, selected, disabled. */
juce::Image barButtonStrip (const juce::String& title, const std::function<void (BarButton&)>& style,
                            const juce::String& text)
{
    constexpr int cellWidth = 160, buttonWidth = 128, buttonHeight = 40;
    const juce::StringArray captions { "hover 0", "hover 1", "selected", "disabled" };

    // 640 by 116 pixels: buttons from 16 to 56, state captions from 60 to 86 and the title in the
    // bottom 26 rows.
    Stage stage (cellWidth * 4, 16 + buttonHeight + 8 + captionHeight + captionHeight);
    // Owns the buttons, as addAndMakeVisible takes no ownership. Declared after the stage, it is
    // destroyed first, so the buttons leave their parent while it still exists.
    juce::OwnedArray<BarButton> buttons;

    for (int i = 0; i < 4; ++i)
    {
        auto* b = buttons.add (new BarButton (text, fontMediumStrict (17.0f)));
        // The style runs before the states are set below, so each state acts on a fully styled
        // button.
        style (*b);
        b->setBounds (i * cellWidth + (cellWidth - buttonWidth) / 2, 16, buttonWidth, buttonHeight);
        stage.addAndMakeVisible (b);
    }

    // Button 0 stays untouched as the reference; each of the others differs from it by one state.
    buttons[1]->setHoverAmountNow (1.0f);
    buttons[2]->setSelected (true);
    buttons[3]->setEnabled (false);

    auto image = snapshotWithCaptions (stage, captions, cellWidth, 16 + buttonHeight + 4);
    juce::Graphics g (image);
    drawCaption (g, title, image.getBounds().removeFromBottom (captionHeight));
    return image;
}

//==============================================================================
struct KnobSpec
{
    const char* caption;
    const char* knobType;
    // Passed to the slider in this order: the range first, then the value within it.
    double min, max, value;
    const char* suffix;
    float fontSize;
    bool fixedFont;
    juce::Colour textColour;
    // May be empty; configureKnob checks before calling it.
    std::function<void (juce::NamedValueSet&)> properties;
    // Side of the square knob in pixels. It must fit the cell and the knob area of
    // renderKnobTypes, 150 by 112.
    int size;
};

void configureKnob (InteractiveSlider& knob, const KnobSpec& spec)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The range has to come before the value, because a slider limits values to its current range:
    // -120 set on the default 0 to 10 would end as 0. The interval of 0 makes the knob continuous.
    knob.setRange (spec.min, spec.max, 0.0);
    knob.setValue (spec.value, juce::dontSendNotification);
    knob.setTextValueSuffix (spec.suffix);
    knob.setColour (juce::Slider::textBoxTextColourId, spec.textColour);
    knob.valueFontSize = spec.fontSize;

    if (spec.fixedFont)
        knob.useFixedValueFont();

    auto& props = knob.getProperties();
    props.set ("knob_type", spec.knobType);
    props.set ("integerDisplay", true);
    props.set ("percentDisplay", false);

    // Runs after the common properties, so a spec can override them as well as add its own.
    if (spec.properties != nullptr)
        spec.properties (props);
}

// The order matters: renderKnobValueFade takes entry 0. The first two values sit on a range limit,
// -120 at the minimum and 1000 at the maximum, to show the special texts their properties ask for.
std::vector<KnobSpec> editorKnobs()
{
    return {
        { "pink, \"MAX\" at min", "pink", -120.0, 0.0, -120.0, "dB", 26.0f, false, juce::Colours::white,
          [] (juce::NamedValueSet& p) { p.set ("showMaxAtMinimum", true); }, 112 },
        { "pink, seconds", "pink", 5.0, 1000.0, 1000.0, "ms", 26.0f, false, juce::Colours::white,
          [] (juce::NamedValueSet& p) { p.set ("showSecondsAt1000ms", true); p.set ("allowSecondSuffixInput", true); }, 112 },
        { "white, dB", "white", -24.0, 24.0, -6.0, "dB", 14.0f, true, juce::Colours::black, nullptr, 64 },
        { "blue, percent", "blue", 0.0, 100.0, 73.0, "%", 14.0f, true, juce::Colours::white, nullptr, 64 },
        { "black (base look)", "black", 20.0, 20000.0, 120.0, "", 14.0f, false, juce::Colours::white, nullptr, 64 },
    };
}
} // namespace

//==============================================================================
juce::Image renderBarButtonMode()
{
    return barButtonStrip ("mode style (\"role\" \"mode\"), top corners rounded", [] (BarButton& b)
    {
        b.getProperties().set ("role", "mode");
        b.setFont (fontBoldStrict (17.0f));
        b.setRoundedCorners (true, true, false, false);
    }, "KICK");
}

juce::Image renderBarButtonPalette()
{
    return barButtonStrip ("palette style, toggleColours (false) with its hover colour", [] (BarButton& b)
    {
        const auto c = toggleColours (false);
        b.setPaletteStyle (true);
        b.setColours (c.background, c.text);
        // juce::var has no unsigned 32-bit type, so the colour is stored as an int with the same
        // bits; 0xFF000000 becomes -16777216. A reader has to cast it back to unsigned.
        b.getProperties().set ("hoverARGB", (int) c.hover.getARGB());
    }, "MANUAL");
}

juce::Image renderBarButtonPaletteAccent()
{
    return barButtonStrip ("palette style, blendHoverAlways (dialog buttons)", [] (BarButton& b)
    {
        b.setPaletteStyle (true);
        b.setBlendHoverAlways (true);
        b.setLightText (true);
    }, "OK");
}

juce::Image renderBarButtonHeader()
{
    return barButtonStrip ("header style (selected: light text)", [] (BarButton& b)
    {
        b.setHeaderStyle (true);
        b.setFont (fontMediumStrict (18.0f));
    }, "A");
}

juce::Image renderBarButtonPlain()
{
    return barButtonStrip ("plain style, outlined, white hover tint", [] (BarButton& b)
    {
        // Sets nothing but the outline, so the rest of the look is what a BarButton has by default
        // with the strip's font.
        b.setOutlined (true);
    }, "PLAIN");
}

juce::Image renderKnobTypes()
{
    RezoLookAndFeel look;
    const auto specs = editorKnobs();
    constexpr int cellWidth = 150, knobTop = 16, knobArea = 112;

    Stage stage (cellWidth * (int) specs.size(), knobTop + knobArea + 8 + captionHeight);
    // Set on the stage only: JUCE components without a look of their own use their parent's, so
    // the knobs pick it up once added.
    stage.setLookAndFeel (&look);
    juce::OwnedArray<InteractiveSlider> knobs;
    juce::StringArray captions;

    for (size_t i = 0; i < specs.size(); ++i)
    {
        auto* knob = knobs.add (new InteractiveSlider());
        configureKnob (*knob, specs[i]);
        knob->alwaysShowValue = true;
        const auto size = specs[i].size;
        // Centres knobs of different sizes in equal cells: a size of 64 starts 43 pixels into its
        // cell and at y = 40, a size of 112 at 19 and y = 16.
        knob->setBounds ((int) i * cellWidth + (cellWidth - size) / 2, knobTop + (knobArea - size) / 2, size, size);
        stage.addAndMakeVisible (knob);
        captions.add (specs[i].caption);
    }

    auto image = snapshotWithCaptions (stage, captions, cellWidth, knobTop + knobArea + 4);
    // A look must not be destroyed while a component still refers to it. Clearing it here keeps
    // that true whatever the order of the locals.
    stage.setLookAndFeel (nullptr);
    return image;
}

juce::Image renderKnobValueFade()
{
    RezoLookAndFeel look;
    const auto spec = editorKnobs()[0];
    constexpr int cellWidth = 150, knobTop = 16;
    const juce::StringArray captions { "dragging", "fade 33 %", "fade 66 %", "inline editor" };

    Stage stage (cellWidth * 4, knobTop + spec.size + 8 + captionHeight);
    stage.setLookAndFeel (&look);
    juce::OwnedArray<InteractiveSlider> knobs;
    juce::int64 clock = 0;

    for (int i = 0; i < 4; ++i)
    {
        auto* knob = knobs.add (new InteractiveSlider());
        configureKnob (*knob, spec);
        // Moves the knob off its minimum, where the "showMaxAtMinimum" property of this spec would
        // come into play.
        knob->setValue (-50.0, juce::dontSendNotification);
        // All four knobs read one variable by reference, so assigning to clock moves their time
        // without any waiting.
        knob->setClock ([&clock] { return clock; });
        knob->setBounds (i * cellWidth + (cellWidth - spec.size) / 2, knobTop, spec.size, spec.size);
        stage.addAndMakeVisible (knob);
        knob->showValueNow();
    }

    // The fade: the first tick starts it, later ticks take 1/500 of the alpha per ms.
    for (int i = 1; i <= 2; ++i)
    {
        // Back to 0 for each knob, since the previous pass left the clock at its end time. The
        // first tick then marks the start of the fade.
        clock = 0;
        knobs[i]->timerCallback();
        // 165 ms at 1/500 per ms takes away 33 % of the alpha for knob 1, and 330 ms takes 66 %
        // for knob 2. Knob 0 gets no tick and keeps its full text.
        clock = 165 * i;
        knobs[i]->timerCallback();
    }

    const auto& editing = *knobs[3];
    // Opens the editor through the knob's own double-click handler, with a made-up event at
    // position 0, 0 with a click count of 2 and no drag.
    knobs[3]->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, knobs[3], knobs[3],
                                                  juce::Time(), {}, juce::Time(), 2, false));

    // Without an editor the text is skipped and the picture is still made. The false keeps the
    // editor from announcing the change.
    if (auto* ed = editing.getInlineTextEditor())
        ed->setText ("-12.5", false);

    auto image = snapshotWithCaptions (stage, captions, cellWidth, knobTop + spec.size + 4);
    // Only after the snapshot, or the editor would be missing from the picture.
    knobs[3]->dismissInlineEditor();
    stage.setLookAndFeel (nullptr);
    return image;
}

juce::Image renderOverlayPulse()
{
    // Part of the header strip: "A" and "B", the click flash at its peak over "A"
    // and the red slot flash at the peak of its second pulse over "B"; below, the
    // bypass overlay dimming a strip at 0.8.
    constexpr int width = 360, height = 200;
    Stage stage (width, height);

    BarButton slotA ("A", fontMediumStrict (18.0f)), slotB ("B", fontMediumStrict (18.0f));

    for (auto* b : { &slotA, &slotB })
    {
        b->setHeaderStyle (true);
        stage.addAndMakeVisible (b);
    }

    // The two buttons meet at x = 104, so each is rounded on its outer side only and they read as
    // one pair.
    slotA.setRoundedCorners (true, false, true, false);
    slotB.setRoundedCorners (false, true, false, true);
    slotA.setSelected (true);
    slotA.setBounds (40, 16, 64, 32);
    slotB.setBounds (104, 16, 64, 32);

    juce::Label dimmed ("dimmed", "BYPASSED: everything below the header");
    dimmed.setFont (fontMediumStrict (15.0f));
    dimmed.setColour (juce::Label::textColourId, juce::Colour (0xFFF2F0E9));
    dimmed.setJustificationType (juce::Justification::centred);
    dimmed.setBounds (0, 72, width, 80);
    stage.addAndMakeVisible (dimmed);

    // Declared after the stage and the buttons, so the overlays are destroyed before what they lie
    // on.
    EphemeralOverlay clickFlash, slotFlash, bypass;
    ButtonFlash::flashButton (clickFlash, slotA, 0.4f, stage);

    // Ticks are made by hand, so the picture does not depend on real time. The 4 here and the 24
    // below pick the moments shown, and have to follow any change to the overlay's timing.
    for (int i = 0; i < 4; ++i)
        clickFlash.timerCallback();

    ButtonFlash::flashSlotButton (slotFlash, slotB, stage);

    for (int i = 0; i < 24; ++i)
        slotFlash.timerCallback();

    bypass.setColour (juce::Colours::black);
    bypass.setCornerRadius (0.0f);
    // Added after the label, so it lies above it and dims it. Its bounds, y 64 to 160, enclose the
    // label at 72 to 152 and stay clear of the buttons, which end at 48.
    stage.addChildComponent (bypass);
    bypass.setBounds (0, 64, width, 96);
    bypass.showAtAlpha (0.8f);

    auto image = blankImage (width, height);
    juce::Graphics g (image);
    // Drawn here rather than through snapshotWithCaptions because one caption spans the whole
    // width. It starts at y = 166, just under the bypass strip.
    g.drawImageAt (stage.createComponentSnapshot (stage.getLocalBounds(), true, 1.0f), 0, 0);
    drawCaption (g, "flash at peak 0.4 (A), slot flash 2nd pulse (B), bypass 0.8",
                 { 0, height - captionHeight - 8, width, captionHeight });
    return image;
}

juce::Image renderLearnProgress()
{
    constexpr int cellWidth = 120;
    // Both ends of the range and its middle; the loop and the stage width below count on three
    // entries.
    const float levels[] = { 0.0f, 0.5f, 1.0f };
    Stage stage (cellWidth * 3, 16 + 32 + 8 + captionHeight);
    juce::OwnedArray<LearnProgressBar> bars;
    juce::StringArray captions;

    for (int i = 0; i < 3; ++i)
    {
        auto* bar = bars.add (new LearnProgressBar());
        bar->progress = levels[i];
        bar->setBounds (i * cellWidth + (cellWidth - 64) / 2, 16, 64, 32);
        stage.addAndMakeVisible (bar);
        // One decimal is enough for these levels, giving "progress 0.5" for the middle bar.
        captions.add ("progress " + juce::String (levels[i], 1));
    }

    return snapshotWithCaptions (stage, captions, cellWidth, 16 + 32 + 4);
}

} // namespace zolv::gallery

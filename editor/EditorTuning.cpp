// The hidden tuning panel: 46 small knobs on six pages that write the processor's
// fine-tuning values straight through, and the page buttons P1..P6.

#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "editor/PaletteButton.h"
#include "look/Colours.h"
#include "processor/ZOLVAPAudioProcessor.h"

namespace
{
using zolv::palette::applyPalette;
using zolv::palette::makeFlatPaletteButton;

constexpr int learnPage = 2;
constexpr int unplaced = -1;   // placed by a rule of its own, not by the page grid

/** Where a tuning knob sits and how it shows its value. The range and the caption
    are the tuning value's own (zolv::tuningDefinitions). */
struct TuningKnobSetup
{
    int page;            // 0..5 for P1..P6
    int column, row;     // cell of the page grid
    double step;
    const char* suffix;
    bool integer;        // shown and typed as a whole number
    bool seconds;        // shown as whole seconds from 1000 ms, typed with an "s" too
};

using Knob = TuningKnobSetup;

const std::array<TuningKnobSetup, zolv::numTuningValues> knobSetups { {
    // P1: release and de-bleed, the waveform's look.
    Knob { 0, 0, 0, 1.0, "ms", true, true },      // REL MS
    Knob { 0, 1, 0, 1.0, "%", true, false },      // REL SHAPE
    Knob { 0, 2, 0, 1.0, "Hz", true, false },     // CUT Hz
    Knob { 0, 3, 0, 1.0, "ms", true, true },      // DEB REL
    Knob { 0, 4, 0, 0.1, "ms", false, false },    // RETRIG
    Knob { 0, 4, 1, 1.0, "%", true, false },      // STR TRIM
    Knob { 0, 0, 1, 1.0, "%", true, false },      // CYM BIAS
    Knob { 0, 1, 1, 1.0, "%", true, false },      // HF EXP
    Knob { 0, 2, 1, 0.1, "px", false, false },    // W THICK
    Knob { 0, 3, 1, 1.0, "%", true, false },      // W ROUND
    Knob { 0, unplaced, 0, 1.0, "ms", true, true }, // GRAPH SPD, under the graph button
    // P2: the instrument score.
    Knob { 1, 0, 0, 1.0, "%", true, false },      // RET/REJ
    Knob { 1, 1, 0, 1.0, "%", true, false },      // SC BIAS
    Knob { 1, 2, 0, 1.0, "%", true, false },      // SNR BODY
    Knob { 1, 3, 0, 1.0, "%", true, false },      // SNR CRK
    Knob { 1, 0, 1, 1.0, "%", true, false },      // SUB VETO
    Knob { 1, 1, 1, 1.0, "%", true, false },      // ONSET REQ
    Knob { 1, 2, 1, 0.1, "ms", false, false },    // EVT CONF
    Knob { 1, 3, 1, 1.0, "%", true, false },      // DECAY WT
    // P3: the learn page.
    Knob { 2, unplaced, 0, 1.0, "%", true, false }, // INFLUENCE
    // P4: the Kick sidechain equaliser.
    Knob { 3, 0, 0, 1.0, "Hz", true, false },     // K BD Hz
    Knob { 3, 1, 0, 0.1, "dB", false, false },    // K BD dB
    Knob { 3, 2, 0, 1.0, "Hz", true, false },     // K SNR Hz
    Knob { 3, 3, 0, 0.1, "dB", false, false },    // K SNR M
    Knob { 3, 4, 0, 0.1, "dB", false, false },    // K SNR L
    Knob { 3, 5, 0, 1.0, "Hz", true, false },     // K TOM Hz
    Knob { 3, 0, 1, 0.1, "dB", false, false },    // K TOM M
    Knob { 3, 1, 1, 0.1, "dB", false, false },    // K TOM L
    // P5: the Snare sidechain equaliser.
    Knob { 4, 0, 0, 1.0, "Hz", true, false },     // S BD Hz
    Knob { 4, 1, 0, 0.1, "dB", false, false },    // S BD dB
    Knob { 4, 2, 0, 1.0, "Hz", true, false },     // S CRK Hz
    Knob { 4, 3, 0, 0.1, "dB", false, false },    // S CRK dB
    Knob { 4, 4, 0, 1.0, "Hz", true, false },     // S KIK Hz
    Knob { 4, 5, 0, 0.1, "dB", false, false },    // S KIK M
    Knob { 4, 0, 1, 0.1, "dB", false, false },    // S KIK L
    Knob { 4, 1, 1, 1.0, "Hz", true, false },     // S TOM Hz
    Knob { 4, 2, 1, 0.1, "dB", false, false },    // S TOM M
    Knob { 4, 3, 1, 0.1, "dB", false, false },    // S TOM L
    // P6: the Toms sidechain equaliser.
    Knob { 5, 0, 0, 1.0, "Hz", true, false },     // T BD Hz
    Knob { 5, 1, 0, 0.1, "dB", false, false },    // T BD dB
    Knob { 5, 2, 0, 1.0, "Hz", true, false },     // T SNR Hz
    Knob { 5, 3, 0, 0.1, "dB", false, false },    // T SNR M
    Knob { 5, 4, 0, 0.1, "dB", false, false },    // T SNR L
    Knob { 5, 5, 0, 1.0, "Hz", true, false },     // T KIK Hz
    Knob { 5, 0, 1, 0.1, "dB", false, false },    // T KIK M
    Knob { 5, 1, 1, 0.1, "dB", false, false },    // T KIK L
} };

zolv::TuningIndex tuningIndex (size_t i) { return static_cast<zolv::TuningIndex> (i); }
constexpr size_t at (zolv::TuningIndex index) { return static_cast<size_t> (index); }
} // namespace

//==============================================================================
void ZOLVAPAudioProcessorEditor::addTuningPanelControls()
{
    auto& tuning = processor.getTuningValues();

    for (size_t i = 0; i < tuningSliders.size(); ++i)
    {
        const auto& setup = knobSetups[i];
        const auto& definition = zolv::tuningDefinitions()[i];
        auto& slider = tuningSliders[i];

        tuningPanel.addAndMakeVisible (slider);
        slider.setComponentID ("tuningSlider" + juce::String ((int) i));
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.getProperties().set ("knob_type", "blue");
        slider.valueFontSize = 14.0f;
        slider.useFixedValueFont();
        slider.alwaysShowValue = true;
        slider.showValueNow();
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
        slider.setRange (definition.minimum, definition.maximum, setup.step);
        slider.setValue (tuning.get (tuningIndex (i)), juce::dontSendNotification);
        slider.setTextValueSuffix (setup.suffix);
        slider.getProperties().set ("integerDisplay", setup.integer);
        slider.getProperties().set ("percentDisplay", false);
        slider.getProperties().set ("showSecondsAt1000ms", setup.seconds);
        slider.getProperties().set ("allowSecondSuffixInput", setup.seconds);
        slider.setNumDecimalPlacesToDisplay (setup.integer ? 0 : 2);

        auto& caption = tuningLabels[i];
        caption.setComponentID ("tuningLabel" + juce::String ((int) i));
        caption.setText (definition.name, juce::dontSendNotification);
        caption.setFont (zolv::fontMedium (14.0f));
        caption.setColour (juce::Label::textColourId, juce::Colours::white);
        caption.setJustificationType (juce::Justification::centred);
        caption.setInterceptsMouseClicks (false, false);
        tuningPanel.addAndMakeVisible (caption);
    }

    const std::pair<juce::Label*, const char*> statusLabels[] {
        { &learnStatusLabel, "learnStatusLabel" }, { &learnModeLabel, "learnModeLabel" },
        { &learnHitsLabel, "learnHitsLabel" }, { &learnConfidenceLabel, "learnConfidenceLabel" }
    };
    const char* initialTexts[] { "LEARN IDLE", "MODE: NONE", "HITS: 0", "CONF: 0%" };

    for (size_t i = 0; i < std::size (statusLabels); ++i)
    {
        auto& [label, id] = statusLabels[i];
        label->setComponentID (id);
        label->setText (initialTexts[i], juce::dontSendNotification);
        label->setFont (zolv::fontMedium (13.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        tuningPanel.addAndMakeVisible (*label);
    }

    std::vector<std::pair<zolv::BarButton*, juce::String>> buttons;

    for (size_t k = 0; k < pageButtons.size(); ++k)
    {
        pageButtons[k] = std::make_unique<zolv::BarButton> ("P" + juce::String ((int) k + 1), zolv::fontMedium (14.0f));
        buttons.emplace_back (pageButtons[k].get(), "pageButton" + juce::String ((int) k));
    }

    buttons.insert (buttons.end(), { { &learnStartButton, "learnStartButton" }, { &learnClearButton, "learnClearButton" },
                                     { &learnEnableButton, "learnEnableButton" }, { &graphModeButton, "graphModeButton" },
                                     { &debleedVariantButton, "debleedVariantButton" } });

    for (auto& [button, id] : buttons)
    {
        tuningPanel.addAndMakeVisible (*button);
        button->setComponentID (id);
        button->addListener (this);
        makeFlatPaletteButton (*button);
        applyPalette (*button, zolv::toggleColours (false));
    }

    learnEnableButton.setClickingTogglesState (true);
    // START answers at once, before the button is released.
    learnStartButton.setTriggeredOnMouseDown (true);

    learnProgressBar.setComponentID ("learnProgressBar");
    tuningPanel.addAndMakeVisible (learnProgressBar);

    // Each knob writes its value through the processor's setter, which clamps to the
    // range and tells every open window only when the value really changed.
    for (size_t i = 0; i < tuningSliders.size(); ++i)
    {
        auto& slider = tuningSliders[i];
        slider.onValueChange = [this, i, &slider]
        {
            const auto& definition = zolv::tuningDefinitions()[i];
            const auto value = juce::jlimit (definition.minimum, definition.maximum, (float) slider.getValue());
            processor.getTuningValues().set (tuningIndex (i), value);
        };
    }

    const bool applyProfile = tuning.getLearnApply();
    learnEnableButton.setToggleState (applyProfile, juce::dontSendNotification);
    learnEnableButton.setButtonText (applyProfile ? "LEARN: ON" : "LEARN: OFF");
}

void ZOLVAPAudioProcessorEditor::releaseTuningPanelControls()
{
    for (auto& slider : tuningSliders)
    {
        slider.onValueChange = nullptr;
        slider.dismissInlineEditor();
    }
}

//==============================================================================
void ZOLVAPAudioProcessorEditor::layOutTuningPanel()
{
    for (size_t k = 0; k < pageButtons.size(); ++k)
        pageButtons[k]->setBounds (16 + 60 * (int) k, 10, 52, 28);

    for (size_t i = 0; i < tuningSliders.size(); ++i)
    {
        const auto& setup = knobSetups[i];
        if (setup.column == unplaced)
            continue;

        auto& slider = tuningSliders[i];

        if (setup.page <= 1)
        {
            // P1 and P2: 64-pixel knobs, two rows 104 pixels apart.
            slider.setBounds (16 + 80 * setup.column, 48 + 104 * setup.row, 64, 64);
            tuningLabels[i].setBounds (slider.getX(), slider.getY() + 66, 64, 16);
        }
        else
        {
            // The equaliser pages: six 58-pixel knobs to a row.
            slider.setBounds (16 + 70 * setup.column, setup.row == 0 ? 48 : 146, 58, 58);
            tuningLabels[i].setBounds (slider.getX(), setup.row == 0 ? 107 : 205, 58, 16);
        }
    }

    // P1's display switches sit under STR TRIM and HF EXP, the scroll speed under GRAPH.
    const auto below = [this] (zolv::TuningIndex i, int gap) { return tuningLabels[at (i)].getBottom() + gap; };
    graphModeButton.setBounds (tuningSliders[at (zolv::strTrim)].getX(), below (zolv::strTrim, 2), 64, 24);
    debleedVariantButton.setBounds (tuningSliders[at (zolv::hfExp)].getX(), below (zolv::hfExp, 2), 64, 24);

    auto& graphSpeed = tuningSliders[at (zolv::graphSpd)];
    graphSpeed.setBounds (graphModeButton.getX(), graphModeButton.getBottom() + 4, 64, 64);
    tuningLabels[at (zolv::graphSpd)].setBounds (graphSpeed.getX(), graphSpeed.getBottom() + 2, 64, 16);

    // P3, the learn page: the three learn buttons in a row, INFLUENCE under them with the
    // four read-outs to its right, and the progress bar at the right edge.
    learnStartButton.setBounds (16, 54, 82, 28);
    learnClearButton.setBounds (learnStartButton.getRight() + 10, 54, 82, 28);
    learnEnableButton.setBounds (learnClearButton.getRight() + 10, 54, 116, 28);

    auto& influence = tuningSliders[at (zolv::influence)];
    influence.setBounds (16, 96, 64, 64);
    tuningLabels[at (zolv::influence)].setBounds (16, 162, 64, 16);

    const auto panelWidth = tuningPanel.getWidth();
    const auto readoutX = influence.getRight() + 22;
    const auto readoutWidth = juce::jmax (100, panelWidth - 80 - readoutX - 10);
    int readoutY = 98;

    for (auto* label : { &learnStatusLabel, &learnModeLabel, &learnHitsLabel, &learnConfidenceLabel })
    {
        label->setBounds (readoutX, readoutY, readoutWidth, 20);
        readoutY = label->getBottom() + 8;
    }

    learnProgressBar.setBounds (panelWidth - 80, learnModeLabel.getY(), 64, 32);

    updateTuningPage();
}

//==============================================================================
void ZOLVAPAudioProcessorEditor::setTuningPage (int page)
{
    tuningPage = juce::jlimit (0, numTuningPages - 1, page);
    updateTuningPage();
}

void ZOLVAPAudioProcessorEditor::updateTuningPage()
{
    for (size_t i = 0; i < tuningSliders.size(); ++i)
    {
        const bool shown = knobSetups[i].page == tuningPage;
        tuningSliders[i].setVisible (shown);
        tuningLabels[i].setVisible (shown);
    }

    for (auto* control : { static_cast<juce::Component*> (&graphModeButton), static_cast<juce::Component*> (&debleedVariantButton) })
        control->setVisible (tuningPage == 0);

    for (auto* control : { static_cast<juce::Component*> (&learnStartButton), static_cast<juce::Component*> (&learnClearButton),
                           static_cast<juce::Component*> (&learnEnableButton), static_cast<juce::Component*> (&learnStatusLabel),
                           static_cast<juce::Component*> (&learnModeLabel), static_cast<juce::Component*> (&learnHitsLabel),
                           static_cast<juce::Component*> (&learnConfidenceLabel), static_cast<juce::Component*> (&learnProgressBar) })
        control->setVisible (tuningPage == learnPage);

    for (size_t k = 0; k < pageButtons.size(); ++k)
        applyPalette (*pageButtons[k], zolv::toggleColours ((int) k == tuningPage));

    applyPalette (learnEnableButton, zolv::toggleColours (learnEnableButton.getToggleState()));
    applyPalette (learnStartButton, zolv::toggleColours (processor.getLearnStatus().learning.load()));
    applyPalette (learnClearButton, zolv::toggleColours (false));
    applyPalette (graphModeButton, zolv::toggleColours (false));
}

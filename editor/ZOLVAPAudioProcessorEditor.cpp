/*
 * Builds the plug-in window, keeps it in step with the processor and takes it apart again.
 * Attachments carry knob and switch values to and from the parameters, while buttonClicked sends
 * the other clicks to their actions. Parameter changes can arrive on the audio thread, so
 * parameterChanged raises flags that handleAsyncUpdate later takes down on the message thread. A
 * change message from the processor refreshes the slots, buttons and preset name together. Panels,
 * overlays and dialogs share one stacking order, which bringLayersToFront restores after a change.
 * The constructor's hooks are undone by hand in the destructor, before the objects they point at
 * go.
 */
#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "BinaryData.h"
#include "editor/ManualLocation.h"
#include "editor/WebLinks.h"
#include "look/Colours.h"
#include "look/Fonts.h"
#include "look/TransparentButtonLNF.h"
#include "engine/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "state/StateDocument.h"
#include "widgets/ButtonFlash.h"
#include "editor/PaletteButton.h"

namespace
{
using Attachment = juce::AudioProcessorValueTreeState;

using zolv::palette::applyPalette;
using zolv::palette::makeFlatPaletteButton;
} // namespace

// The links between parameters and controls. Each one refers to its slider or button, so it has to
// go before that control does; the destructor drops them all with one reset.
struct ZOLVAPAudioProcessorEditor::Attachments
{
    std::vector<std::unique_ptr<Attachment::SliderAttachment>> sliders;
    std::vector<std::unique_ptr<Attachment::ButtonAttachment>> buttons;
};

//==============================================================================
ZOLVAPAudioProcessorEditor::ZOLVAPAudioProcessorEditor (ZOLVAPAudioProcessor& p)
    : AudioProcessorEditor (p),
      processor (p),
      thresholdSlider (p),
      waveformDisplay (p),
      presetDisplayButton ("Default", zolv::fontMedium (17.0f)),
      prevPresetButton ("<", zolv::fontMedium (18.0f)),
      nextPresetButton (">", zolv::fontMedium (18.0f)),
      slotAButton ("A", zolv::fontMedium (18.0f)),
      slotBButton ("B", zolv::fontMedium (18.0f)),
      advancedToggleButton ("+", zolv::fontMedium (23.0f)),
      bypassButton ("BYP", zolv::fontMedium (18.0f)),
      manualButton ("MANUAL", zolv::fontMedium (15.0f)),
      websiteButton ("WEBSITE", zolv::fontMedium (15.0f)),
      shortcutsButton ("SHORTCUTS", zolv::fontMedium (15.0f)),
      mixingButton ("FILTER", zolv::fontMedium (15.0f)),
      attachments (std::make_unique<Attachments>())
{
    // Starting at "now" rather than 0 keeps a counter near its wrap from reading as suppressed.
    slotTrackingSuppressUntil = now();
    setLookAndFeel (&lookAndFeel);
    calloutLookAndFeel = std::make_unique<zolv::TransparentCalloutLaf_Global>();
    processor.addChangeListener (this);

    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::ZOLV_BGA_png, BinaryData::ZOLV_BGA_pngSize);

    configureMainKnobs();

    addAndMakeVisible (thresholdSlider);
    addAndMakeVisible (waveformDisplay);
    thresholdSlider.setComponentID ("thresholdSlider");
    waveformDisplay.setComponentID ("waveformDisplay");
    // The window's paint is its background picture alone: the display draws its
    // corners from it and repaints by itself.
    waveformDisplay.setBackdrop ([this] (juce::Graphics& g) { paint (g); });

    static constexpr std::array<const char*, 4> modeTexts { "BASIC", "KICK", "SNARE", "TOMS" };

    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        auto& button = modeButtons[i];
        button = std::make_unique<zolv::BarButton> (modeTexts[i], zolv::fontBold (17.0f));
        button->setComponentID ("modeButton" + juce::String ((int) i));
        button->getProperties().set ("role", "mode");
        button->setOutlined (false);
        button->setCornerRadius (12.0f);
        button->setRoundedCorners (true, true, false, false);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    refreshModeButtons();

    // addChildComponent leaves the panels hidden until something opens them, unlike
    // addAndMakeVisible.
    for (auto* panel : { &advancedPanel, &tuningPanel, &infoPanel })
    {
        addChildComponent (*panel);
        panel->setOpaque (false);
    }

    advancedPanel.setComponentID ("advancedPanel");
    tuningPanel.setComponentID ("tuningPanel");
    infoPanel.setComponentID ("infoPanel");

    panelDismissOverlay.setName ("velgarPanelDismissOverlay");
    panelDismissOverlay.setComponentID ("panelDismissOverlay");
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        panelDismissOverlay.setColour (id, juce::Colours::transparentBlack);
    panelDismissOverlay.setWantsKeyboardFocus (false);
    panelDismissOverlay.setInterceptsMouseClicks (true, false);
    panelDismissOverlay.setLookAndFeel (&zolv::transparentButtonLNF());
    addChildComponent (panelDismissOverlay);
    panelDismissOverlay.onClick = [this]
    {
        // Opened behind the info panel and as large as the window, this overlay receives the
        // clicks that miss the panel and closes it. It is hidden as well, or it would go on taking
        // clicks meant for the controls below.
        if (infoPanel.isVisible())
        {
            panelDismissOverlay.setVisible (false);
            hidePanel (infoPanel);
        }
    };

    hitboxLookAndFeel = std::make_unique<zolv::VelgarHitboxLNF>();
    panelToggleHitbox.setComponentID ("panelToggleHitbox");
    panelToggleHitbox.setWantsKeyboardFocus (false);
    panelToggleHitbox.setLookAndFeel (hitboxLookAndFeel.get());
    addAndMakeVisible (panelToggleHitbox);
    panelToggleHitbox.onClick = [this] { toggleInfoPanel(); };

    addAdvancedPanelControls();
    addInfoPanelControls();
    addTuningPanelControls();
    addHeaderButtons();
    connectStateMenu();

    bypassOverlay.setComponentID ("bypassOverlay");
    addChildComponent (bypassOverlay);
    // The dimming lets clicks through, so the controls beneath it still work while bypassed.
    bypassOverlay.setInterceptsMouseClicks (false, false);
    bypassOverlay.setColour (juce::Colours::black);
    bypassOverlay.setCornerRadius (0.0f);

    presetFlashOverlay.setComponentID ("presetFlashOverlay");
    addChildComponent (presetFlashOverlay);
    presetFlashOverlay.setColour (juce::Colours::white);
    presetFlashOverlay.setCornerRadius (12.0f);
    presetFlashOverlay.setRoundedCorners (false, false, false, false);
    clickFlashOverlay.setComponentID ("clickFlashOverlay");

    for (int slot = 0; slot < 2; ++slot)
    {
        // A slot without a preset reference, or with one of blanks alone, is shown under the
        // default preset's.
        const auto reference = processor.getSlots().getPresetRef (slot).trim();
        shownPresetRefs[(size_t) slot] = reference.isEmpty() ? juce::String (zolv::defaultPresetRef) : reference;
    }

    // A window opened while bypassed shows the dimming at once, without a fade.
    if (auto* bypass = parameter (zolv::ids::bypass))
    {
        // shownBypass is what applyBypassToOverlay compares a change with, so it is set together
        // with the overlay. Otherwise the first report of the same state would start a fade.
        shownBypass = bypass->getValue() > 0.5f;
        bypassOverlay.showAtAlpha (shownBypass ? bypassDimAlpha : 0.0f);
    }

    if (advancedToggleButton.getToggleState())
    {
        advancedPanel.toFront (false);
        advancedPanel.setAlpha (1.0f);
        advancedPanel.setVisible (true);
        bringDialogToFront();
    }

    refreshMixingButton();
    refreshFromProcessor();

    // The window takes the keyboard focus when clicked, so the shortcut keys reach it.
    setWantsKeyboardFocus (true);
    keyListener = std::make_unique<InfoKeyListener> (*this);
    addKeyListener (keyListener.get());

    // Each tracked ID gets its position in watchedParameterIds as its index: the first 0, the next
    // 1. The table has to be complete before the listeners are added below, because
    // parameterChanged looks IDs up in it and may do so from another thread.
    for (auto* id : zolv::ids::tracked)
    {
        watchedParameterIndex.set (id, (int) watchedParameterIds.size());
        watchedParameterIds.emplace_back (id);
    }

    // Only the active slot takes a baseline from the live values: the inactive slot's
    // live values are not its own, and it takes its baseline when it becomes active.
    for (int slot = 0; slot < 2; ++slot)
        refreshSlotCopy (slot);

    ensureSlotBaseline (processor.getSlots().getActiveSlot());

    for (const auto& id : watchedParameterIds)
        processor.getValueTreeState().addParameterListener (id, this);

    // setSize can run the layout at once, so it waits until the controls created above exist.
    setSize (editorWidth, editorHeight);

    // Paired with editorClosed in the destructor.
    processor.editorOpened();
}

ZOLVAPAudioProcessorEditor::~ZOLVAPAudioProcessorEditor()
{
    // Set before anything is taken down: visibilityChanged and handleAsyncUpdate return early once
    // it is true, so neither works on a half-dismantled window.
    isClosing = true;
    processor.editorClosed();

    // Two animators are cleared, the window's own and the desktop's shared one, so that neither
    // goes on moving a panel that is about to be deleted. The argument true puts the components
    // straight into their final state.
    animator.cancelAllAnimations (true);
    for (auto* panel : { &advancedPanel, &tuningPanel, &infoPanel })
        juce::Desktop::getInstance().getAnimator().cancelAnimation (panel, true);

    cancelPendingUpdate();

    // These callbacks capture the window or act on its members, so they are emptied before the
    // members start to go.
    panelDismissOverlay.onClick = nullptr;
    panelToggleHitbox.onClick = nullptr;
    advancedToggleButton.onClick = nullptr;
    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;
    releaseTuningPanelControls();

    attachments.reset();

    for (auto* knob : { &reductionKnob, &tailKnob, &inKnob, &debleedKnob, &holdKnob, &outKnob,
                        &scHpfKnob, &scTransientKnob, &scLpfKnob })
        knob->dismissInlineEditor();

    // The window keeps a bare pointer to the listener, so it is removed there before the object is
    // deleted.
    removeKeyListener (keyListener.get());
    keyListener.reset();

    processor.removeChangeListener (this);
    for (const auto& id : watchedParameterIds)
        processor.getValueTreeState().removeParameterListener (id, this);

    presetBrowser.close();

    closeStateMenu();
    calloutLookAndFeel.reset();
    deleteOpenDialogHosts();

    // A component does not own its look-and-feel. Each one is detached here before the
    // look-and-feel objects are destroyed, the hitbox's on the last line and the window's own with
    // the members.
    panelDismissOverlay.setLookAndFeel (nullptr);
    panelToggleHitbox.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
}

//==============================================================================
void ZOLVAPAudioProcessorEditor::configureMainKnobs()
{
    // What differs between the six main knobs. Whatever the loop sets without reading a row is
    // common to all of them, so a new main knob needs a row here and its entry in the destructor's
    // list of inline editors.
    struct KnobSetup
    {
        zolv::InteractiveSlider& knob;
        const char* componentId;
        const char* knobType;
        float valueFontSize;
        bool fixedValueFont;
        juce::Colour valueColour;
        const char* suffix;
        const char* parameterId;
    };

    const KnobSetup setups[] {
        { reductionKnob, "reductionKnob", "pink", 26.0f, false, juce::Colours::white, "dB", zolv::ids::reduction },
        { tailKnob, "tailKnob", "pink", 26.0f, false, juce::Colours::white, "ms", zolv::ids::tail },
        { inKnob, "inKnob", "white", 14.0f, true, juce::Colours::black, "dB", zolv::ids::in },
        { debleedKnob, "debleedKnob", "blue", 14.0f, true, juce::Colours::white, "%", zolv::ids::debleed },
        { holdKnob, "holdKnob", "blue", 14.0f, true, juce::Colours::white, "ms", zolv::ids::hold },
        { outKnob, "outKnob", "white", 14.0f, true, juce::Colours::black, "dB", zolv::ids::out },
    };

    for (const auto& setup : setups)
    {
        auto& knob = setup.knob;
        addAndMakeVisible (knob);
        knob.setComponentID (setup.componentId);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setColour (juce::Slider::textBoxTextColourId, setup.valueColour);
        knob.setNumDecimalPlacesToDisplay (0);
        knob.getProperties().set ("integerDisplay", true);
        knob.getProperties().set ("percentDisplay", false);
        knob.getProperties().set ("knob_type", setup.knobType);
        knob.valueFontSize = setup.valueFontSize;
        if (setup.fixedValueFont)
            knob.useFixedValueFont();
        knob.setTextValueSuffix (setup.suffix);
        // The attachment gives the slider the parameter's range and current value, which is why
        // neither is set here, and from then on passes changes both ways.
        attachments->sliders.push_back (std::make_unique<Attachment::SliderAttachment> (
            processor.getValueTreeState(), setup.parameterId, knob));
    }

    reductionKnob.getProperties().set ("showMaxAtMinimum", true);
    // The tail is held in milliseconds, with the same two properties as the tuning knobs that show
    // seconds from 1000 ms and accept a typed "s".
    tailKnob.getProperties().set ("allowSecondSuffixInput", true);
    tailKnob.getProperties().set ("showSecondsAt1000ms", true);
}

void ZOLVAPAudioProcessorEditor::addAdvancedPanelControls()
{
    mixingButton.setComponentID ("mixingButton");
    mixingButton.setButtonText ("MIXING");
    advancedPanel.addAndMakeVisible (mixingButton);
    mixingButton.addListener (this);
    // The attachment reads the toggle state after a click, so the button has to toggle itself. Its
    // text and colours follow later, when the parameter change comes back through parameterChanged
    // and refreshMixingButton.
    mixingButton.setClickingTogglesState (true);
    makeFlatPaletteButton (mixingButton);
    attachments->buttons.push_back (std::make_unique<Attachment::ButtonAttachment> (
        processor.getValueTreeState(), zolv::ids::mixing, mixingButton));

    struct SidechainSetup
    {
        zolv::InteractiveSlider& knob;
        const char* componentId;
        const char* suffix;
        bool percent;
        const char* parameterId;
    };

    const SidechainSetup setups[] {
        { scHpfKnob, "scHpfKnob", "", false, zolv::ids::scHpfFreq },
        { scTransientKnob, "scTransientKnob", "%", true, zolv::ids::scTransientDesigner },
        { scLpfKnob, "scLpfKnob", "", false, zolv::ids::scLpfFreq },
    };

    for (const auto& setup : setups)
    {
        auto& knob = setup.knob;
        advancedPanel.addAndMakeVisible (knob);
        knob.setComponentID (setup.componentId);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.getProperties().set ("knob_type", "white");
        knob.valueFontSize = 14.0f;
        knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
        knob.setNumDecimalPlacesToDisplay (0);
        knob.setTextValueSuffix (setup.suffix);
        knob.getProperties().set ("integerDisplay", true);
        // True for the transient knob alone; the two filter knobs show a bare number without a
        // suffix.
        knob.getProperties().set ("percentDisplay", setup.percent);
        attachments->sliders.push_back (std::make_unique<Attachment::SliderAttachment> (
            processor.getValueTreeState(), setup.parameterId, knob));
    }

    const std::pair<juce::Label*, const char*> captions[] { { &hpfLabel, "hpf" }, { &tdLabel, "td" }, { &lpfLabel, "lpf" } };

    for (const auto& [label, text] : captions)
    {
        label->setText (text, juce::dontSendNotification);
        // The caption doubles as the start of the component ID: "hpf" gives "hpfLabel".
        label->setComponentID (juce::String (text) + "Label");
        label->setFont (zolv::fontMedium (16.0f));
        label->setColour (juce::Label::textColourId, zolv::colours::waveformEnvelope);
        label->setJustificationType (juce::Justification::centred);
        advancedPanel.addAndMakeVisible (*label);
    }

    versionLabel.setComponentID ("versionLabel");
    versionLabel.setText (juce::String ("ZOLV v") + zolv::stateIds::pluginVersion, juce::dontSendNotification);
    versionLabel.setFont (zolv::fontBold (16.0f));
    versionLabel.setColour (juce::Label::textColourId, zolv::colours::accent);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);
    advancedPanel.addAndMakeVisible (versionLabel);
}

void ZOLVAPAudioProcessorEditor::addInfoPanelControls()
{
    const std::pair<zolv::BarButton*, const char*> buttons[] {
        { &manualButton, "manual" }, { &websiteButton, "website" }, { &shortcutsButton, "shortcut" }
    };

    for (const auto& [button, role] : buttons)
    {
        infoPanel.addAndMakeVisible (*button);
        button->setComponentID (juce::String (role) + "Button");
        button->addListener (this);
        button->setLightText (false);
        button->getProperties().set ("role", role);
        makeFlatPaletteButton (*button);
        applyPalette (*button, zolv::toggleColours (false));
    }

    // The loop built "shortcutButton" from the role, so the ID is set again with the plural. The
    // refresh after it replaces the loop's "off" colours with those of the stored setting.
    shortcutsButton.setComponentID ("shortcutsButton");
    refreshShortcutsButton();
}

void ZOLVAPAudioProcessorEditor::addHeaderButtons()
{
    const std::pair<zolv::BarButton*, const char*> header[] {
        { &prevPresetButton, "prevPresetButton" }, { &nextPresetButton, "nextPresetButton" },
        { &presetDisplayButton, "presetDisplayButton" }, { &slotAButton, "slotAButton" },
        { &slotBButton, "slotBButton" }, { &advancedToggleButton, "advancedToggleButton" },
        { &bypassButton, "bypassButton" }
    };

    for (const auto& [button, id] : header)
    {
        addAndMakeVisible (*button);
        button->setComponentID (id);
        button->addListener (this);
        // A click on a header button leaves the keyboard focus to the window, where the shortcut
        // keys are heard.
        button->setWantsKeyboardFocus (false);
        button->setOutlined (false);
        button->setHeaderStyle (true);
        button->setCornerRadius (12.0f);
        button->setRoundedCorners (true, true, true, true);
    }

    prevPresetButton.setLightText (true);
    nextPresetButton.setLightText (true);
    presetDisplayButton.setLightText (true);
    presetDisplayButton.setJustification (juce::Justification::centred);
    presetDisplayButton.setTriggeredOnMouseDown (true);
    presetDisplayButton.getProperties().set ("isPresetDisplay", true);

    slotAButton.setSelected (processor.isStateA());
    slotBButton.setSelected (! processor.isStateA());

    advancedToggleButton.setClickingTogglesState (true);
    // onClick runs after the button has toggled, so the state read here is already the new one.
    advancedToggleButton.onClick = [this] { setAdvancedPanelOpen (advancedToggleButton.getToggleState()); };
    bypassButton.setClickingTogglesState (true);

    // Replaces the all-round corners from the loop: the previous and A buttons get the mirror
    // image of the next and B buttons, and the preset display gets none. These calls must stay
    // after the loop, which would otherwise undo them.
    prevPresetButton.setRoundedCorners (true, false, true, false);
    slotAButton.setRoundedCorners (true, false, true, false);
    nextPresetButton.setRoundedCorners (false, true, false, true);
    slotBButton.setRoundedCorners (false, true, false, true);
    presetDisplayButton.setRoundedCorners (false, false, false, false);

    attachments->buttons.push_back (std::make_unique<Attachment::ButtonAttachment> (
        processor.getValueTreeState(), zolv::ids::bypass, bypassButton));
}

//==============================================================================
juce::RangedAudioParameter* ZOLVAPAudioProcessorEditor::parameter (const char* id) const
{
    // Gives null for an ID the processor does not have, so callers test the result before using
    // it.
    return processor.getValueTreeState().getParameter (id);
}

void ZOLVAPAudioProcessorEditor::visibilityChanged()
{
    // Hiding the window during its destruction must not wake the display again after editorClosed.
    if (! isClosing)
        processor.reactivateDisplay();
}

// Selects the button whose position equals the current mode. A choice parameter gives its index
// directly, any other kind is converted from 0..1 and rounded, and a missing one counts as mode 0,
// BASIC. The limit to 0..3 keeps the number within the four buttons.
void ZOLVAPAudioProcessorEditor::refreshModeButtons()
{
    int mode = 0;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter (zolv::ids::mode)))
        mode = choice->getIndex();
    else if (auto* param = parameter (zolv::ids::mode))
        mode = juce::roundToInt (param->convertFrom0to1 (param->getValue()));

    mode = juce::jlimit (0, 3, mode);

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setSelected (mode == (int) i);
}

void ZOLVAPAudioProcessorEditor::onModeButtonClicked (int index)
{
    if (auto* mode = parameter (zolv::ids::mode))
    {
        // Hosts work with values from 0 to 1, so the index is converted first: over a range of 0
        // to 3, index 2 becomes about 0.67. The gesture calls around the change tell the host that
        // it is one user action.
        const auto value = mode->convertTo0to1 ((float) juce::jlimit (0, 3, index));
        mode->beginChangeGesture();
        mode->setValue (value);
        mode->setValueNotifyingHost (value);
        mode->endChangeGesture();
    }

    // Refreshes the buttons at once, without waiting for the asynchronous update that the
    // parameter change triggers.
    refreshModeButtons();
}

void ZOLVAPAudioProcessorEditor::refreshMixingButton()
{
    const auto* mixing = parameter (zolv::ids::mixing);
    // The value is the normalised one, 0 or 1 for a switch, so 0.5 divides off from on. A missing
    // parameter reads as off and shows LIVE.
    const bool on = mixing != nullptr && mixing->getValue() > 0.5f;
    mixingButton.setButtonText (on ? "MIXING" : "LIVE");
    applyPalette (mixingButton, zolv::toggleColours (on));
}

// Copies the stored setting to the button. The button does not toggle itself: buttonClicked flips
// the setting in the slots and then calls this, so the slots remain the one source of the state.
// No notification is sent, or the refresh would count as another click.
void ZOLVAPAudioProcessorEditor::refreshShortcutsButton()
{
    const bool enabled = processor.getSlots().getUiShortcutsEnabled();
    shortcutsButton.setToggleState (enabled, juce::dontSendNotification);
    applyPalette (shortcutsButton, zolv::toggleColours (enabled));
}

//==============================================================================
void ZOLVAPAudioProcessorEditor::showPanel (juce::Component& panel)
{
    panel.toFront (false);
    // The animator only fades in a panel that is not already fully shown.
    if (! panel.isVisible())
        panel.setAlpha (0.0f);
    animator.fadeIn (&panel, panelFadeMs);
}

// fadeOut makes the panel invisible at once and fades a picture of it instead. isVisible therefore
// reads false right after this call, and both toggleInfoPanel and bringLayersToFront count on the
// new state.
void ZOLVAPAudioProcessorEditor::hidePanel (juce::Component& panel)
{
    if (panel.isVisible())
        animator.fadeOut (&panel, panelFadeMs);
}

void ZOLVAPAudioProcessorEditor::toggleInfoPanel()
{
    if (infoPanel.isVisible())
    {
        panelDismissOverlay.setVisible (false);
        hidePanel (infoPanel);
    }
    else
    {
        // The overlay goes to the front first and the panel after it, inside showPanel. The other
        // way round the overlay would cover the panel and take its clicks. Its bounds are set at
        // each opening, so they match the window's present size.
        panelDismissOverlay.setBounds (getLocalBounds());
        panelDismissOverlay.toFront (false);
        panelDismissOverlay.setVisible (true);
        showPanel (infoPanel);
    }

    bringDialogToFront();
    bringLayersToFront();
}

// The "+" or "-" comes from the button's toggle state and not from the argument, so a caller must
// set the toggle before calling this.
void ZOLVAPAudioProcessorEditor::setAdvancedPanelOpen (bool open)
{
    updateAdvancedToggleText();

    if (open)
    {
        showPanel (advancedPanel);
        bringDialogToFront();
    }
    else
    {
        hidePanel (advancedPanel);
    }
}

void ZOLVAPAudioProcessorEditor::updateAdvancedToggleText()
{
    advancedToggleButton.setButtonText (advancedToggleButton.getToggleState() ? "-" : "+");
}

void ZOLVAPAudioProcessorEditor::toggleTuningPanel()
{
    if (tuningPanel.isVisible())
    {
        // This panel switches without a fade, unlike the info and advanced panels, so the opening
        // branch sets full opacity itself.
        tuningPanel.setVisible (false);
    }
    else
    {
        refreshFromProcessor();
        tuningPanel.setAlpha (1.0f);
        tuningPanel.setVisible (true);
        tuningPanel.toFront (false);
    }

    bringLayersToFront();
    repaint();
}

// Restores the stacking order. Each toFront puts its layer above the one before, so the list runs
// from bottom to top: dimming, dismiss overlay, info, advanced and tuning panel, followed by the
// preset browser, the state menu and the dialog. Hidden layers are passed over. Call it after
// showing or raising one of these, or a lower layer may stay on top.
void ZOLVAPAudioProcessorEditor::bringLayersToFront()
{
    for (auto* layer : { static_cast<juce::Component*> (&bypassOverlay), static_cast<juce::Component*> (&panelDismissOverlay),
                         static_cast<juce::Component*> (&infoPanel), static_cast<juce::Component*> (&advancedPanel),
                         static_cast<juce::Component*> (&tuningPanel) })
        if (layer->isVisible())
            layer->toFront (false);

    // Without the info panel the overlay has nothing to dismiss and would still swallow clicks
    // across the window.
    if (! infoPanel.isVisible() && panelDismissOverlay.isVisible())
        panelDismissOverlay.setVisible (false);

    presetBrowser.bringToFront();
    if (auto* menu = stateMenu.getCallout())
        menu->bringToFront();
    bringDialogToFront();
}

// Makes a dialog host the front one and fits it to the window. Registering the same host again
// makes it the front dialog once more but neither lists nor counts it twice, so a single
// unregister is enough.
void ZOLVAPAudioProcessorEditor::registerDialogHost (juce::Component& host)
{
    dialogHost = &host;

    if (std::find (openDialogHosts.begin(), openDialogHosts.end(), &host) == openDialogHosts.end())
    {
        openDialogHosts.emplace_back (&host);
        ++openDialogCount;
    }

    if (host.getParentComponent() != this)
        addAndMakeVisible (host);

    host.setBounds (getLocalBounds());
    bringDialogToFront();
    // A component can take the keyboard focus only while it is showing on screen.
    if (host.isShowing())
        host.grabKeyboardFocus();
}

// Takes a host off the list and the count without deleting it. A host that is not listed leaves
// both as they were, so a second call for the same one changes nothing.
void ZOLVAPAudioProcessorEditor::unregisterDialogHost (juce::Component& host)
{
    if (dialogHost.getComponent() == &host)
        dialogHost = nullptr;

    const auto registered = std::find (openDialogHosts.begin(), openDialogHosts.end(), &host);

    if (registered == openDialogHosts.end())
        return;

    openDialogHosts.erase (registered);

    // Lowers the count by one but never below zero. When the exchange fails, count is reloaded
    // with the current value and the loop tries again: 2 becomes 1, while 0 ends the loop before
    // any exchange.
    for (auto count = openDialogCount.load(); count > 0;)
        if (openDialogCount.compare_exchange_weak (count, count - 1))
            break;
}

void ZOLVAPAudioProcessorEditor::deleteOpenDialogHosts()
{
    // The newest first; each host's look-and-feel belongs to its content, so it is
    // let go of before the host (and with it the content) is deleted.
    while (! openDialogHosts.empty())
    {
        auto* host = openDialogHosts.back().getComponent();
        // Taken off the list before it is deleted, so an unregisterDialogHost call during the
        // deletion would find no entry and leave the list alone. The pointer is null when the host
        // has already been deleted elsewhere.
        openDialogHosts.pop_back();

        if (host != nullptr)
        {
            host->setLookAndFeel (nullptr);
            delete host;
        }
    }

    dialogHost = nullptr;
    openDialogCount = 0;
}

void ZOLVAPAudioProcessorEditor::bringDialogToFront()
{
    // The argument true also moves the keyboard focus to the dialog. The other layers are raised
    // without it, so raising them does not take the focus away from what the user is typing in.
    if (auto* dialog = dialogHost.getComponent())
        dialog->toFront (true);
}

void ZOLVAPAudioProcessorEditor::flashButton (juce::Component& button, float strength)
{
    zolv::ButtonFlash::flashButton (clickFlashOverlay, button, strength, *this, dialogHost.getComponent());
}

void ZOLVAPAudioProcessorEditor::flashSlotButton (int slot)
{
    const auto target = zolv::ButtonFlash::resolveSlot (slot, processor.isStateA());
    zolv::ButtonFlash::flashSlotButton (clickFlashOverlay, target == 0 ? slotAButton : slotBButton,
                                        *this, dialogHost.getComponent());
}

//==============================================================================
void ZOLVAPAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // The flash comes before the action, and the preset display is left out of it. The tuning
    // panel is offered the click next, and each branch after that returns once it has matched. The
    // mixing, bypass and "+" buttons have no branch here, because their attachment or onClick does
    // the work.
    if (button != &presetDisplayButton)
        if (auto* barButton = dynamic_cast<zolv::BarButton*> (button))
            flashButton (*barButton, clickFlashStrength);

    if (handleTuningPanelClick (button))
        return;

    if (button == &slotAButton || button == &slotBButton)
    {
        switchSlotFromButton (button == &slotAButton ? 0 : 1);
        return;
    }

    if (button == &presetDisplayButton)
    {
        togglePresetBrowser();
        return;
    }

    if (button == &prevPresetButton || button == &nextPresetButton)
    {
        stepPreset (button == &prevPresetButton ? -1 : 1);
        return;
    }

    if (button == &manualButton)
    {
        zolv::manualAddress().launchInDefaultBrowser();
        return;
    }

    if (button == &websiteButton)
    {
        juce::URL (zolv::links::website).launchInDefaultBrowser();
        return;
    }

    if (button == &shortcutsButton)
    {
        auto& slots = processor.getSlots();
        slots.setUiShortcutsEnabled (! slots.getUiShortcutsEnabled());
        refreshShortcutsButton();
        return;
    }

    // A button's position in the array is the mode's index, so the order of the mode buttons must
    // match the order of the parameter's modes.
    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        if (button == modeButtons[i].get())
        {
            onModeButtonClicked ((int) i);
            return;
        }
    }
}

// Copies the state of both slots, not just the active one, and then refreshes everything that
// shows it. Messages from any other source are ignored.
void ZOLVAPAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &processor)
        return;

    for (int slot = 0; slot < 2; ++slot)
    {
        shownDirty[(size_t) slot] = processor.getSlots().isDirty (slot);
        const auto reference = processor.getSlots().getPresetRef (slot).trim();
        auto& shown = shownPresetRefs[(size_t) slot];

        // An empty reference keeps the name already shown, and the default is used when there is
        // none. A slot showing "Punch" whose reference comes back blank goes on showing "Punch".
        if (reference.isNotEmpty())
            shown = reference;
        else if (shown.trim().isEmpty())
            shown = zolv::defaultPresetRef;
    }

    // A restored session may have switched the active slot.
    slotAButton.setSelected (processor.isStateA());
    slotBButton.setSelected (! processor.isStateA());

    refreshMixingButton();
    refreshFromProcessor();
    refreshModeButtons();
    updatePresetNameButton();
    repaint();
}

// The preset browser and the state menu own their callouts and report their closing
// through their own callbacks, so there is no callout box to follow here.
void ZOLVAPAudioProcessorEditor::componentBeingDeleted (juce::Component&) {}
void ZOLVAPAudioProcessorEditor::componentVisibilityChanged (juce::Component&) {}

//==============================================================================
void ZOLVAPAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // May run on the audio thread: atomic flags and an asynchronous trigger only.
    if (parameterID == zolv::ids::bypass)
    {
        // The value is stored before the flag is raised, so an update that finds the flag also
        // finds this value or a newer one.
        bypassValue = newValue > 0.5f;
        pendingBypass = true;
        triggerAsyncUpdate();
    }
    else if (parameterID == zolv::ids::mixing)
    {
        pendingMixing = true;
        triggerAsyncUpdate();
    }
    else if (parameterID == zolv::ids::mode)
    {
        pendingMode = true;
        triggerAsyncUpdate();
    }
    else if (parameterID == zolv::ids::threshold)
    {
        pendingThreshold = true;
        triggerAsyncUpdate();
    }

    // Suppression holds back just the slot refresh. The bypass, mixing, mode and threshold flags
    // are raised above it, so those parts of the window still follow their parameters meanwhile.
    if (isSlotTrackingSuppressed() || ! watchedParameterIndex.contains (parameterID))
        return;

    // The slots' own listener, which sets the dirty flag, is called after this one
    // (listeners run newest first), so the flag is read in the asynchronous update.
    pendingSlotRefresh = true;
    triggerAsyncUpdate();
}

void ZOLVAPAudioProcessorEditor::handleAsyncUpdate()
{
    if (isClosing)
        return;

    // Several triggers can end in a single update, so each kind of change has its own flag.
    // exchange reads and clears it in one step: a change that arrives during the work raises the
    // flag again and triggers another update, so it is not lost.
    if (pendingBypass.exchange (false))
        applyBypassToOverlay();

    if (pendingMixing.exchange (false))
        refreshMixingButton();

    if (pendingMode.exchange (false))
        refreshModeButtons();

    if (pendingThreshold.exchange (false))
    {
        repaint();
        waveformDisplay.repaint();
        thresholdSlider.repaint();
    }

    if (pendingSlotRefresh.exchange (false))
    {
        const auto slot = processor.getSlots().getActiveSlot();

        // Without a baseline for the active slot there is nothing to compare with, so the dirty
        // mark shown stays as it was.
        if (shownHasBaseline[(size_t) slot].load())
            shownDirty[(size_t) slot] = processor.getSlots().isDirty (slot);

        updatePresetNameButton();
    }
}

void ZOLVAPAudioProcessorEditor::applyBypassToOverlay()
{
    const bool bypassed = bypassValue.load();

    // Changes that cancel out before the update runs, such as on and off again, end here without
    // restarting a fade.
    if (bypassed == shownBypass)
        return;

    shownBypass = bypassed;
    bypassOverlay.toFront (false);
    // Read before a fade is started. When switching off, an overlay that is hidden or has an alpha
    // of 0.001 or less is simply hidden, as there is nothing left to fade.
    const auto alpha = bypassOverlay.getAlpha();

    if (bypassed)
        bypassOverlay.startFadeIn (panelFadeMs, bypassDimAlpha);
    else if (! bypassOverlay.isVisible() || alpha <= 0.001f)
        bypassOverlay.stopAndHide();
    else
        bypassOverlay.startFadeOut (panelFadeMs);

    // The overlay was just raised above everything, so the open panels, menus and dialog are put
    // back over it and are not dimmed.
    bringLayersToFront();
}

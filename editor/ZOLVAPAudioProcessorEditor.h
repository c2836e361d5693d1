#pragma once

#include "editor/PanelToggleHitboxButton.h"
#include "editor/popups/DialogParent.h"
#include "editor/popups/PresetBrowser.h"
#include "editor/popups/StateMenuPopup.h"
#include "look/Fonts.h"
#include "look/RezoLookAndFeel.h"
#include "look/TransparentCalloutLaf_Global.h"
#include "look/VelgarHitboxLNF.h"
#include "presets/PresetList.h"
#include "engine/TuningValues.h"
#include "state/SlotState.h"
#include "widgets/BarButton.h"
#include "widgets/EphemeralOverlay.h"
#include "widgets/InfoPanel.h"
#include "widgets/InteractiveSlider.h"
#include "widgets/LearnProgressBar.h"
#include "widgets/ThresholdThumbSlider.h"
#include "widgets/WaveformDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class ZOLVAPAudioProcessor;

/** The plug-in window: a fixed 880 x 416 component on the message thread.

    It keeps in step with the processor through three paths: parameter listener
    callbacks (any thread, only atomic flags and an asynchronous trigger), change
    messages from the processor (learn progress, restores, preset loads), and its
    own asynchronous update. It runs no timer of its own.

    Every control carries a component ID equal to its member name (the mode buttons
    are "modeButton0" .. "modeButton3"), so tests and the gallery can find it. */
class ZOLVAPAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::Button::Listener,
                                   public juce::ChangeListener,
                                   public juce::ComponentListener,
                                   public juce::AudioProcessorValueTreeState::Listener,
                                   public juce::AsyncUpdater,
                                   public zolv::DialogParent
{
public:
    explicit ZOLVAPAudioProcessorEditor (ZOLVAPAudioProcessor&);
    ~ZOLVAPAudioProcessorEditor() override;

    static constexpr int editorWidth = 880;
    static constexpr int editorHeight = 416;

    //==============================================================================
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    //==============================================================================
    void refreshModeButtons();
    void refreshMixingButton();
    void refreshShortcutsButton();
    /** Reloads what the window shows of the processor's own state: the tuning sliders,
        the learn buttons and read-outs, the tuning page; then restores layering. */
    void refreshFromProcessor();

    void showPanel (juce::Component& panel);
    void hidePanel (juce::Component& panel);
    void toggleInfoPanel();
    void setAdvancedPanelOpen (bool open);
    void toggleTuningPanel();
    void bringLayersToFront();

    //==============================================================================
    // Tuning panel and learn controls (EditorTuning.cpp, EditorLearn.cpp).
    /** Shows the selected tuning page's controls, hides the other pages' and colours
        the page and learn buttons. */
    void updateTuningPage();
    /** What a page button does: selects page 0..5 (P1..P6) and shows it. */
    void setTuningPage (int page);
    int getTuningPage() const noexcept { return tuningPage; }
    static constexpr int numTuningPages = 6;

    /** White pulse over a button (a click's feedback); red double pulse over a slot
        button (0 A, 1 B, anything else the inactive slot). */
    void flashButton (juce::Component& button, float strength);
    void flashSlotButton (int slot);

    /** The A/B dirty mirror ignores parameter changes for the next 60 ms: called before
        every programmatic slot switch or preset load. */
    void suppressSlotTracking();
    bool isSlotTrackingSuppressed() const noexcept;

    //==============================================================================
    // A/B slots.
    void switchSlotFromButton (int slot);
    void ensureSlotBaseline (int slot);
    void refreshSlotCopy (int slot);
    void updatePresetNameButton();

    /** The preset name button's text: the reference's last part ("Default" for
        "Factory/Default", which also stands in for an empty reference), followed by
        " *" when the slot is dirty. */
    static juce::String presetButtonText (const juce::String& reference, bool dirty);

    //==============================================================================
    // Presets.
    /** Loads a preset into the active slot, keeping the live "Bypass"; a missing preset
        falls back to Factory/Default. A file that cannot be read changes nothing and
        says so. True when a file was applied. */
    bool loadPreset (const juce::String& reference);
    /** "<" (-1) and ">" (+1): the previous or next preset of the list, wrapping. */
    void stepPreset (int direction);
    /** The preset name button's press: opens the browser, or closes it (and keeps it
        from reopening for 220 ms, so the closing press cannot open it again). */
    void togglePresetBrowser (bool settleNameHighlight = true);
    void openPresetBrowser();
    void closePresetBrowser();
    bool isPresetBrowserOpen() const noexcept;
    zolv::PresetBrowser& getPresetBrowser() noexcept { return presetBrowser; }
    /** "Save Preset": the name prompt, then an overwrite confirmation when needed. */
    void openSaveDialog();
    void savePreset (const juce::String& name);
    /** "Delete Current Preset": a confirmation that acts on the preset it names. */
    void deleteCurrentPreset();
    /** The active slot's preset reference as the window shows it, trimmed. */
    juce::String getActivePresetRef() const;
    zolv::PresetList& getPresetList() noexcept { return presetList; }

    /** A message box over the window (one "OK" button). */
    void showMessage (const juce::String& title, const juce::String& message);

    //==============================================================================
    /** Embedded dialogs: the latest is kept on top with the editor's full bounds;
        those still open when the editor closes are deleted with it. */
    void registerDialogHost (juce::Component& host) override;
    void unregisterDialogHost (juce::Component& host) override;
    int getOpenDialogCount() const noexcept override { return openDialogCount.load(); }
    juce::Component* getDialogHost() const noexcept { return dialogHost.getComponent(); }

    /** The editor's copy of the slot bookkeeping (tests). */
    bool getShownDirty (int slot) const noexcept { return shownDirty[(size_t) zolv::clampSlot (slot)].load(); }
    bool getShownHasBaseline (int slot) const noexcept { return shownHasBaseline[(size_t) zolv::clampSlot (slot)].load(); }
    juce::String getShownPresetRef (int slot) const { return shownPresetRefs[(size_t) zolv::clampSlot (slot)]; }

    /** The millisecond clock of the slot-tracking suppression (tests replace it). */
    using Clock = std::function<juce::uint32()>;
    void setClock (Clock newClock) { clock = std::move (newClock); }

    static constexpr juce::uint32 slotTrackingSuppressMs = 60;
    static constexpr int panelFadeMs = 150;
    static constexpr float bypassDimAlpha = 0.8f;
    static constexpr float clickFlashStrength = 0.4f;

    //==============================================================================
    // The A/B state menu and the slot commands (EditorStateMenu.cpp).
    /** Opens the state menu of a slot (0 A, 1 B) below its header button, closing the
        preset browser and any state menu that is open. A right press on "A" or "B". */
    void openStateMenu (int slot, juce::Component& anchorButton);
    /** Closes the state menu if it is open (from any thread: posted to the message thread). */
    void closeStateMenu();
    bool isStateMenuOpen() const noexcept { return stateMenu.isOpen(); }
    /** The keyboard's slot commands: switch to the other slot; copy the active slot over
        the other one (true when it was copied). */
    void toggleActiveSlot();
    bool copyActiveSlotToOther();
    /** The slot's state and bookkeeping to the process-wide clipboard, and back into a
        slot; each false, changing nothing, when there is no valid state to copy. */
    bool copySlotToClipboard (int slot);
    bool pasteClipboardToSlot (int slot);

    static constexpr float copyStateFlashStrength = 0.3f;
    static constexpr float pasteStateFlashStrength = 0.35f;
    static constexpr float resetSlotFlashStrength = 0.3f;

    //==============================================================================
    // Keyboard shortcuts (EditorShortcuts.cpp).
    enum ShortcutCommand
    {
        kCmdToggleAdvanced = 0x5a4f0001,
        kCmdToggleSlot,
        kCmdToggleBypass,
        kCmdCopySlot,
        kCmdToggleTuning,
        kCmdPresetBrowser,
        kCmdNextPreset,
        kCmdPrevPreset
    };

    /** Runs a shortcut's command at once (the key listener calls it directly). */
    void handleCommandMessage (int commandId) override;
    /** Whether a key may act now: shortcuts on, no dialog or popup open, and no text
        field (a value editor or a dialog's) holding the keyboard focus. */
    bool areShortcutsAccepted() const;
    /** The listener registered on the window for the shortcut keys (tests). */
    juce::KeyListener* getShortcutListener() const noexcept;

    /** Maps I, A, B, C, G, P, Shift+Right and Shift+Left to their commands; holds the
        editor weakly, so a key after the editor is gone is not taken. */
    class InfoKeyListener : public juce::KeyListener
    {
    public:
        explicit InfoKeyListener (ZOLVAPAudioProcessorEditor&);
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        /** The command for a key, or 0. */
        static int commandFor (const juce::KeyPress&);

    private:
        juce::Component::SafePointer<ZOLVAPAudioProcessorEditor> editor;
    };

private:
    enum class StateMenuCommand { copyToOther, copyState, pasteState, reset };

    void connectStateMenu();
    void runStateMenuCommand (StateMenuCommand, int slot);
    bool copySlotInto (int from, int to);
    bool resetSlot (int slot);
    /** The editor's reference for a slot becomes the processor's (after a copy or paste). */
    void showSlotReference (int slot);
    zolv::BarButton& slotButton (int slot) noexcept;

    zolv::StateMenuPopup stateMenu;

private:
    struct Attachments;

    juce::RangedAudioParameter* parameter (const char* id) const;
    void bringDialogToFront();
    void deleteOpenDialogHosts();
    void onModeButtonClicked (int index);
    void applyBypassToOverlay();
    void updateAdvancedToggleText();
    juce::uint32 now() const { return clock != nullptr ? clock() : juce::Time::getMillisecondCounter(); }

    void playPresetLoadedFlash();
    void presetBrowserClosed();
    void showPresetLoadFailure (const juce::String& name);

    void addHeaderButtons();
    void addAdvancedPanelControls();
    void addInfoPanelControls();
    void configureMainKnobs();

    //==============================================================================
    std::array<juce::String, 2> shownPresetRefs { juce::String (zolv::defaultPresetRef), juce::String (zolv::defaultPresetRef) };
    // Atomics: parameterChanged, which may run on the audio thread, reads the
    // suppression end, and tests read the flags.
    std::array<std::atomic<bool>, 2> shownDirty {};
    std::array<zolv::SlotBaseline, 2> shownBaselines {};
    std::array<std::atomic<bool>, 2> shownHasBaseline {};
    std::vector<juce::String> watchedParameterIds;
    juce::HashMap<juce::String, int> watchedParameterIndex;
    std::atomic<juce::uint32> slotTrackingSuppressUntil { 0 };

    ZOLVAPAudioProcessor& processor;
    zolv::RezoLookAndFeel lookAndFeel;
    juce::Image backgroundImage;
    juce::Image scaledBackground;   // backgroundImage at the window's size, made on resize

    std::atomic<bool> pendingSlotRefresh { false }, pendingBypass { false }, pendingMixing { false },
        pendingMode { false }, pendingThreshold { false };
    std::atomic<bool> bypassValue { false };

    std::atomic<int> openDialogCount { 0 };
    juce::Component::SafePointer<juce::Component> dialogHost;
    // Every registered host, so that those still open go with the editor.
    std::vector<juce::Component::SafePointer<juce::Component>> openDialogHosts;

    zolv::InteractiveSlider reductionKnob, tailKnob, inKnob, debleedKnob, holdKnob, outKnob,
        scHpfKnob, scTransientKnob, scLpfKnob;
    zolv::ThresholdThumbSlider thresholdSlider;
    zolv::WaveformDisplay waveformDisplay;
    std::array<std::unique_ptr<zolv::BarButton>, 4> modeButtons;

    zolv::PresetList presetList;
    std::map<juce::String, bool> presetGroupExpansion;

    // The preset browser and the state menu are tracked here while their callouts are open.
    zolv::PresetBrowser presetBrowser;

    std::unique_ptr<zolv::TransparentCalloutLaf_Global> calloutLookAndFeel;
    std::unique_ptr<zolv::VelgarHitboxLNF> hitboxLookAndFeel;
    bool isClosing = false;

    zolv::BarButton presetDisplayButton, prevPresetButton, nextPresetButton, slotAButton, slotBButton,
        advancedToggleButton, bypassButton;

    zolv::InfoPanel infoPanel;
    zolv::VelgarPanelToggleHitboxButton panelToggleHitbox;
    juce::TextButton panelDismissOverlay { juce::String() };
    zolv::InfoPanel advancedPanel;
    zolv::InfoPanel tuningPanel;
    zolv::BarButton manualButton, websiteButton, shortcutsButton;
    zolv::BarButton mixingButton;
    juce::Label hpfLabel, tdLabel, lpfLabel;

    // Tuning panel and learn controls: children of tuningPanel (EditorTuning.cpp, EditorLearn.cpp).
    void addTuningPanelControls();
    void layOutTuningPanel();
    void releaseTuningPanelControls();
    bool handleTuningPanelClick (juce::Button* button);
    void onLearnStartClicked();
    void onLearnEnableClicked();
    void onGraphModeClicked();
    std::array<zolv::InteractiveSlider, zolv::numTuningValues> tuningSliders;
    std::array<juce::Label, zolv::numTuningValues> tuningLabels;
    juce::Label learnStatusLabel, learnModeLabel, learnHitsLabel, learnConfidenceLabel;
    std::array<std::unique_ptr<zolv::BarButton>, numTuningPages> pageButtons;
    zolv::BarButton learnStartButton { "START", zolv::fontMedium (14.0f) },
        learnClearButton { "CLEAR", zolv::fontMedium (14.0f) },
        learnEnableButton { "LEARN: OFF", zolv::fontMedium (14.0f) },
        graphModeButton { "GRAPH: A", zolv::fontMedium (13.0f) },
        debleedVariantButton { "Deb MIX", zolv::fontMedium (13.0f) };
    zolv::LearnProgressBar learnProgressBar;
    int tuningPage = 0;

    std::unique_ptr<Attachments> attachments;

    zolv::EphemeralOverlay bypassOverlay, presetFlashOverlay, clickFlashOverlay;
    bool shownBypass = false;
    juce::Label versionLabel;
    juce::ComponentAnimator animator;
    std::unique_ptr<InfoKeyListener> keyListener;

    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZOLVAPAudioProcessorEditor)
};

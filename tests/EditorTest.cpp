/*
 * Opens a real plug-in editor on a prepared processor and checks what its controls, panels and
 * overlays do to parameters and slots, and how they follow changes made elsewhere. Parameters set
 * straight on the processor play the part of host automation. triggerClick() only posts a message,
 * so runPendingMessages() has to follow it; changes the editor takes up in its asynchronous update
 * need update(). Fades advance through tick() and slot tracking reads the fixture's clock, so time
 * passes without waiting. open() comes before get() and update(), as both go through the window.
 */
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"
#include "widgets/InteractiveSlider.h"

namespace
{
using namespace zolv::test;
namespace ids = zolv::ids;
using zolv::BarButton;

using EditorShellTest = EditorFixture;

TEST_F (EditorShellTest, LayoutPlacesEveryControlAtItsRectangle)
{
    auto& editor = open();
    EXPECT_EQ (editor.getWidth(), 880);
    EXPECT_EQ (editor.getHeight(), 416);

    // get() searches the whole component tree by ID, so controls inside closed panels are found
    // too, with bounds relative to their direct parent. The mode buttons are 64 wide and adjoin:
    // 456 + 3 * 64 = 648 for the last. The bypass overlay spans 60 + 356 = 416, down to the bottom
    // edge, and leaves the header row, which ends at 15 + 34 = 49, undimmed.
    const struct { const char* id; juce::Rectangle<int> bounds; } expected[] {
        { "prevPresetButton", { 172, 15, 34, 34 } },
        { "presetDisplayButton", { 206, 15, 404, 34 } },
        { "nextPresetButton", { 610, 15, 34, 34 } },
        { "slotAButton", { 656, 15, 34, 34 } },
        { "slotBButton", { 690, 15, 34, 34 } },
        { "advancedToggleButton", { 736, 15, 34, 34 } },
        { "bypassButton", { 782, 15, 50, 34 } },
        { "reductionKnob", { 56, 224, 128, 128 } },
        { "tailKnob", { 216, 224, 128, 128 } },
        { "inKnob", { 48, 112, 64, 64 } },
        { "debleedKnob", { 128, 112, 64, 64 } },
        { "holdKnob", { 208, 112, 64, 64 } },
        { "outKnob", { 288, 112, 64, 64 } },
        { "thresholdSlider", { 392, 144, 32, 240 } },
        { "modeButton0", { 456, 112, 64, 32 } },
        { "modeButton3", { 648, 112, 64, 32 } },
        { "waveformDisplay", { 432, 144, 304, 224 } },
        { "panelToggleHitbox", { 32, 0, 128, 64 } },
        { "infoPanel", { 8, 72, 240, 288 } },
        { "advancedPanel", { 744, 72, 128, 336 } },
        { "tuningPanel", { 216, 84, 448, 344 } },
        { "bypassOverlay", { 0, 60, 880, 356 } },
        // Inside the panels, in the panel's own coordinates.
        { "manualButton", { 56, 152, 128, 32 } },
        { "shortcutsButton", { 56, 232, 128, 32 } },
        { "mixingButton", { 16, 8, 96, 32 } },
        { "scLpfKnob", { 32, 48, 64, 64 } },
        { "scTransientKnob", { 32, 136, 64, 64 } },
        { "scHpfKnob", { 32, 224, 64, 64 } },
        { "lpfLabel", { 32, 114, 64, 16 } },
        { "tdLabel", { 32, 202, 64, 16 } },
        { "hpfLabel", { 32, 290, 64, 16 } },
        { "versionLabel", { 8, 312, 112, 16 } },
    };

    for (const auto& e : expected)
        EXPECT_EQ (get (e.id).getBounds(), e.bounds) << e.id;

    // The panels and overlays start hidden; the version reads as the plug-in's.
    for (auto* id : { "infoPanel", "advancedPanel", "tuningPanel", "panelDismissOverlay", "bypassOverlay" })
        EXPECT_FALSE (get (id).isVisible()) << id;
    EXPECT_EQ (get<juce::Label> ("versionLabel").getText(), "ZOLV v1.0.0");
    EXPECT_EQ (get<BarButton> ("presetDisplayButton").getButtonText(), "Default");
}

// Covers both directions for each knob: knob to parameter, then parameter to knob. Neither step
// pumps messages or calls update(), so both have to take effect within the call that makes the
// change.
TEST_F (EditorShellTest, KnobsMoveTheirParametersAndFollowAutomation)
{
    auto& editor = open();
    juce::ignoreUnused (editor);

    const struct { const char* knob; const char* parameter; float value; } cases[] {
        { "reductionKnob", ids::reduction, -30.0f }, { "tailKnob", ids::tail, 250.0f },
        { "inKnob", ids::in, 6.0f }, { "debleedKnob", ids::debleed, 40.0f },
        { "holdKnob", ids::hold, 80.0f }, { "outKnob", ids::out, -3.0f },
        { "scHpfKnob", ids::scHpfFreq, 120.0f }, { "scTransientKnob", ids::scTransientDesigner, 0.5f },
        { "scLpfKnob", ids::scLpfFreq, 6000.0f },
    };

    for (const auto& c : cases)
    {
        auto& knob = get<zolv::InteractiveSlider> (c.knob);
        // The parameter may round to its own step, so the expected value is the knob's value after
        // the same snapping, not the raw number in the table.
        const auto range = processor.getValueTreeState().getParameterRange (c.parameter);

        // The synchronous notification runs the slider's listeners before setValue() returns; with
        // an asynchronous one the parameter would still hold its old value on the next line.
        knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (valueOf (processor, c.parameter), range.snapToLegalValue (c.value), 1e-3f) << c.knob;

        // Automation moves the knob back.
        setParameter (processor, c.parameter, range.start);
        EXPECT_NEAR (knob.getValue(), range.start, 1e-3) << c.knob;
    }
}

// The counter spans all four clicks, so the totals catch a click that opens no gesture, opens two,
// or leaves one unclosed. A host relies on matched begin and end calls to record automation.
TEST_F (EditorShellTest, ModeButtonsSetModeInOneGestureAndFollowAutomation)
{
    open();
    GestureCounter gestures (param (ids::mode));

    for (int i = 0; i < 4; ++i)
    {
        get<BarButton> ("modeButton" + juce::String (i)).triggerClick();
        runPendingMessages();
        EXPECT_EQ ((int) valueOf (processor, ids::mode), i);
        // Checks all four buttons after each click, since selecting one must also clear the mark
        // on the one selected before.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (get<BarButton> ("modeButton" + juce::String (j)).isSelected(), i == j);
    }

    EXPECT_EQ (gestures.begins, 4);
    EXPECT_EQ (gestures.ends, 4);

    // Host automation moves the marker through the asynchronous update.
    setParameter (processor, ids::mode, 2.0f);
    // The mode buttons are marked in the editor's asynchronous update, so without this call they
    // would still show mode 3 from the last click.
    update();
    EXPECT_TRUE (get<BarButton> ("modeButton2").isSelected());
    EXPECT_FALSE (get<BarButton> ("modeButton3").isSelected());
}

TEST_F (EditorShellTest, MixingButtonTogglesInOneGestureAndShowsItsState)
{
    open();
    auto& mixing = get<BarButton> ("mixingButton");
    GestureCounter gestures (param (ids::mixing));
    // The starting state is read instead of assumed, which keeps the test valid whatever the
    // parameter's default is. Each later expectation is written relative to it.
    const bool before = valueOf (processor, ids::mixing) > 0.5f;
    EXPECT_EQ (mixing.getButtonText(), before ? "MIXING" : "LIVE");

    mixing.triggerClick();
    runPendingMessages();
    update();

    EXPECT_EQ (valueOf (processor, ids::mixing) > 0.5f, ! before);
    EXPECT_EQ (mixing.getButtonText(), before ? "LIVE" : "MIXING");
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // Puts the starting value back from the host side, so the text and the toggle state must both
    // return without a click.
    setParameter (processor, ids::mixing, before ? 1.0f : 0.0f);
    update();
    EXPECT_EQ (mixing.getButtonText(), before ? "MIXING" : "LIVE");
    EXPECT_EQ (mixing.getToggleState(), before);
}

TEST_F (EditorShellTest, BypassButtonDimsTheWindowAndFollowsAutomation)
{
    open();
    auto& bypass = get<BarButton> ("bypassButton");
    auto& overlay = get<zolv::EphemeralOverlay> ("bypassOverlay");

    bypass.triggerClick();
    runPendingMessages();
    update();
    EXPECT_GT (valueOf (processor, ids::bypass), 0.5f);
    EXPECT_TRUE (overlay.isVisible());
    // 300 ms allows up to 19 ticks of 16 ms, more than the fade needs; tick() stops early once the
    // overlay is no longer animating. The tolerance is one step of an 8-bit alpha.
    tick (overlay, 300);
    EXPECT_NEAR (overlay.getAlpha(), 0.8f, 1.0f / 255.0f);

    // Turned off by the host: the dimming fades out over 150 ms and hides.
    setParameter (processor, ids::bypass, 0.0f);
    // Checked before update() on purpose: the button's toggle state follows the parameter at once,
    // while the overlay's fade starts in the asynchronous update.
    EXPECT_FALSE (bypass.getToggleState());
    update();
    EXPECT_TRUE (overlay.isAnimating());
    tick (overlay, 300);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
}

TEST_F (EditorShellTest, BypassOverlayFadesFromWhereItIs)
{
    // Set before open(), so the editor finds bypass already on while it is being built and no
    // change arrives afterwards.
    setParameter (processor, ids::bypass, 1.0f);
    open();
    auto& overlay = get<zolv::EphemeralOverlay> ("bypassOverlay");

    // Opened while bypassed: dimmed at once, without a fade.
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_FALSE (overlay.isAnimating());
    EXPECT_NEAR (overlay.getAlpha(), 0.8f, 1.0f / 255.0f);

    // Off, then on again half-way: the fade-in starts from the alpha reached.
    setParameter (processor, ids::bypass, 0.0f);
    update();
    // 70 ms makes 5 ticks (at 0, 16, 32, 48 and 64), and the 150 ms fade takes 9. About 0.8 * 4 /
    // 9 = 0.36 is left, well inside the limits checked below.
    tick (overlay, 70);
    const auto reached = overlay.getAlpha();
    EXPECT_GT (reached, 0.2f);
    EXPECT_LT (reached, 0.7f);
    setParameter (processor, ids::bypass, 1.0f);
    update();
    // A single tick tells the two behaviours apart: a fade restarted from zero would now lie below
    // the alpha reached, a resumed one lies just above it.
    overlay.timerCallback();
    EXPECT_GT (overlay.getAlpha(), reached);
    EXPECT_LT (overlay.getAlpha(), 0.8f);

    // Off while (nearly) hidden: hidden at once.
    overlay.stopAndHide();
    setParameter (processor, ids::bypass, 0.0f);
    update();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isAnimating());
}

TEST_F (EditorShellTest, AdvancedToggleOpensAndClosesThePanel)
{
    open();
    auto& toggle = get<BarButton> ("advancedToggleButton");
    auto& panel = get ("advancedPanel");

    toggle.triggerClick();
    runPendingMessages();
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (toggle.getButtonText(), "-");
    EXPECT_TRUE (panel.isVisible());

    toggle.triggerClick();
    runPendingMessages();
    EXPECT_EQ (toggle.getButtonText(), "+");
    EXPECT_FALSE (panel.isVisible());
}

// Every action that raises a panel or overlay may reorder the editor's children, so the dialog's
// position is checked again after each one.
TEST_F (EditorShellTest, PanelsAndOverlaysKeepAnOpenDialogOnTop)
{
    auto& editor = open();
    juce::Component dialog;
    editor.registerDialogHost (dialog);
    EXPECT_EQ (editor.getOpenDialogCount(), 1);
    EXPECT_EQ (dialog.getBounds(), editor.getLocalBounds());

    // JUCE paints children in list order, so the last child is the frontmost one.
    const auto dialogOnTop = [&] { return editor.getIndexOfChildComponent (&dialog) == editor.getNumChildComponents() - 1; };

    editor.setAdvancedPanelOpen (true);
    EXPECT_TRUE (dialogOnTop());
    editor.toggleInfoPanel();
    EXPECT_TRUE (get ("infoPanel").isVisible());
    EXPECT_TRUE (get ("panelDismissOverlay").isVisible());
    EXPECT_TRUE (dialogOnTop());
    editor.toggleTuningPanel();
    EXPECT_TRUE (dialogOnTop());
    setParameter (processor, ids::bypass, 1.0f);
    update();
    EXPECT_TRUE (dialogOnTop());
    editor.flashButton (get ("slotAButton"), 0.4f);
    EXPECT_TRUE (dialogOnTop());

    // Below the dialog: tuning, advanced, info panel, dismiss overlay, bypass overlay.
    const auto index = [&] (const char* id) { return editor.getIndexOfChildComponent (&get (id)); };
    // A higher index is nearer the front. The dismiss overlay has to sit directly below the info
    // panel in this order: above it, it would swallow clicks meant for the panel. The bypass
    // overlay lies above the header button but below all panels, which stay undimmed.
    EXPECT_GT (index ("tuningPanel"), index ("advancedPanel"));
    EXPECT_GT (index ("advancedPanel"), index ("infoPanel"));
    EXPECT_GT (index ("infoPanel"), index ("panelDismissOverlay"));
    EXPECT_GT (index ("panelDismissOverlay"), index ("bypassOverlay"));
    EXPECT_GT (index ("bypassOverlay"), index ("bypassButton"));

    // A click outside the open info panel closes it.
    get<juce::TextButton> ("panelDismissOverlay").triggerClick();
    runPendingMessages();
    EXPECT_FALSE (get ("infoPanel").isVisible());
    EXPECT_FALSE (get ("panelDismissOverlay").isVisible());

    editor.unregisterDialogHost (dialog);
    EXPECT_EQ (editor.getOpenDialogCount(), 0);
    // Unregistering the same dialog twice must leave the count at 0 and not push it below.
    editor.unregisterDialogHost (dialog);
    EXPECT_EQ (editor.getOpenDialogCount(), 0);
    // The dialog is a local and dies before the fixture's window, so it leaves the editor's
    // children while both still exist.
    editor.removeChildComponent (&dialog);
}

TEST_F (EditorShellTest, ClicksFlashTheButtonExceptThePresetName)
{
    open();
    // One overlay serves all the buttons and is moved between parents, not created anew, so this
    // reference stays valid through the test.
    auto& flash = get<zolv::EphemeralOverlay> ("clickFlashOverlay");

    get<BarButton> ("modeButton1").triggerClick();
    runPendingMessages();
    EXPECT_TRUE (flash.isVisible());
    EXPECT_EQ (flash.getBounds(), get ("modeButton1").getBounds());
    tick (flash, 1000);
    EXPECT_FALSE (flash.isVisible());

    // The mixing button lies in the advanced panel: the flash follows it there.
    get<BarButton> ("mixingButton").triggerClick();
    runPendingMessages();
    EXPECT_EQ (flash.getParentComponent(), &get ("advancedPanel"));
    // Runs the flash out first; otherwise the overlay would still be visible from this click and
    // the check after the preset click would prove nothing.
    tick (flash, 1000);

    get<BarButton> ("presetDisplayButton").triggerClick();
    runPendingMessages();
    EXPECT_FALSE (flash.isVisible());
}

TEST_F (EditorShellTest, ChangesWithinSixtyMillisecondsOfASlotSwitchLeaveTheDirtyMarkAlone)
{
    auto& editor = open();
    auto& name = get<BarButton> ("presetDisplayButton");
    clock.now += 1000; // past the tracker's own settling window

    // The second start puts the clock at 0xFFFFFFF0 when suppression begins, 16 ms before the
    // wrap. Adding 59 gives 43, so only an unsigned difference still yields 59; comparing against
    // a precomputed end time would go wrong.
    const struct { juce::uint32 start; } clocks[] { { 5000000 }, { 0xFFFFFFF0u - 300 } }; // the second's 60 ms cross the counter's wrap

    for (const auto& c : clocks)
    {
        // The baseline is captured right after the switch, and the editor's copy is refreshed only
        // 300 ms later, so each pass starts clean and clear of the switch itself.
        clock.now = c.start;
        editor.switchSlotFromButton (0);
        processor.getSlots().captureBaseline (0);
        clock.now += 300;
        editor.refreshSlotCopy (0);
        update();
        // Stops the test here if the slot does not start clean, as the checks below would then say
        // nothing about the suppression.
        ASSERT_EQ (name.getButtonText(), "Default");

        editor.suppressSlotTracking();
        clock.now += 59;
        setParameter (processor, ids::threshold, -40.0f);
        update();
        EXPECT_EQ (name.getButtonText(), "Default") << "within 60 ms, from " << c.start;

        // 59 + 2 = 61 ms after suppression began. The value differs from the -40 already set, so
        // there is a new change to track.
        clock.now += 2;
        setParameter (processor, ids::threshold, -41.0f);
        update();
        EXPECT_EQ (name.getButtonText(), "Default *") << "after 60 ms, from " << c.start;

        // -24 is the threshold held when the baseline was captured. Returning to it clears the
        // mark and leaves the next pass the same starting values.
        setParameter (processor, ids::threshold, -24.0f);
        update();
        EXPECT_EQ (name.getButtonText(), "Default");
    }
}

TEST_F (EditorShellTest, SwitchingToTheOtherSlotShowsItCleanWithItsOwnBaseline)
{
    // Slot B holds other values than the live ones when the window opens.
    setParameter (processor, ids::threshold, -40.0f);
    processor.getSlots().switchToB();
    setParameter (processor, ids::threshold, -12.0f);
    processor.getSlots().switchToA();
    clock.now += 1000;

    auto& editor = open();
    // Only the slot that is live on opening gets a baseline. The other has none until it is first
    // shown, and must then take its own values, not those of slot A.
    EXPECT_TRUE (editor.getShownHasBaseline (0));
    EXPECT_FALSE (editor.getShownHasBaseline (1));

    get<BarButton> ("slotBButton").triggerClick();
    runPendingMessages();
    update();

    EXPECT_FALSE (processor.isStateA());
    EXPECT_TRUE (get<BarButton> ("slotBButton").isSelected());
    EXPECT_FALSE (get<BarButton> ("slotAButton").isSelected());
    EXPECT_NEAR (valueOf (processor, ids::threshold), -12.0f, 1e-3f);
    EXPECT_FALSE (processor.getSlots().isDirty (1));
    EXPECT_EQ (get<BarButton> ("presetDisplayButton").getButtonText(), "Default");

    // B's baseline is its own values: moving away from them, and back, shows and clears the mark.
    clock.now += 1000;
    // The clock was moved on first, so this edit falls outside the quiet period after the switch
    // and counts as a real change.
    setParameter (processor, ids::threshold, -13.0f);
    update();
    EXPECT_EQ (get<BarButton> ("presetDisplayButton").getButtonText(), "Default *");
    setParameter (processor, ids::threshold, -12.0f);
    update();
    EXPECT_EQ (get<BarButton> ("presetDisplayButton").getButtonText(), "Default");
}

TEST_F (EditorShellTest, PresetNameButtonText)
{
    // The text is what follows the last slash. A blank reference reads as Default, and one with
    // nothing after the slash is shown whole so the button is never empty. The dirty mark is added
    // last, to the fallback name as well.
    const struct { const char* reference; bool dirty; const char* text; } cases[] {
        { "Factory/Default", false, "Default" },
        { "", false, "Default" },
        { "  ", true, "Default *" },
        { "User/My Preset", true, "My Preset *" },
        { "User/Drums/Snare 1", false, "Snare 1" },
        { "User/", false, "User/" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZOLVAPAudioProcessorEditor::presetButtonText (c.reference, c.dirty), c.text) << c.reference;
}

TEST_F (EditorShellTest, ChangeMessagesRefreshFromTheProcessorOnly)
{
    auto& editor = open();
    processor.getSlots().setPresetRef (0, "User/Kit One");

    juce::ChangeBroadcaster stranger;
    // The slot already holds the new reference, yet a message from any other sender must not make
    // the editor read it.
    editor.changeListenerCallback (&stranger);
    EXPECT_EQ (editor.getShownPresetRef (0), "Factory/Default");

    editor.changeListenerCallback (&processor);
    EXPECT_EQ (editor.getShownPresetRef (0), "User/Kit One");
    EXPECT_EQ (get<BarButton> ("presetDisplayButton").getButtonText(), "Kit One");

    // An empty reference keeps the one shown.
    processor.getSlots().setPresetRef (0, "  ");
    editor.changeListenerCallback (&processor);
    EXPECT_EQ (editor.getShownPresetRef (0), "User/Kit One");
}

TEST_F (EditorShellTest, OpenEditorsKeepTheDisplayFeedOn)
{
    // Open and close two editors in both orders.
    for (const bool closeFirstOpenedFirst : { true, false })
    {
        // Built directly instead of through open(), so the fixture's window stays empty and the
        // count starts from 0. The feed depends on the count, not on which editor closes, hence
        // both orders.
        auto first = std::make_unique<ZOLVAPAudioProcessorEditor> (processor);
        auto second = std::make_unique<ZOLVAPAudioProcessorEditor> (processor);
        EXPECT_EQ (processor.getOpenEditorCount(), 2);
        EXPECT_TRUE (processor.isDisplayActive());

        (closeFirstOpenedFirst ? first : second).reset();
        EXPECT_EQ (processor.getOpenEditorCount(), 1);
        EXPECT_TRUE (processor.isDisplayActive());

        (closeFirstOpenedFirst ? second : first).reset();
        EXPECT_EQ (processor.getOpenEditorCount(), 0);
        EXPECT_FALSE (processor.isDisplayActive());
        runPendingMessages();
    }
}

TEST_F (EditorShellTest, ClosingDuringFadesAndPendingUpdatesIsSafe)
{
    auto& editor = open();
    editor.setAdvancedPanelOpen (true);
    editor.toggleInfoPanel();
    setParameter (processor, ids::bypass, 1.0f);
    // Left undelivered on purpose: this click's message and the bypass update are still pending
    // when the window is destroyed below.
    get<BarButton> ("modeButton2").triggerClick();

    editor.hidePanel (get ("advancedPanel"));
    window.reset();
    // Delivers what was queued for the destroyed editor; a callback that still used it would fail
    // here. From here on get() and update() are off limits, as the window is null.
    runPendingMessages();
    EXPECT_EQ (processor.getOpenEditorCount(), 0);
}
} // namespace

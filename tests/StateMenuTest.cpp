#include "EditorTestSupport.h"

#include "editor/popups/EditorCallout.h"
#include "editor/popups/VelStateMenu.h"
#include "engine/ParameterIds.h"
#include "state/StateClipboard.h"

#include <thread>

namespace
{
using namespace zolv::test;
namespace ids = zolv::ids;
using zolv::BarButton;
using zolv::StateClipboard;
using zolv::VelStateMenu;

juce::MouseEvent pressAt (juce::Component& target, juce::ModifierKeys buttons)
{
    const juce::Point<float> position { 10.0f, 10.0f };
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, buttons,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false };
}

/** A right press and its release, as the button receives them from the mouse. */
void rightClick (BarButton& button)
{
    button.mouseDown (pressAt (button, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    button.mouseUp (pressAt (button, juce::ModifierKeys()));
}

/** Runs the message loop, timers included, for the given time. */
void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

/** The tracked parameters' normalised values, which a slot's baseline holds. */
std::vector<float> liveValuesOf (ZOLVAPAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* id : ids::tracked)
        values.push_back (processor.getValueTreeState().getParameter (id)->getValue());
    return values;
}

/** Slot states go through the parameters' value text, so values come back within a rounding. */
void expectSameValues (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-5f) << ids::tracked[i];
}

std::vector<float> baselineOf (ZOLVAPAudioProcessor& processor, int slot)
{
    const auto baseline = processor.getSlots().getBaseline (slot);
    return { baseline.begin(), baseline.end() };
}

/** A window on a processor, and the state menu opened from it. The clock is the test's. */
struct Instance
{
    Instance (ZOLVAPAudioProcessor& p, ManualClock& clock) : processor (p)
    {
        clock.install (processor);
        editor = std::make_unique<ZOLVAPAudioProcessorEditor> (processor);
        editor->setClock ([&clock] { return clock.now; });
    }

    template <typename ComponentType = juce::Component>
    ComponentType& get (const juce::String& id) { return control<ComponentType> (*editor, id); }

    VelStateMenu* menu() { return dynamic_cast<VelStateMenu*> (findControl (*editor, "stateMenu")); }

    /** Opens the slot's menu with a right press on its button and clicks one entry. */
    void choose (int slot, const char* buttonId)
    {
        rightClick (get<BarButton> (slot == 0 ? "slotAButton" : "slotBButton"));
        ASSERT_NE (menu(), nullptr);
        control<BarButton> (*menu(), buttonId).triggerClick();
        runPendingMessages();
        editor->handleUpdateNowIfNeeded();
    }

    juce::String nameText() { return get<BarButton> ("presetDisplayButton").getButtonText(); }

    ZOLVAPAudioProcessor& processor;
    std::unique_ptr<ZOLVAPAudioProcessorEditor> editor;
};

struct StateMenuTest : EditorFixture
{
    StateMenuTest() { StateClipboard::getInstance().clear(); }
    ~StateMenuTest() override { StateClipboard::getInstance().clear(); }

    /** The fixture's processor with values of its own in slot A, loaded from "User/Kit One",
        then edited (so slot A is dirty) and, in slot B, the defaults. */
    void fillSlotA()
    {
        processor.getSlots().setPresetRef (0, "User/Kit One");
        setParameter (processor, ids::threshold, -33.0f);
        setParameter (processor, ids::mode, 2.0f);
        processor.getSlots().captureBaseline (0);
        clock.now += 1000;
        setParameter (processor, ids::tail, 250.0f);
        ASSERT_TRUE (processor.getSlots().isDirty (0));
    }

    std::unique_ptr<ZOLVAPAudioProcessor> secondProcessor()
    {
        auto second = std::make_unique<ZOLVAPAudioProcessor>();
        second->setRateAndBufferSizeDetails (48000.0, 512);
        second->prepareToPlay (48000.0, 512);
        return second;
    }
};

//==============================================================================
TEST_F (StateMenuTest, RightPressOpensTheSlotsMenuBelowItsButtonAndNeverSwitches)
{
    const struct { const char* button; const char* copyText; juce::Rectangle<int> bounds; } cases[] {
        { "slotAButton", "Copy A to B", { 593, 37, 160, 128 } },
        { "slotBButton", "Copy B to A", { 627, 37, 160, 128 } },
    };

    Instance instance (processor, clock);

    struct ClickCounter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } counter;

    for (auto* id : { "slotAButton", "slotBButton" })
        instance.get<BarButton> (id).addListener (&counter);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        rightClick (instance.get<BarButton> (c.button));

        ASSERT_TRUE (instance.editor->isStateMenuOpen());
        auto* menu = instance.menu();
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (instance.get ("stateMenuCallout").getBounds(), c.bounds);

        // Four 32 pixel rows that read as one rounded panel; nothing to paste yet.
        const juce::StringArray texts { c.copyText, "Copy state", "Paste state", "Reset to default" };
        for (int i = 0; i < 4; ++i)
        {
            auto& button = menu->getButton (i);
            EXPECT_EQ (button.getButtonText(), texts[i]);
            EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 32 * i, 160, 32));
            EXPECT_EQ (button.isTopLeftRounded() && button.isTopRightRounded(), i == 0) << i;
            EXPECT_EQ (button.isBottomLeftRounded() && button.isBottomRightRounded(), i == 3) << i;
            EXPECT_EQ (button.isEnabled(), i != 2) << i;
        }

        // The press and its release neither clicked nor switched the slot.
        runPendingMessages();
        EXPECT_EQ (counter.clicks, 0);
        EXPECT_TRUE (processor.isStateA());
        EXPECT_TRUE (instance.get<BarButton> ("slotAButton").isSelected());
        EXPECT_FALSE (instance.get<BarButton> ("slotBButton").isSelected());
    }

    for (auto* id : { "slotAButton", "slotBButton" })
        instance.get<BarButton> (id).removeListener (&counter);

    // Opening the second menu closed the first: one menu in the window.
    int menus = 0;
    for (auto* child : instance.editor->getChildren())
        menus += child->getComponentID() == "stateMenuCallout" ? 1 : 0;
    EXPECT_EQ (menus, 1);
}

TEST_F (StateMenuTest, PasteIsOfferedOnlyForAStateThisInstanceCanRead)
{
    Instance instance (processor, clock);
    const auto foreignRoot = binaryOf (juce::XmlElement ("OtherParams"));
    const char garbage[] = "not a state";

    const struct { const char* name; juce::MemoryBlock state; bool enabled; } cases[] {
        { "empty", {}, false },
        { "not binary XML", { garbage, sizeof (garbage) }, false },
        { "another tree", foreignRoot, false },
        { "a slot state", slotBlock ({ { ids::threshold, "-40" } }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StateClipboard::getInstance().set ({ c.state, "User/Other", true, true, std::vector<float> (13, 0.5f) });
        rightClick (instance.get<BarButton> ("slotBButton"));
        ASSERT_NE (instance.menu(), nullptr);
        EXPECT_EQ (instance.menu()->getButton (2).isEnabled(), c.enabled);

        // A paste that cannot succeed changes nothing.
        const auto before = processor.getSlots().getStoredState (1);
        EXPECT_EQ (instance.editor->pasteClipboardToSlot (1), c.enabled);
        if (! c.enabled)
        {
            EXPECT_EQ (processor.getSlots().getStoredState (1), before);
            EXPECT_EQ (processor.getSlots().getPresetRef (1), "Factory/Default");
        }
        instance.editor->closeStateMenu();
    }
}

TEST_F (StateMenuTest, CopyPasteAndResetBetweenTwoInstances)
{
    fillSlotA();
    Instance first (processor, clock);
    auto otherProcessor = secondProcessor();
    Instance second (*otherProcessor, clock);

    // Copy state: the clipboard takes slot A with its bookkeeping; the "A" button flashes.
    first.choose (0, "copyStateButton");
    EXPECT_FALSE (first.editor->isStateMenuOpen());
    EXPECT_TRUE (first.get ("clickFlashOverlay").isVisible());
    EXPECT_EQ (first.get ("clickFlashOverlay").getBounds(), first.get ("slotAButton").getBounds());

    const auto copied = StateClipboard::getInstance().get();
    EXPECT_EQ (copied.presetRef, "User/Kit One");
    EXPECT_TRUE (copied.dirty);
    EXPECT_EQ (copied.baseline, baselineOf (processor, 0));

    // The other instance offers it and pastes it into its inactive slot B.
    rightClick (second.get<BarButton> ("slotBButton"));
    ASSERT_TRUE (second.menu()->getButton (2).isEnabled());
    second.editor->closeStateMenu();
    second.choose (1, "pasteStateButton");

    auto& slots = otherProcessor->getSlots();
    EXPECT_EQ (slots.getPresetRef (1), "User/Kit One");
    EXPECT_EQ (second.editor->getShownPresetRef (1), "User/Kit One");
    EXPECT_TRUE (slots.isDirty (1));
    EXPECT_EQ (baselineOf (*otherProcessor, 1), baselineOf (processor, 0));
    EXPECT_NEAR (valueOf (*otherProcessor, ids::threshold), -24.0f, 1e-3f) << "the live slot A is untouched";

    second.get<BarButton> ("slotBButton").triggerClick();
    runPendingMessages();
    expectSameValues (liveValuesOf (*otherProcessor), liveValuesOf (processor));
    EXPECT_EQ (second.nameText(), "Kit One *");

    // Reset to default on the inactive slot A: the live values stay until A is chosen.
    second.choose (0, "resetStateButton");
    EXPECT_NEAR (valueOf (*otherProcessor, ids::threshold), -33.0f, 1e-3f);
    EXPECT_EQ (slots.getPresetRef (0), "Factory/Default");
    EXPECT_FALSE (slots.isDirty (0));

    second.get<BarButton> ("slotAButton").triggerClick();
    runPendingMessages();
    second.editor->handleUpdateNowIfNeeded();
    EXPECT_NEAR (valueOf (*otherProcessor, ids::threshold), -24.0f, 1e-3f);
    EXPECT_NEAR (valueOf (*otherProcessor, ids::tail), 100.0f, 1e-3f);
    EXPECT_EQ (second.nameText(), "Default");

    // Reset on the active slot changes the live values at once.
    first.choose (0, "resetStateButton");
    EXPECT_NEAR (valueOf (processor, ids::threshold), -24.0f, 1e-3f);
    EXPECT_EQ (first.nameText(), "Default");

    second.editor.reset();
    first.editor.reset();
    runPendingMessages();
}

TEST_F (StateMenuTest, CopyToTheOtherSlotThenSwitchingShowsTheCopiedValuesClean)
{
    // From the menu of A and from the keyboard's copy; switched to by a click on "B" and by
    // the keyboard's toggle.
    using Step = std::function<void (Instance&)>;
    const struct { const char* name; Step copy; Step switchToB; } cases[] {
        { "menu, click", [] (Instance& i) { i.choose (0, "copyToOtherButton"); },
                         [] (Instance& i) { i.get<BarButton> ("slotBButton").triggerClick(); runPendingMessages(); } },
        { "keyboard", [] (Instance& i) { ASSERT_TRUE (i.editor->copyActiveSlotToOther()); },
                      [] (Instance& i) { i.editor->toggleActiveSlot(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.getSlots().switchToA();
        processor.getSlots().setPresetRef (0, "User/Kit One");
        setParameter (processor, ids::threshold, -33.0f);
        setParameter (processor, ids::tail, 250.0f);
        processor.getSlots().captureBaseline (0);
        clock.now += 1000;

        Instance instance (processor, clock);
        const auto values = liveValuesOf (processor);
        c.copy (instance);
        EXPECT_EQ (instance.editor->getShownPresetRef (1), "User/Kit One");

        clock.now += 1000;
        c.switchToB (instance);
        instance.editor->handleUpdateNowIfNeeded();
        EXPECT_FALSE (processor.isStateA());
        expectSameValues (liveValuesOf (processor), values);
        EXPECT_FALSE (processor.getSlots().isDirty (1));
        EXPECT_EQ (instance.nameText(), "Kit One");

        // The copied baseline is B's own: an edit shows the mark.
        clock.now += 1000;
        setParameter (processor, ids::threshold, -20.0f);
        instance.editor->handleUpdateNowIfNeeded();
        EXPECT_EQ (instance.nameText(), "Kit One *");
    }
}

TEST_F (StateMenuTest, CopyingIntoTheActiveSlotChangesTheLiveValuesButNotBypass)
{
    Instance instance (processor, clock);
    processor.getSlots().switchToB();
    setParameter (processor, ids::threshold, -50.0f);
    processor.getSlots().switchToA();
    setParameter (processor, ids::bypass, 1.0f);

    instance.choose (1, "copyToOtherButton");

    EXPECT_TRUE (processor.isStateA());
    EXPECT_NEAR (valueOf (processor, ids::threshold), -50.0f, 1e-3f);
    EXPECT_GT (valueOf (processor, ids::bypass), 0.5f);
    // The red double pulse plays over the slot copied into.
    EXPECT_EQ (instance.get ("clickFlashOverlay").getBounds(), instance.get ("slotAButton").getBounds());
}

TEST_F (StateMenuTest, ClosingLeavesNothingThatTakesTheNextClick)
{
    // Over the "TOMS" button, under the open menu of slot A.
    const juce::Point<int> underTheMenu { 660, 120 };

    using Close = std::function<void (ZOLVAPAudioProcessorEditor&, zolv::EditorCallout&)>;
    const struct { const char* name; Close close; } cases[] {
        { "a command", [] (auto&, zolv::EditorCallout& c) { control<BarButton> (c, "copyStateButton").triggerClick(); runPendingMessages(); } },
        { "a click outside", [] (auto&, zolv::EditorCallout& c) { c.getClickCatcher().mouseDown (pressAt (c, {})); } },
        { "escape", [] (auto&, zolv::EditorCallout& c) { c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "the editor", [] (ZOLVAPAudioProcessorEditor& e, auto&) { e.closeStateMenu(); } },
    };

    auto& editor = open();
    editor.setVisible (true);   // as in its window: hit tests only find visible components
    auto& toms = get ("modeButton3");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.openStateMenu (0, get ("slotAButton"));
        juce::Component::SafePointer<zolv::EditorCallout> callout (&get<zolv::EditorCallout> ("stateMenuCallout"));
        ASSERT_NE (editor.getComponentAt (underTheMenu), &toms);

        c.close (editor, *callout);

        // At once, while the menu may still be fading: no modal state, no catcher.
        EXPECT_FALSE (editor.isStateMenuOpen());
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_FALSE (toms.isCurrentlyBlockedByAnotherModalComponent());
        EXPECT_EQ (editor.getComponentAt (underTheMenu), &toms);
        EXPECT_EQ (editor.getComponentAt (juce::Point<int> (100, 300)), &get ("reductionKnob"));

        // The closed menu is deleted once its fade has run.
        runMessageLoopFor (250);
        EXPECT_EQ (callout, nullptr);
    }
}

TEST_F (StateMenuTest, ClosingTheEditorDuringAFadeCallsNothing)
{
    fillSlotA();
    auto& editor = open();

    // A menu that fades out after its command, and one that is still fading in.
    editor.openStateMenu (0, get ("slotAButton"));
    juce::Component::SafePointer<juce::Component> fadingOut (&get ("stateMenu"));
    get<BarButton> ("copyStateButton").triggerClick();
    runPendingMessages();
    ASSERT_FALSE (editor.isStateMenuOpen());
    ASSERT_NE (fadingOut, nullptr);

    editor.openStateMenu (0, get ("slotAButton"));
    runMessageLoopFor (40);
    juce::Component::SafePointer<juce::Component> fadingIn (&get ("stateMenuCallout"));
    ASSERT_LT (fadingIn->getAlpha(), 1.0f);

    // A command of the open menu kept past the editor's life, and a close request from
    // another thread that arrives after it.
    auto reset = get<BarButton> ("resetStateButton").onClick;
    std::thread ([&editor] { editor.closeStateMenu(); }).join();

    // The editor takes both menus with it.
    window.reset();
    EXPECT_EQ (fadingIn, nullptr);
    EXPECT_EQ (fadingOut, nullptr);

    reset();
    runMessageLoopFor (300);

    EXPECT_NEAR (valueOf (processor, ids::threshold), -33.0f, 1e-3f);
    EXPECT_EQ (processor.getSlots().getPresetRef (0), "User/Kit One");
    EXPECT_EQ (StateClipboard::getInstance().get().presetRef, "User/Kit One");
}
} // namespace

/*
 * Checks the window's keyboard shortcuts in two stages: first the mapping from a key to a command
 * number, which needs no window, then the effect of each key on an open editor. Keys are handed
 * straight to the editor's listener, and its return value tells whether the key was taken or left
 * for the host. The last test puts the editor into states in which keys must be left alone, and
 * ends with a listener that outlives its editor.
 */
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

namespace
{
using namespace zolv::test;
namespace ids = zolv::ids;
using Editor = ZOLVAPAudioProcessorEditor;

/** A key press as the window's key listener receives it. */
bool press (Editor& editor, const juce::KeyPress& key)
{
    // Calling the listener directly makes the result independent of which component has the focus
    // and of whether the window is on screen.
    return editor.getShortcutListener()->keyPressed (key, &editor);
}

juce::KeyPress character (juce::juce_wchar c, juce::ModifierKeys mods = {})
{
    // The character serves as both key code and text character, and no shift is added for
    // capitals, so 'I' tests the letter's case alone.
    return juce::KeyPress ((int) c, mods, c);
}

const juce::KeyPress shiftRight (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress shiftLeft (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0);

// Command 0 means that the key is not a shortcut. The arrows without shift belong to that group,
// as do x and the space bar.
TEST (EditorShortcutKeys, EachKeyHasItsCommand)
{
    const struct { juce::KeyPress key; int command; } cases[] {
        { character ('i'), Editor::kCmdToggleAdvanced }, { character ('I'), Editor::kCmdToggleAdvanced },
        { character ('a'), Editor::kCmdToggleSlot },     { character ('A'), Editor::kCmdToggleSlot },
        { character ('b'), Editor::kCmdToggleBypass },   { character ('c'), Editor::kCmdCopySlot },
        { character ('g'), Editor::kCmdToggleTuning },   { character ('G'), Editor::kCmdToggleTuning },
        { character ('p'), Editor::kCmdPresetBrowser },
        { shiftRight, Editor::kCmdNextPreset },          { shiftLeft, Editor::kCmdPrevPreset },
        { juce::KeyPress (juce::KeyPress::rightKey), 0 }, { juce::KeyPress (juce::KeyPress::leftKey), 0 },
        { character ('x'), 0 },                          { juce::KeyPress (juce::KeyPress::spaceKey), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Editor::InfoKeyListener::commandFor (c.key), c.command) << c.key.getTextDescription();
}

using EditorShortcutsTest = EditorFixture;

TEST_F (EditorShortcutsTest, KeysActOnTheWindow)
{
    auto& editor = open();

    EXPECT_TRUE (press (editor, character ('i')));
    EXPECT_TRUE (get ("advancedPanel").isVisible());
    EXPECT_EQ (get<zolv::BarButton> ("advancedToggleButton").getButtonText(), "-");
    EXPECT_TRUE (get<zolv::EphemeralOverlay> ("clickFlashOverlay").isVisible()) << "the + button flashes";
    EXPECT_TRUE (press (editor, character ('I')));
    EXPECT_FALSE (get ("advancedPanel").isVisible());
    EXPECT_EQ (get<zolv::BarButton> ("advancedToggleButton").getButtonText(), "+");

    // Counts from here on, so one press of B must begin exactly one gesture; the count is read
    // before the second press.
    GestureCounter gestures (param (ids::bypass));
    EXPECT_TRUE (press (editor, character ('b')));
    EXPECT_GT (valueOf (processor, ids::bypass), 0.5f);
    EXPECT_EQ (gestures.begins, 1);
    press (editor, character ('b'));
    EXPECT_LT (valueOf (processor, ids::bypass), 0.5f);

    EXPECT_TRUE (press (editor, character ('a')));
    EXPECT_FALSE (processor.isStateA());
    EXPECT_TRUE (get<zolv::BarButton> ("slotBButton").isSelected());
    // Going back to slot A matters for the copy below, which takes the active slot as its source.
    press (editor, character ('a'));
    EXPECT_TRUE (processor.isStateA());

    setParameter (processor, ids::threshold, -37.0f);
    EXPECT_TRUE (press (editor, character ('c')));
    // The parameters show the active slot only, so the copy can be seen only after switching to B.
    // The switch back to A restores the starting point for the keys that follow.
    processor.getSlots().switchToB();
    EXPECT_NEAR (valueOf (processor, ids::threshold), -37.0f, 1e-3f) << "C copied the active slot to the other";
    processor.getSlots().switchToA();

    EXPECT_TRUE (press (editor, character ('g')));
    EXPECT_TRUE (get ("tuningPanel").isVisible());
    press (editor, character ('g'));
    EXPECT_FALSE (get ("tuningPanel").isVisible());

    EXPECT_TRUE (press (editor, shiftRight));
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Kick Natural Decay");
    EXPECT_TRUE (press (editor, shiftLeft));
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Default");
    EXPECT_FALSE (press (editor, juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Default");

    // This key comes last because an open browser stops the other shortcuts.
    EXPECT_TRUE (press (editor, character ('p')));
    EXPECT_TRUE (editor.isPresetBrowserOpen());
}

TEST_F (EditorShortcutsTest, NoKeyActsWhileSomethingElseHasIt)
{
    auto& editor = open();
    // Puts the editor into a state, presses B, undoes the state and reports whether the key was
    // taken or bypass came on. Checking both catches a key that acts but is reported as not taken.
    // Bypass has to be off beforehand, so a case that turns it on makes the later ones fail as
    // well.
    const auto bypassAfter = [&] (auto&& setUp, auto&& tearDown)
    {
        setUp();
        const bool taken = press (editor, character ('b'));
        tearDown();
        return taken || valueOf (processor, ids::bypass) > 0.5f;
    };

    // Shortcuts off: every key goes to the host, including the one that would turn them on.
    EXPECT_FALSE (bypassAfter ([&] { processor.getSlots().setUiShortcutsEnabled (false); },
                               [&] { processor.getSlots().setUiShortcutsEnabled (true); }));

    // A dialog open.
    juce::Component dialog;
    // A bare component is enough here: being registered as a dialog host is what blocks the keys,
    // not any content.
    EXPECT_FALSE (bypassAfter ([&] { editor.registerDialogHost (dialog); },
                               [&] { editor.unregisterDialogHost (dialog); editor.removeChildComponent (&dialog); }));

    // The preset browser open.
    EXPECT_FALSE (bypassAfter ([&] { editor.openPresetBrowser(); }, [&] { editor.closePresetBrowser(); runPendingMessages(); }));

    // A text field with the keyboard focus: the letter is typed, not taken.
    EXPECT_FALSE (bypassAfter ([&] { editor.openStateMenu (0, get ("slotAButton")); },
                               [&] { editor.closeStateMenu(); runPendingMessages(); }));

    juce::TextEditor field;
    editor.addAndMakeVisible (field);
    editor.setVisible (true);
    field.setWantsKeyboardFocus (true);
    field.grabKeyboardFocus();
    // The focus is granted only when the window system gives the editor a real, showing window.
    // Where it does not, this check is passed over instead of failing.
    if (juce::Component::getCurrentlyFocusedComponent() == &field)
    {
        EXPECT_FALSE (press (editor, character ('g')));
    }
    // The field lives on the stack, so it is taken out of the editor before the editor is
    // destroyed below.
    editor.removeChildComponent (&field);

    // The editor gone: the listener takes nothing.
    Editor::InfoKeyListener orphan (editor);
    window.reset();
    EXPECT_FALSE (orphan.keyPressed (character ('b'), nullptr));
}
} // namespace

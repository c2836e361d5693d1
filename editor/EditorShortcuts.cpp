/*
 * Turns key presses into command numbers and carries them out on the editor. The listener first
 * asks areShortcutsAccepted, then maps the key with commandFor and calls handleCommandMessage
 * directly, so the command has run before keyPressed returns. A refused or unknown key returns
 * false and stays available to others. Most commands lead to the same methods that the window's
 * buttons and menus use.
 */
#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "engine/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"

// The window's keyboard shortcuts.

namespace
{
bool isInsideTextEditor (const juce::Component* component)
{
    // The walk starts at the component itself and goes up, because the focused component may be a
    // child of the text editor. A null component, when nothing has focus, skips the loop and gives
    // false.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const juce::TextEditor*> (c) != nullptr)
            return true;

    return false;
}
} // namespace

// The editor is held through a weak pointer, so a key that arrives after its deletion is passed
// on.
ZOLVAPAudioProcessorEditor::InfoKeyListener::InfoKeyListener (ZOLVAPAudioProcessorEditor& e)
    : editor (&e)
{
}

bool ZOLVAPAudioProcessorEditor::InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* target = editor.getComponent();

    if (target == nullptr || ! target->areShortcutsAccepted())
        return false;

    const auto command = commandFor (key);
    // 0 is reserved for "no command", so no kCmd value may be 0.
    if (command == 0)
        return false;

    target->handleCommandMessage (command);
    return true;
}

int ZOLVAPAudioProcessorEditor::InfoKeyListener::commandFor (const juce::KeyPress& key)
{
    // Lower-casing makes "g" and "G" the same command, so caps lock and shift do not matter for
    // letters.
    switch (juce::CharacterFunctions::toLowerCase (key.getTextCharacter()))
    {
        case 'i': return kCmdToggleAdvanced;
        case 'a': return kCmdToggleSlot;
        case 'b': return kCmdToggleBypass;
        case 'c': return kCmdCopySlot;
        case 'g': return kCmdToggleTuning;
        case 'p': return kCmdPresetBrowser;
        default: break;
    }

    // The arrows need shift; a plain arrow falls through to 0 and is left to other listeners.
    if (key.getModifiers().isShiftDown())
    {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
            return kCmdNextPreset;
        if (key.getKeyCode() == juce::KeyPress::leftKey)
            return kCmdPrevPreset;
    }

    return 0;
}

juce::KeyListener* ZOLVAPAudioProcessorEditor::getShortcutListener() const noexcept
{
    return keyListener.get();
}

bool ZOLVAPAudioProcessorEditor::areShortcutsAccepted() const
{
    // Typing in a value field or a dialog is never taken, nothing acts behind an open
    // dialog or popup, and with shortcuts off the host gets every key.
    if (isClosing || ! processor.getSlots().getUiShortcutsEnabled())
        return false;

    if (getOpenDialogCount() > 0 || isPresetBrowserOpen() || isStateMenuOpen())
        return false;

    return ! isInsideTextEditor (juce::Component::getCurrentlyFocusedComponent());
}

void ZOLVAPAudioProcessorEditor::handleCommandMessage (int command)
{
    switch (command)
    {
        case kCmdToggleAdvanced:
        {
            // A real click, so the router flashes the button; then the same state again,
            // so a repeated command changes nothing more.
            advancedToggleButton.setToggleState (! advancedToggleButton.getToggleState(), juce::sendNotificationSync);
            // The synchronous notification has already run the button's listeners, so the state is
            // read back here, and the panel is set only if they left it different from the button.
            const bool open = advancedToggleButton.getToggleState();
            updateAdvancedToggleText();
            if (open != advancedPanel.isVisible())
                setAdvancedPanelOpen (open);
            break;
        }
        case kCmdToggleSlot:
            toggleActiveSlot();
            break;
        case kCmdToggleBypass:
            if (auto* bypass = parameter (zolv::ids::bypass))
            {
                // A value of exactly 0.5 counts as on: 0.5 and 1.0 both turn to 0.0, while 0.2
                // turns to 1.0.
                const auto value = bypass->getValue() >= 0.5f ? 0.0f : 1.0f;
                // The begin and end calls must stay paired around the change, so that the host
                // treats it as one complete user edit.
                bypass->beginChangeGesture();
                bypass->setValue (value);
                bypass->setValueNotifyingHost (value);
                bypass->endChangeGesture();
            }
            break;
        case kCmdCopySlot:
            copyActiveSlotToOther();
            flashSlotButton (-1);
            break;
        case kCmdToggleTuning:
            toggleTuningPanel();
            break;
        case kCmdPresetBrowser:
            // Reached by key, this can only open the browser: areShortcutsAccepted refuses keys
            // while it is open.
            togglePresetBrowser (false);
            break;
        case kCmdNextPreset:
            // Goes through the button's click handler, so keyboard and mouse stepping stay the
            // same.
            buttonClicked (&nextPresetButton);
            break;
        case kCmdPrevPreset:
            buttonClicked (&prevPresetButton);
            break;
        default:
            // Commands not listed here belong to the base class and must still reach it.
            juce::AudioProcessorEditor::handleCommandMessage (command);
            break;
    }
}

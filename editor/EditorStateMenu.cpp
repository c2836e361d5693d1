/*
 * Copies, pastes, resets and switches the two state slots, from the menu on each slot button or
 * from the keyboard. A menu choice goes through runStateMenuCommand to a method that changes the
 * processor's slot first and then the window's copy of it, and that returns false if the slot or
 * clipboard refuses. The button flashes only after success. Slot numbers are 0 for "A" and 1 for
 * "B". showSlotReference has to run before refreshSlotCopy, which fills in a reference only where
 * none is shown.
 */
#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "editor/popups/VelStateMenu.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "state/StateClipboard.h"

// The state menu of the header's "A" and "B" buttons, its four commands, and the
// keyboard's slot commands.

namespace
{
// Clamps first, so the result is 0 or 1 for any input: 0 gives 1, and 1 gives 0.
int otherSlot (int slot) noexcept
{
    return zolv::clampSlot (slot) == 0 ? 1 : 0;
}
} // namespace

void ZOLVAPAudioProcessorEditor::connectStateMenu()
{
    // A right press opens the menu and never clicks (the button swallows its release).
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { openStateMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { openStateMenu (1, slotBButton); };
}

zolv::BarButton& ZOLVAPAudioProcessorEditor::slotButton (int slot) noexcept
{
    return zolv::clampSlot (slot) == 0 ? slotAButton : slotBButton;
}

void ZOLVAPAudioProcessorEditor::openStateMenu (int slot, juce::Component& anchorButton)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isClosing)
        return;

    // Clamped before the callbacks capture it, so text, commands and flashes all refer to the same
    // slot.
    slot = zolv::clampSlot (slot);
    // Both popups are closed first, so the menu does not open on top of the browser or an earlier
    // menu.
    closeStateMenu();
    closePresetBrowser();

    // Paste is offered for what the clipboard holds now, judged by this instance's own
    // parameter tree: another instance may have copied it.
    const bool pasteEnabled = processor.getSlots().isValidSlotState (zolv::StateClipboard::getInstance().getState());

    // The menu reaches the editor only through a weak reference.
    juce::Component::SafePointer<ZOLVAPAudioProcessorEditor> safeThis (this);
    // Builds one callback per command, each with its own copy of the command and slot. The slot is
    // that of the button pressed, which need not be the active one: a right press on "B" while "A"
    // plays acts on "B".
    const auto command = [safeThis, slot] (StateMenuCommand which) -> zolv::VelStateMenu::Action
    {
        return [safeThis, slot, which]
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && ! editor->isClosing)
                editor->runStateMenuCommand (which, slot);
        };
    };

    auto menu = std::make_unique<zolv::VelStateMenu> (zolv::VelStateMenu::copyToOtherText (slot), pasteEnabled,
                                                      command (StateMenuCommand::copyToOther),
                                                      command (StateMenuCommand::copyState),
                                                      command (StateMenuCommand::pasteState),
                                                      command (StateMenuCommand::reset),
                                                      [safeThis]
                                                      {
                                                          // No isClosing test here, unlike in the commands:
                                                          // closeStateMenu handles a closing editor itself by
                                                          // removing the menu at once.
                                                          if (auto* editor = safeThis.getComponent())
                                                              editor->closeStateMenu();
                                                      });
    menu->setComponentID ("stateMenu");

    // Ownership of the menu passes to stateMenu, while the look-and-feel is lent as a raw pointer
    // and stays with the editor.
    stateMenu.open (*this, zolv::StateMenuPopup::anchorFor (anchorButton), std::move (menu), calloutLookAndFeel.get());
}

void ZOLVAPAudioProcessorEditor::closeStateMenu()
{
    // Components may be touched only on the message thread, so a call from another thread posts
    // itself there and returns while the menu may still be open. The weak pointer covers an editor
    // deleted before the posted call runs.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<ZOLVAPAudioProcessorEditor> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                editor->closeStateMenu();
        });
        return;
    }

    // A closing editor takes its menu with it at once: no fade outlives it.
    if (isClosing)
        stateMenu.closeNow();
    else
        stateMenu.close();
}

void ZOLVAPAudioProcessorEditor::runStateMenuCommand (StateMenuCommand which, int slot)
{
    switch (which)
    {
        case StateMenuCommand::copyToOther:
            // The flash marks the slot that received the state, so here it is the other button;
            // the remaining commands flash the menu's own slot.
            if (copySlotInto (slot, otherSlot (slot)))
                flashSlotButton (otherSlot (slot));
            break;

        case StateMenuCommand::copyState:
            if (copySlotToClipboard (slot))
                flashButton (slotButton (slot), copyStateFlashStrength);
            break;

        case StateMenuCommand::pasteState:
            if (pasteClipboardToSlot (slot))
                flashButton (slotButton (slot), pasteStateFlashStrength);
            break;

        case StateMenuCommand::reset:
            if (resetSlot (slot))
                flashButton (slotButton (slot), resetSlotFlashStrength);
            break;
    }
}

//==============================================================================
void ZOLVAPAudioProcessorEditor::toggleActiveSlot()
{
    // Must come before the switch, so the parameter changes that follow from it are not tracked as
    // edits.
    suppressSlotTracking();
    auto& slots = processor.getSlots();

    if (slots.isStateA())
        slots.switchToB();
    else
        slots.switchToA();

    // The selection is read back from the processor after the switch, so the buttons show the slot
    // that is really active.
    slotAButton.setSelected (slots.isStateA());
    slotBButton.setSelected (! slots.isStateA());
    ensureSlotBaseline (slots.getActiveSlot());
    updatePresetNameButton();
}

bool ZOLVAPAudioProcessorEditor::copyActiveSlotToOther()
{
    const auto active = processor.getSlots().getActiveSlot();
    return copySlotInto (active, otherSlot (active));
}

bool ZOLVAPAudioProcessorEditor::copySlotInto (int from, int to)
{
    // A refused copy returns before the window's reference, baseline and dirty state are touched.
    if (! processor.getSlots().copySlot (from, to))
        return false;

    // The target usually already shows a reference, and refreshSlotCopy would leave that old one
    // in place; this call overwrites it.
    showSlotReference (to);
    refreshSlotCopy (to);
    return true;
}

bool ZOLVAPAudioProcessorEditor::copySlotToClipboard (int slot)
{
    slot = zolv::clampSlot (slot);
    auto& slots = processor.getSlots();

    // An inactive slot that was never filled has nothing to copy.
    auto block = slots.readSlotState (slot);
    // The test comes before the clipboard is set, so a failed copy keeps what was copied earlier.
    if (! slots.isValidSlotState (block))
        return false;

    const auto baseline = slots.getBaseline (slot);
    // The reference, dirty flag and baseline travel with the values, so a paste restores the
    // slot's name and its edited mark as well. The block is moved and must not be used after this.
    zolv::StateClipboard::getInstance().set ({ std::move (block), slots.getPresetRef (slot).trim(), slots.isDirty (slot),
                                               slots.hasBaseline (slot), { baseline.begin(), baseline.end() } });
    return true;
}

bool ZOLVAPAudioProcessorEditor::pasteClipboardToSlot (int slot)
{
    slot = zolv::clampSlot (slot);
    auto& slots = processor.getSlots();
    const auto copied = zolv::StateClipboard::getInstance().get();

    // The state is tested again because the clipboard may have changed while the menu was open.
    // The test stands first, so an invalid state is never passed to writeSlot, and a failed write
    // leaves the slot's bookkeeping as it was.
    if (! slots.isValidSlotState (copied.state) || ! slots.writeSlot (slot, copied.state))
        return false;

    // Follows the write, so the copied dirty flag and baseline describe values already in the
    // slot. An empty copied reference becomes the default one.
    slots.setSlotInfo (slot, copied.presetRef.isNotEmpty() ? copied.presetRef : juce::String (zolv::defaultPresetRef),
                       copied.dirty, copied.hasBaseline, copied.baseline);
    showSlotReference (slot);
    refreshSlotCopy (slot);
    return true;
}

bool ZOLVAPAudioProcessorEditor::resetSlot (int slot)
{
    slot = zolv::clampSlot (slot);
    auto& slots = processor.getSlots();

    if (! slots.resetSlotToDefaults (slot))
        return false;

    // The reference is set in the window's copy and in the processor, so both name the default
    // preset before refreshSlotCopy reads the rest.
    shownPresetRefs[(size_t) slot] = zolv::defaultPresetRef;
    slots.setPresetRef (slot, zolv::defaultPresetRef);
    refreshSlotCopy (slot);
    return true;
}

void ZOLVAPAudioProcessorEditor::showSlotReference (int slot)
{
    // The processor's change message brings the same reference later; taking it now
    // keeps the preset name from showing the slot's old name until then.
    const auto reference = processor.getSlots().getPresetRef (slot).trim();
    // Overwrites whatever was shown, and an empty reference becomes the default, so the name
    // button has a preset to show.
    shownPresetRefs[(size_t) zolv::clampSlot (slot)] = reference.isNotEmpty() ? reference : juce::String (zolv::defaultPresetRef);
}

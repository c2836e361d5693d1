#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "presets/PresetStore.h"
#include "processor/ZOLVAPAudioProcessor.h"

// The A/B slot buttons and the editor's copy of each slot's bookkeeping.

void ZOLVAPAudioProcessorEditor::suppressSlotTracking()
{
    // The window is never longer than 60 ms, so a later end always lies at or after
    // the one running: storing it never shortens the suppression.
    slotTrackingSuppressUntil = now() + slotTrackingSuppressMs;
}

bool ZOLVAPAudioProcessorEditor::isSlotTrackingSuppressed() const noexcept
{
    // Unsigned difference: survives the millisecond counter's wrap, and an end more
    // than 60 ms ahead can only be a stale one from before a wrap.
    const juce::uint32 remaining = slotTrackingSuppressUntil.load() - now();
    return remaining != 0 && remaining <= slotTrackingSuppressMs;
}

void ZOLVAPAudioProcessorEditor::switchSlotFromButton (int slot)
{
    suppressSlotTracking();
    auto& slots = processor.getSlots();

    if (slot == 0 && ! slots.isStateA())
        slots.switchToA();
    else if (slot != 0 && slots.isStateA())
        slots.switchToB();

    slotAButton.setSelected (slot == 0);
    slotBButton.setSelected (slot != 0);
    ensureSlotBaseline (slots.getActiveSlot());
    updatePresetNameButton();
}

void ZOLVAPAudioProcessorEditor::ensureSlotBaseline (int slot)
{
    slot = zolv::clampSlot (slot);
    const auto index = (size_t) slot;

    if (! shownHasBaseline[index].load())
    {
        if (shownPresetRefs[index].trim().isEmpty())
            shownPresetRefs[index] = zolv::defaultPresetRef;

        auto& slots = processor.getSlots();

        if (! slots.hasBaseline (slot))
            slots.captureBaseline (slot);

        shownBaselines[index] = slots.getBaseline (slot);
        shownDirty[index] = slots.isDirty (slot);
        shownHasBaseline[index] = slots.hasBaseline (slot);
    }

    updatePresetNameButton();
}

void ZOLVAPAudioProcessorEditor::refreshSlotCopy (int slot)
{
    slot = zolv::clampSlot (slot);
    const auto index = (size_t) slot;
    const auto& slots = processor.getSlots();

    shownBaselines[index] = slots.getBaseline (slot);
    shownDirty[index] = slots.isDirty (slot);
    shownHasBaseline[index] = slots.hasBaseline (slot);

    if (shownPresetRefs[index].trim().isEmpty())
    {
        const auto reference = slots.getPresetRef (slot).trim();
        shownPresetRefs[index] = reference.isNotEmpty() ? reference : juce::String (zolv::defaultPresetRef);
    }

    pendingSlotRefresh = true;
    triggerAsyncUpdate();
    repaint();
}

void ZOLVAPAudioProcessorEditor::updatePresetNameButton()
{
    if (isClosing)
        return;

    const auto slot = (size_t) processor.getSlots().getActiveSlot();
    presetDisplayButton.setButtonText (presetButtonText (shownPresetRefs[slot], shownDirty[slot].load()));
}

juce::String ZOLVAPAudioProcessorEditor::presetButtonText (const juce::String& reference, bool dirty)
{
    auto trimmed = reference.trim();

    if (trimmed.isEmpty())
        trimmed = zolv::defaultPresetRef;

    return zolv::PresetStore::displayNameOf (trimmed) + (dirty ? " *" : "");
}

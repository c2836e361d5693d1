/*
 * Loads a preset into the active slot and keeps the window's copy of that slot's reference,
 * baseline and dirty state in line with the processor. Stepping picks a neighbour from presetList
 * and goes through the same loadPreset as the browser and the save and delete prompts. The order
 * inside loadPreset matters: values first, then bypass, then the reference, then the baseline.
 */
#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "presets/PresetStore.h"
#include "engine/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"

// Loading and stepping through presets from the window.

juce::String ZOLVAPAudioProcessorEditor::getActivePresetRef() const
{
    return shownPresetRefs[(size_t) processor.getSlots().getActiveSlot()].trim();
}

bool ZOLVAPAudioProcessorEditor::loadPreset (const juce::String& requested)
{
    auto reference = requested.trim();
    if (reference.isEmpty())
        reference = zolv::PresetStore::defaultReference;

    closePresetBrowser();

    auto& store = processor.getPresetStore();
    auto* bypass = parameter (zolv::ids::bypass);
    // Bypass is remembered because a preset must not switch it. If it was on (1.0) and the file
    // sets 0.0, the test after the load compares false with true and sets 1.0 again.
    const bool wasBypassed = bypass != nullptr && bypass->getValue() > 0.5f;
    const auto slot = processor.getSlots().getActiveSlot();

    auto file = store.resolvePreset (reference);

    // A missing preset is replaced by the default one, and reference changes with it so that the
    // name shown matches the file loaded. If the default file is missing too, the requested
    // reference is kept, no values change and the result is false.
    if (! file.existsAsFile() && ! reference.equalsIgnoreCase (zolv::PresetStore::defaultReference))
    {
        const auto fallback = store.resolvePreset (zolv::PresetStore::defaultReference);

        if (fallback.existsAsFile())
        {
            reference = zolv::PresetStore::defaultReference;
            file = fallback;
        }
    }

    if (file.existsAsFile())
    {
        // Starts before the file is applied, so the parameter changes it causes fall inside the
        // suppressed time.
        suppressSlotTracking();

        // A damaged file changes nothing: not the values, the reference or the baseline.
        if (! store.loadPresetFile (file))
        {
            showPresetLoadFailure (zolv::PresetStore::displayNameOf (reference));
            return false;
        }

        if (bypass != nullptr && (bypass->getValue() > 0.5f) != wasBypassed)
            bypass->setValueNotifyingHost (wasBypassed ? 1.0f : 0.0f);
    }

    shownPresetRefs[(size_t) slot] = reference;
    processor.getSlots().setPresetRef (slot, reference);

    if (file.existsAsFile())
    {
        playPresetLoadedFlash();

        // The baseline is taken after the values and bypass are final; taken earlier, it would
        // record a state the slot does not have. The window's copies below are then read from it.
        processor.getSlots().captureBaseline (slot);
        shownBaselines[(size_t) slot] = processor.getSlots().getBaseline (slot);
        shownDirty[(size_t) slot] = processor.getSlots().isDirty (slot);
        shownHasBaseline[(size_t) slot] = processor.getSlots().hasBaseline (slot);
        pendingSlotRefresh = true;
        triggerAsyncUpdate();
    }

    updatePresetNameButton();
    return file.existsAsFile();
}

void ZOLVAPAudioProcessorEditor::stepPreset (int direction)
{
    presetList.ensureLoaded (processor.getPresetStore());

    if (presetList.isEmpty())
        return;

    auto current = getActivePresetRef();
    // With no active reference, stepping starts from the first entry.
    if (current.isEmpty())
        current = presetList.getEntries().front().reference;

    loadPreset (presetList.step (current, direction));
}

void ZOLVAPAudioProcessorEditor::playPresetLoadedFlash()
{
    presetFlashOverlay.setBounds (presetDisplayButton.getBounds());
    presetFlashOverlay.toFront (false);
    presetFlashOverlay.startPulse (50, 300, 0.4f, 1);
    // The flash overlay was just brought to the front, so an open dialog has to be raised above it
    // again.
    bringDialogToFront();

    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
        button->releaseHighlight();
}

void ZOLVAPAudioProcessorEditor::showPresetLoadFailure (const juce::String& name)
{
    showMessage ("Load Failed", "The preset \"" + name + "\" could not be read. The file may be damaged or not a preset.");
}

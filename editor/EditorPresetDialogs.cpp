/*
 * Asks for a preset name or a confirmation, then writes or deletes the preset file and loads what
 * should be active afterwards. Saving runs from openSaveDialog through an optional overwrite
 * prompt to savePreset, which ends in loadPreset. Deleting runs from deleteCurrentPreset through
 * one prompt and ends by loading the default preset. The prompts answer through callbacks, so each
 * callback holds a weak editor pointer and tests it and isClosing before touching anything.
 * presetList is refreshed after the files change and before the next load.
 */
#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "editor/popups/VelDialog.h"
#include "presets/PresetStore.h"
#include "processor/ZOLVAPAudioProcessor.h"

// Saving and deleting presets from the window, with their prompts and messages.

namespace
{
const juce::String invalidNameMessage = "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces.";

/** The title and message shown for a failed save, by the store's result code. */
std::pair<juce::String, juce::String> saveFailureText (zolv::PresetError code)
{
    switch (code)
    {
        case zolv::PresetError::invalidName:      return { "Invalid Name", invalidNameMessage };
        case zolv::PresetError::folderError:      return { "Preset Folder Error", "The preset folder could not be created." };
        case zolv::PresetError::noWriteAccess:    return { "No Write Access", "This preset location is not writable. Check folder permissions." };
        case zolv::PresetError::tempFileError:         return { "Temporary File Error", "A temporary preset file could not be created." };
        case zolv::PresetError::writeError:            return { "Write Error", "The preset data could not be written to disk." };
        case zolv::PresetError::commitError:           return { "Commit Error", "The preset file could not replace the target file." };
        case zolv::PresetError::serialiseError:       return { "Save Failed", "The preset could not be saved." };
        // Shares the default's empty message: savePreset asks for a text after a failure, so ok is
        // not expected here, and a code without its own case still gets a title.
        case zolv::PresetError::ok:
        default:                                  return { "Save Failed", {} };
    }
}
} // namespace

void ZOLVAPAudioProcessorEditor::showMessage (const juce::String& title, const juce::String& message)
{
    VelDialog::showConfirmDialog (this, title, message, "OK", {}, [] (int) {});
}

void ZOLVAPAudioProcessorEditor::openSaveDialog()
{
    presetList.ensureLoaded (processor.getPresetStore());

    juce::String defaultText = "My Preset";
    const auto active = getActivePresetRef();

    // The name of the active preset is offered for editing; with no reference, with the default
    // preset, or with a name that trims to nothing, "My Preset" stays.
    if (active.isNotEmpty() && active != zolv::PresetStore::defaultReference)
        if (const auto name = zolv::PresetStore::displayNameOf (active).trim(); name.isNotEmpty())
            defaultText = name;

    juce::Component::SafePointer<ZOLVAPAudioProcessorEditor> safeThis (this);

    VelDialog::showPresetNameDialog (this, "Save Preset", "Enter a name for the new preset", defaultText,
                                     [safeThis] (int result, const juce::String& text)
    {
        auto* editor = safeThis.getComponent();
        if (editor == nullptr || editor->isClosing)
            return;

        // Any result other than 1 counts as cancelled and writes nothing.
        if (result != 1)
        {
            editor->repaint();
            return;
        }

        // The name is sanitised before the file test, so the existence check, the overwrite
        // question and the save all use the same text. Input that sanitises to nothing is refused
        // below.
        const auto name = zolv::PresetStore::sanitisePresetName (text);

        if (name.isEmpty())
        {
            editor->showMessage ("Invalid Name", invalidNameMessage);
            return;
        }

        const auto target = editor->processor.getPresetStore().getUserFolder().getChildFile (name + zolv::PresetStore::presetExtension);

        if (target.existsAsFile())
        {
            // The second prompt answers later still, so its callback takes its own weak pointer
            // and a copy of the name; the outer callback's locals are gone by then.
            VelDialog::showConfirmDialog (editor, "Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?",
                                          "Overwrite", "Cancel", [safeThis, name] (int confirmed)
            {
                if (auto* e = safeThis.getComponent(); e != nullptr && ! e->isClosing)
                {
                    if (confirmed == 1)
                        e->savePreset (name);
                    else
                        e->repaint();
                }
            });
            return;
        }

        editor->savePreset (name);
    });
}

void ZOLVAPAudioProcessorEditor::savePreset (const juce::String& name)
{
    juce::String reference;
    // The store reports the new preset's reference through the second argument; the code below
    // builds "User/" plus the name if it stays empty.
    const auto result = processor.getPresetStore().saveUserPreset (name, reference);

    if (result.failed())
    {
        const auto [title, message] = saveFailureText (result.code);
        showMessage (title, message);
        return;
    }

    // Without this refresh a newly created preset would not be in the list that indexOf searches.
    presetList.refresh (processor.getPresetStore());

    if (reference.isEmpty())
        reference = "User/" + zolv::PresetStore::sanitisePresetName (name);

    const auto index = presetList.indexOf (reference);
    // Loading the saved file makes it the active slot's preset and takes a new baseline. If the
    // list lacks the reference, index is negative and the bare name goes to loadPreset, which
    // falls back to the default preset when it cannot find a file for it.
    loadPreset (index >= 0 ? presetList.getEntries()[(size_t) index].reference : name);
}

void ZOLVAPAudioProcessorEditor::deleteCurrentPreset()
{
    presetList.ensureLoaded (processor.getPresetStore());
    const auto reference = getActivePresetRef();

    if (reference.isEmpty())
    {
        showMessage ("Delete Preset", "No preset selected. Select a preset to delete.");
        return;
    }

    // A "Factory/" reference that is not in the list passes this test and reaches the prompt; the
    // folder test in the callback still keeps files in the factory folder from being deleted.
    if (presetList.indexOf (reference) >= 0 && reference.startsWith ("Factory/"))
    {
        showMessage ("Delete Preset", "Factory presets cannot be deleted.");
        return;
    }

    const auto name = zolv::PresetStore::displayNameOf (reference);
    juce::Component::SafePointer<ZOLVAPAudioProcessorEditor> safeThis (this);

    // The confirmation acts on the preset it names, whatever happens while it is open.
    VelDialog::showConfirmDialog (this, "Delete Preset",
                                  "Are you sure you want to permanently delete\n\"" + name + "\"?",
                                  "Delete", "Cancel", [safeThis, reference] (int confirmed)
    {
        auto* editor = safeThis.getComponent();
        if (editor == nullptr || editor->isClosing)
            return;

        if (confirmed == 1)
        {
            auto& store = editor->processor.getPresetStore();
            // The path is looked up when the answer arrives, not when the prompt opens, so a file
            // removed in between just fails existsAsFile.
            const auto file = store.resolvePreset (reference);

            // The file must lie below the user folder or the preset root. The factory folder is
            // excluded separately, so its files stay protected even if that folder lies below the
            // preset root.
            if (file.existsAsFile() && ! file.isAChildOf (store.getFactoryFolder())
                && (file.isAChildOf (store.getUserFolder()) || file.isAChildOf (store.getPresetRoot())))
                file.deleteFile();

            // The list is read again first, so stepping and the browser work from the folder's
            // present content, and the default preset then replaces the reference that was active.
            editor->presetList.refresh (store);
            editor->loadPreset (zolv::PresetStore::defaultReference);
        }

        editor->repaint();
    });
}

// The embedded dialogs, each open over the whole plug-in window.

#include "tools/gallery/Gallery.h"

#include "editor/ZOLVAPAudioProcessorEditor.h"
#include "editor/popups/VelDialog.h"
#include "processor/ZOLVAPAudioProcessor.h"

#include <functional>

namespace zolv::gallery
{
namespace
{
/** A fresh editor with the dialog that `show` opens on it. The dialog is still
    open when the editor closes, which deletes it. (Nothing has the keyboard focus
    headless, so the name field is drawn without its focus outline and caret.) */
juce::Image editorWithDialog (const std::function<void (ZOLVAPAudioProcessorEditor&)>& show)
{
    ZOLVAPAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ZOLVAPAudioProcessorEditor editor (processor);
    show (editor);
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
} // namespace

juce::Image renderDialogMessageBox()
{
    return editorWithDialog ([] (auto& editor)
    {
        VelDialog::showConfirmDialog (&editor, "Preset Saved", "\"My Preset\" was saved to your presets.", "", "", nullptr);
    });
}

juce::Image renderDialogOverwrite()
{
    return editorWithDialog ([] (auto& editor)
    {
        VelDialog::showConfirmDialog (&editor, "Overwrite Preset", "\"My Preset\" already exists. Overwrite it?",
                                      "Overwrite", "Cancel", nullptr);
    });
}

juce::Image renderDialogPresetName()
{
    return editorWithDialog ([] (auto& editor)
    {
        VelDialog::showPresetNameDialog (&editor, "Save Preset", "Enter a name for the new preset", "My Preset", nullptr);
    });
}
} // namespace zolv::gallery

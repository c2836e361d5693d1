#include "editor/popups/VelDialogTextEditor.h"

namespace VelDialog
{
bool VelDialogTextEditor::keyPressed (const juce::KeyPress& key)
{
    // The framework's field swallows Escape; here it belongs to the dialog.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    return juce::TextEditor::keyPressed (key);
}

void VelDialogTextEditor::returnPressed()
{
    if (onConfirm != nullptr)
        onConfirm();
    else
        juce::TextEditor::returnPressed();
}

} // namespace VelDialog

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VelDialog
{
/** The text field of the dialogs.

    Return runs `onConfirm` when it is set (otherwise the framework's own Return
    handling runs). Escape is not taken by the field: it travels up to the dialog
    host, which cancels the dialog. Every other key is the framework's. */
class VelDialogTextEditor : public juce::TextEditor
{
public:
    VelDialogTextEditor() = default;

    std::function<void()> onConfirm;

    bool keyPressed (const juce::KeyPress&) override;

protected:
    void returnPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelDialogTextEditor)
};

} // namespace VelDialog

#pragma once

#include "editor/popups/DialogParts.h"
#include "editor/popups/VelDialogTextEditor.h"
#include "editor/popups/VelModalContent.h"

#include <functional>

namespace VelDialog
{
/** A question with a text field: brand, title, message, the field (starting with
    the default text) and the buttons "CONFIRM" and "CANCEL". 640 x 384.

    Single-line: Return in the field runs `onSubmit`, and a Return that reaches
    the dialog host confirms. Multi-line (word-wrapped): Return starts a new line
    and only Ctrl+Return confirms, through the host. */
class TextInputContent : public VelModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& message,
                      const juce::String& defaultText, bool singleLine);

    /** Set by the dialog's wiring: submits the typed text (result 1). */
    std::function<void()> onSubmit;

    void resized() override;
    bool acceptsReturnKey() const override          { return singleLine; }

    bool isSingleLine() const noexcept              { return singleLine; }
    VelDialogTextEditor& getTextField() noexcept    { return textField; }
    juce::Label& getTitleLabel() noexcept           { return parts.titleLabel; }
    juce::Label& getMessageLabel() noexcept         { return parts.messageLabel; }
    zolv::BarButton& getConfirmButton() noexcept    { return parts.confirmButton; }
    zolv::BarButton& getCancelButton() noexcept     { return parts.cancelButton; }

    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 384;

protected:
    /** The header row at the top, c = min (height, 48) pixels tall with its margins. */
    void layOutHeader();

    DialogParts parts;
    VelDialogTextEditor textField;

private:
    const bool singleLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};

} // namespace VelDialog

#pragma once

#include "editor/popups/DialogParts.h"
#include "editor/popups/VelModalContent.h"

namespace VelDialog
{
/** A message or a yes/no question: brand, title, message, and a confirm and a
    cancel button. The button texts are shown in upper case; an empty confirm
    text reads "OK", and an empty cancel text hides the cancel button (a message
    box with a single button). 480 x 180. */
class ConfirmContent : public VelModalContent
{
public:
    ConfirmContent (const juce::String& title, const juce::String& message,
                    const juce::String& confirmText, const juce::String& cancelText);

    void resized() override;

    juce::Label& getTitleLabel() noexcept           { return parts.titleLabel; }
    juce::Label& getMessageLabel() noexcept         { return parts.messageLabel; }
    zolv::BarButton& getConfirmButton() noexcept    { return parts.confirmButton; }
    zolv::BarButton& getCancelButton() noexcept     { return parts.cancelButton; }

    static constexpr int defaultWidth = 480;
    static constexpr int defaultHeight = 180;

private:
    DialogParts parts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};

} // namespace VelDialog

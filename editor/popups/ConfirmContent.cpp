/*
 * Fills a dialog panel with the shared parts and lays them out from the panel's current size.
 */
#include "editor/popups/ConfirmContent.h"

namespace VelDialog
{
namespace
{
    juce::String buttonText (const juce::String& given, const char* fallback)
    {
        return given.isEmpty() ? juce::String (fallback) : given.toUpperCase();
    }
}

ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message,
                                const juce::String& confirmText, const juce::String& cancelText)
    : parts (*this, title, message, buttonText (confirmText, "OK"), buttonText (cancelText, "CANCEL"))
{
    // Hide the button before setSize(): the resize runs resized(), where layOutButtons() reads the
    // visibility to choose between a pair and a single centred button.
    parts.cancelButton.setVisible (cancelText.isNotEmpty());
    setSize (defaultWidth, defaultHeight);
}

void ConfirmContent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto header = juce::jmin (height, 40);

    parts.layOutHeaderRow ({ 12, 6, width - 24, juce::jmax (0, header - 12) });

    const auto below = height - header;
    // At 480 x 180 the header takes 40 and leaves 140, so the message spans y 46 to 114, above the
    // buttons at 136.
    const auto messageHeight = below >= 80 ? 68 : juce::jmax (0, below - 12);
    parts.messageLabel.setBounds (14, header + 6, width - 28, messageHeight);

    parts.layOutButtons (width, height - 44);
}

} // namespace VelDialog

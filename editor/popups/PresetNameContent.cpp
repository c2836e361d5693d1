#include "editor/popups/PresetNameContent.h"

#include "look/Fonts.h"

namespace VelDialog
{
PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& message,
                                      const juce::String& defaultText)
    : TextInputContent (title, message, defaultText, true)
{
    parts.messageLabel.setFont (zolv::fontMediumStrict (messageFontHeight));
    setSize (defaultWidth, defaultHeight);
}

void PresetNameContent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto header = juce::jmin (height, 48);
    const auto buttonsY = height - 44;

    // The message and the field, 68 px together, sit in the middle of the space
    // between the header and the buttons.
    const auto space = juce::jmax ((buttonsY - header - 68) / 2, 0);

    layOutHeader();
    parts.messageLabel.setBounds (12, header + 6 + space, width - 24, 16);
    textField.setBounds (24, header + 36 + space, width - 48, 32);
    parts.layOutButtons (width, buttonsY);
}

} // namespace VelDialog

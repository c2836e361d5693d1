#pragma once

#include "editor/popups/TextInputContent.h"

namespace VelDialog
{
/** The preset name prompt: a single-line text field under a one-line message
    (Montserrat Medium at 15), the two centred in the space above the buttons.
    640 x 224. */
class PresetNameContent : public TextInputContent
{
public:
    PresetNameContent (const juce::String& title, const juce::String& message, const juce::String& defaultText);

    void resized() override;

    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 224;
    static constexpr float messageFontHeight = 15.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
};

} // namespace VelDialog

#pragma once

#include "widgets/BarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zolv
{
/** The state menu of one A/B slot: four header-style buttons stacked into one rounded
    panel, "Copy A to B" (or "Copy B to A"), "Copy state", "Paste state" and "Reset to
    default". A click runs the button's action and then, if the menu still exists,
    the close callback, so every command closes the menu. "Paste state" is disabled
    when the clipboard held nothing to paste as the menu opened.

    The buttons' component IDs are "copyToOtherButton", "copyStateButton",
    "pasteStateButton" and "resetStateButton". */
class VelStateMenu : public juce::Component
{
public:
    using Action = std::function<void()>;

    VelStateMenu (const juce::String& copyToOtherText, bool pasteEnabled, Action copyToOther, Action copyState,
                  Action pasteState, Action resetState, Action onClose);
    ~VelStateMenu() override;

    /** "Copy A to B" in the menu of slot A, "Copy B to A" in that of slot B. */
    static juce::String copyToOtherText (int slot);

    /** Button 0 (copy to the other slot) to 3 (reset). */
    BarButton& getButton (int index) noexcept { return *buttons[(size_t) juce::jlimit (0, 3, index)]; }

    void paint (juce::Graphics&) override {}
    void resized() override;

    static constexpr int menuWidth = 160;
    static constexpr int menuHeight = 128;
    static constexpr int buttonHeight = 32;
    static constexpr float fontSize = 18.0f;
    static constexpr int textInset = 16;
    static constexpr float cornerRadius = 12.0f;

private:
    std::array<std::unique_ptr<BarButton>, 4> buttons;
    Action onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelStateMenu)
};

} // namespace zolv

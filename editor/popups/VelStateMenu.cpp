/*
 * Builds the menu's four buttons from one table, whose order is also their order on screen and
 * their index in the array. A click runs the entry's action first and the close callback second,
 * with a weak pointer deciding whether the menu is still there to ask.
 */
#include "editor/popups/VelStateMenu.h"

#include "look/Fonts.h"

namespace zolv
{
VelStateMenu::VelStateMenu (const juce::String& copyToOtherText, bool pasteEnabled, Action copyToOther,
                            Action copyState, Action pasteState, Action resetState, Action closeCallback)
    : onClose (std::move (closeCallback))
{
    const struct { juce::String text; const char* id; Action action; } entries[] {
        { copyToOtherText, "copyToOtherButton", std::move (copyToOther) },
        { "Copy state", "copyStateButton", std::move (copyState) },
        { "Paste state", "pasteStateButton", std::move (pasteState) },
        { "Reset to default", "resetStateButton", std::move (resetState) },
    };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = buttons[i];
        button = std::make_unique<BarButton> (entries[i].text, fontMediumStrict (fontSize));
        button->setComponentID (entries[i].id);
        button->setHeaderStyle (true);
        button->setLightText (true);
        button->setOutlined (false);
        button->setJustification (juce::Justification::centredLeft);
        button->setTextInset (textInset);
        button->setCornerRadius (cornerRadius);
        button->setWantsKeyboardFocus (false);

        // The top corners round the first button, the bottom corners the last, so the
        // four read as one panel.
        const bool first = i == 0, last = i == buttons.size() - 1;
        // For i = 0 this gives true, true, false, false; for i = 3 the reverse; the middle two
        // stay square.
        button->setRoundedCorners (first, first, last, last);

        // The action may close the menu and so delete this button and its callback:
        // everything needed afterwards is copied first.
        button->onClick = [safeThis = juce::Component::SafePointer<VelStateMenu> (this), action = entries[i].action]
        {
            const auto run = action;
            const auto menu = safeThis;

            if (run != nullptr)
                run();

            // The callback is copied out of the menu too, because running it may delete the menu
            // that holds it.
            if (menu != nullptr)
                if (const auto close = menu->onClose)
                    close();
        };

        addAndMakeVisible (*button);
    }

    buttons[2]->setEnabled (pasteEnabled);
    setOpaque (false);
    // Comes after the loop because it triggers resized(), which dereferences all four buttons.
    setSize (menuWidth, menuHeight);
}

VelStateMenu::~VelStateMenu()
{
    // Drops the callbacks, and whatever the actions captured, while the other members still exist.
    for (auto& button : buttons)
        button->onClick = nullptr;
}

juce::String VelStateMenu::copyToOtherText (int slot)
{
    return slot <= 0 ? "Copy A to B" : "Copy B to A";
}

void VelStateMenu::resized()
{
    auto area = getLocalBounds();

    // Four rows of 32 fill the height of 128 exactly; in a height of 100 the last button would get
    // the remaining 4.
    for (auto& button : buttons)
        button->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), buttonHeight)));
}

} // namespace zolv

#pragma once

#include "widgets/BarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VelDialog
{
/** What every dialog panel shows: a header row with the brand and the title, a
    message, and a confirm and a cancel button, styled alike and added to the
    panel that owns them. Click handlers are left to the dialog's wiring. */
struct DialogParts
{
    DialogParts (juce::Component& panel, const juce::String& title, const juce::String& message,
                 const juce::String& confirmText, const juce::String& cancelText);

    /** The brand label takes the width of its text (at most the row's), the title the rest. */
    void layOutHeaderRow (juce::Rectangle<int> row);

    /** The buttons' row at y: the visible pair centred 20 px apart, or the confirm
        button alone, centred, when the cancel button is hidden. */
    void layOutButtons (int panelWidth, int y);

    /** The brand's width in its font, rounded up to a whole pixel. */
    static int brandTextWidth();

    static constexpr const char* brandText = "Velgar  |";
    static constexpr int buttonWidth = 128;
    static constexpr int buttonHeight = 32;
    static constexpr int buttonGap = 20;
    static constexpr float labelFontHeight = 16.0f;

    juce::Label brandLabel, titleLabel, messageLabel;
    zolv::BarButton confirmButton, cancelButton;
};

} // namespace VelDialog

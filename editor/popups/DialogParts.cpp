/*
 * Builds, styles and positions the labels and buttons that a dialog panel shows. The constructor
 * does all the styling and attaches the parts to the panel, but gives the labels no bounds. The
 * panel then calls the two layout methods from its own resize code, passing coordinates in its own
 * space.
 */
#include "editor/popups/DialogParts.h"

#include "look/Fonts.h"

#include <cmath>

namespace VelDialog
{
namespace
{
    const juce::Colour headerTextColour { 0xFFF2F0E9u };

    // The labels let mouse clicks through, so a press on the text lands on the panel behind it.
    void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour, juce::Justification justification)
    {
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
        label.setInterceptsMouseClicks (false, false);
    }

    void styleButton (zolv::BarButton& button)
    {
        button.setSize (DialogParts::buttonWidth, DialogParts::buttonHeight);
        button.setPaletteStyle (true);
        button.setBlendHoverAlways (true);
        button.setLightText (true);
        button.setOutlined (false);
        button.setCornerRadius (12.0f);
        button.setRoundedCorners (true, true, true, true);
    }
}

DialogParts::DialogParts (juce::Component& panel, const juce::String& title, const juce::String& message,
                          const juce::String& confirmText, const juce::String& cancelText)
    : brandLabel ("brandLabel", brandText),
      titleLabel ("titleLabel", title),
      messageLabel ("messageLabel", message),
      confirmButton (confirmText, zolv::fontMediumStrict (labelFontHeight)),
      cancelButton (cancelText, zolv::fontMediumStrict (labelFontHeight))
{
    const auto vertical = juce::Justification::centredLeft;
    styleLabel (brandLabel, zolv::fontBoldStrict (labelFontHeight), headerTextColour, vertical);
    styleLabel (titleLabel, zolv::fontMediumStrict (labelFontHeight), headerTextColour, vertical);
    styleLabel (messageLabel, zolv::fontMediumStrict (labelFontHeight), juce::Colours::white, juce::Justification::centred);

    // The brand label is exactly as wide as its text, so it draws without an inset.
    brandLabel.setBorderSize ({});

    styleButton (confirmButton);
    styleButton (cancelButton);

    // The component ID repeats the name given in the constructor's initialiser list, so each label
    // can be found by either.
    for (auto* label : { &brandLabel, &titleLabel, &messageLabel })
        label->setComponentID (label->getName());

    confirmButton.setComponentID ("confirmButton");
    cancelButton.setComponentID ("cancelButton");

    // The panel only links to these children; they remain members of this struct. Both buttons
    // become visible here, so a panel that wants one hidden must hide it after construction.
    for (auto* child : std::initializer_list<juce::Component*> { &brandLabel, &titleLabel, &messageLabel,
                                                                 &confirmButton, &cancelButton })
        panel.addAndMakeVisible (child);
}

// Measured with the same bold font and height the label is given; rounding down instead could
// leave the text a fraction of a pixel short.
int DialogParts::brandTextWidth()
{
    return (int) std::ceil (zolv::fontBoldStrict (labelFontHeight).getStringWidthFloat (brandText));
}

void DialogParts::layOutHeaderRow (juce::Rectangle<int> row)
{
    // removeFromLeft() also shrinks row, so the title gets what remains. In a row narrower than
    // the brand, the brand takes it all and the title is left with zero width.
    brandLabel.setBounds (row.removeFromLeft (juce::jmin (brandTextWidth(), row.getWidth())));
    titleLabel.setBounds (row);
}

void DialogParts::layOutButtons (int panelWidth, int y)
{
    if (cancelButton.isVisible())
    {
        // For a 480 wide panel the pair takes 2 * 128 + 20 = 276, so confirm starts at 102 and
        // cancel at 250. A lone confirm button starts at 176.
        const auto x = (panelWidth - (2 * buttonWidth + buttonGap)) / 2;
        confirmButton.setBounds (x, y, buttonWidth, buttonHeight);
        cancelButton.setBounds (x + buttonWidth + buttonGap, y, buttonWidth, buttonHeight);
    }
    else
    {
        confirmButton.setBounds ((panelWidth - buttonWidth) / 2, y, buttonWidth, buttonHeight);
    }
}

} // namespace VelDialog

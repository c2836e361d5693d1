/*
 * Creates the children of a text question once, in the constructor, and places them in resized(),
 * which works them down from the top: header, message, field, buttons. Return in a single-line
 * field passes from the field's onConfirm to onSubmit, which is filled in from outside after
 * construction. A multi-line field gets no onConfirm, so its Return stays with the framework.
 */
#include "editor/popups/TextInputContent.h"

#include "look/Colours.h"
#include "look/Fonts.h"

namespace VelDialog
{
namespace
{
    const juce::Colour scrollTrackColour { 0xFF383838u };

    // Must run before the field is given its text: a JUCE text editor applies its font and text
    // colour to text added afterwards.
    void styleTextField (VelDialogTextEditor& field)
    {
        field.setFont (zolv::fontMediumStrict (DialogParts::labelFontHeight));
        field.setJustification (juce::Justification::centred);

        field.setColour (juce::TextEditor::backgroundColourId, zolv::colours::toggleOff);
        field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        field.setColour (juce::TextEditor::highlightColourId, zolv::colours::accent.withAlpha ((juce::uint8) 0x42));
        field.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
        field.setColour (juce::CaretComponent::caretColourId, zolv::colours::accent);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);

        // The scroll bars look their colours up on themselves, not on the field.
        const auto thumb = juce::Colours::white.withAlpha ((juce::uint8) 0x80);
        field.setColour (juce::ScrollBar::thumbColourId, thumb);
        field.setColour (juce::ScrollBar::trackColourId, scrollTrackColour);

        // The bars belong to a viewport that the text editor keeps as a private child, so it is
        // found by searching the children.
        for (auto* child : field.getChildren())
        {
            if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            {
                for (auto* bar : { &viewport->getVerticalScrollBar(), &viewport->getHorizontalScrollBar() })
                {
                    bar->setColour (juce::ScrollBar::thumbColourId, thumb);
                    bar->setColour (juce::ScrollBar::trackColourId, scrollTrackColour);
                }
            }
        }
    }
}

TextInputContent::TextInputContent (const juce::String& title, const juce::String& message,
                                    const juce::String& defaultText, bool singleLineField)
    : parts (*this, title, message, "CONFIRM", "CANCEL"),
      singleLine (singleLineField)
{
    textField.setComponentID ("textField");
    textField.setMultiLine (! singleLine, true);
    textField.setReturnKeyStartsNewLine (! singleLine);
    styleTextField (textField);
    textField.setText (defaultText, false);
    addAndMakeVisible (textField);

    if (singleLine)
    {
        // Looks onSubmit up when the key is pressed, because it is still empty here; while it is
        // unset, Return does nothing.
        textField.onConfirm = [this]
        {
            if (onSubmit != nullptr)
                onSubmit();
        };
    }

    // Triggers the first layout through resized().
    setSize (defaultWidth, defaultHeight);
}

void TextInputContent::layOutHeader()
{
    parts.layOutHeaderRow ({ 12, 6, getWidth() - 24, juce::jmax (0, juce::jmin (getHeight(), 48) - 12) });
}

void TextInputContent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto header = juce::jmin (height, 48);
    const auto messageBand = juce::jmin (height - header, 40);

    layOutHeader();
    parts.messageLabel.setBounds (12, header + 6, width - 24, juce::jmax (0, messageBand - 12));

    // At a height of 384 this is min (296, 224) - 12 = 212, so the field runs from y = 94 to 306,
    // clear of the buttons at 340. At 172 or less the field has no height.
    const auto fieldHeight = juce::jmin (height - header - messageBand, height - 160) - 12;
    textField.setBounds (24, header + 6 + messageBand, width - 48, juce::jmax (0, fieldHeight));

    parts.layOutButtons (width, height - 44);
}

} // namespace VelDialog

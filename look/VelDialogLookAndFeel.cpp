/*
 * Paints text fields as filled rounded boxes and adds an outline to the one being edited. Fill and
 * outline share one corner size so that their curves match.
 */
#include "look/VelDialogLookAndFeel.h"

#include "look/Colours.h"

namespace zolv
{
namespace
{
    constexpr float fieldCornerSize = 12.0f;
}

VelDialogLookAndFeel::VelDialogLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, colours::toggleOffHover);
}

void VelDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                     juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, fieldCornerSize);
}

void VelDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                  juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child component of the editor.
    if (! editor.hasKeyboardFocus (true))
        return;

    g.setColour (colours::text);
    g.strokePath ([&]
                  {
                      juce::Path p;
                      // The 2 pixel stroke is centred on this path, so it reaches 1 pixel to
                      // either side, from -0.5 to 1.5 at the left and top edges.
                      p.addRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, fieldCornerSize);
                      return p;
                  }(),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace zolv

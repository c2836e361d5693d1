/*
 * Draws the panel behind a dialog's content and lends its own look-and-feel to itself and its
 * children.
 */
#include "editor/popups/VelModalContent.h"

#include "look/Colours.h"
#include "widgets/PanelPainter.h"

namespace VelDialog
{
VelModalContent::VelModalContent()
{
    lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, zolv::colours::toggleOffHover);
    setLookAndFeel (&lookAndFeel);
    setOpaque (false);
}

VelModalContent::~VelModalContent()
{
    // Detaches the look-and-feel before the member is destroyed, since the component base outlives
    // it.
    setLookAndFeel (nullptr);
}

void VelModalContent::paint (juce::Graphics& g)
{
    auto style = zolv::defaultPanelStyle();
    style.cornerSize = panelCornerSize;
    zolv::drawPanel (g, getLocalBounds().toFloat(), style);
}

} // namespace VelDialog

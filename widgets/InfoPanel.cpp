/*
 * Draws its background from a local copy of the default panel style.
 */
#include "widgets/InfoPanel.h"

#include "widgets/PanelPainter.h"

namespace zolv
{
void InfoPanel::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerSize = 12.0f;
    drawPanel (g, getLocalBounds().toFloat(), style);
}

} // namespace zolv

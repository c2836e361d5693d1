/*
 * Draws a rounded track across the whole component, then an accent bar over its left part:
 * progress 0.25 on 200 pixels fills 50.
 */
#include "LearnProgressBar.h"

#include "look/Colours.h"

namespace zolv
{
void LearnProgressBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (colours::toggleOff);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    if (progress > emptyThreshold)
    {
        g.setColour (colours::accent);
        g.fillRoundedRectangle (0.0f, 0.0f, juce::jmax (0.0f, w * progress), h, cornerSize);
    }
}

} // namespace zolv

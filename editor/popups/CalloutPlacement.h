#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zolv
{
/** Where a borderless, arrowless callout box of the given size goes for a target area
    inside an available area: the side of the target (below, right, left or above) on
    which the box fits closest, centred on the target as far as the available area
    allows. This is the framework's callout placement with no arrow and no border, so
    for a target near the top of the window the box hangs from the target's bottom
    edge, centred under it. */
juce::Rectangle<int> placeCallout (juce::Rectangle<int> boxSize, juce::Rectangle<int> target,
                                   juce::Rectangle<int> available);

} // namespace zolv

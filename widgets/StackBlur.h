#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zolv
{
/** Blurs an image in place with Stack Blur (Mario Klingemann's algorithm): a
    horizontal pass over every row, then a vertical pass over every column, each
    channel on its own, the edge pixels repeated beyond the image. ARGB, RGB and
    single-channel images are blurred alike. The radius is clamped to 254; below 1
    nothing happens. */
void stackBlur (juce::Image& image, int radius);

/** The algorithm's multiplier and shift for a radius (0 .. 254): for a sum s of
    (radius + 1)^2 weighted samples, (s * multiplier) >> shift is their mean. */
juce::uint32 stackBlurMultiplier (int radius) noexcept;
int stackBlurShift (int radius) noexcept;

} // namespace zolv

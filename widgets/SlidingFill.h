#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>

namespace zolv
{
/** A path filled frame after frame while it only slides sideways: its scanline table
    is built once it is drawn slid a second time and then moved by the slide, which
    is exact to 1/256 of a pixel, so a frame that only scrolls the plot skips turning
    the path into edges (most of the cost of filling a long, jagged curve). Falls back to Graphics::fillPath where the
    graphics context is not the software renderer. */
class SlidingFill
{
public:
    /** Fills path, moved right by dx, with the current fill and under the current
        clip of g. pathVersion names the path's shape: a new version rebuilds.
        keepAtOnce builds the table on the first fill, for a shape that stays for
        many frames even where it does not slide. */
    void fill (juce::Graphics& g, const juce::Path& path, std::uint64_t pathVersion, float dx, bool keepAtOnce = false);

    /** Forgets the table; the next fill builds it afresh. */
    void invalidate() noexcept
    {
        table.reset();
        seenVersion = 0;
    }

private:
    std::optional<juce::EdgeTable> table;
    std::uint64_t builtVersion = 0;
    juce::AffineTransform builtTransform;
    std::uint64_t seenVersion = 0;   // the shape last filled without a table
    juce::AffineTransform seenTransform;
    float seenDx = 0.0f;
};
} // namespace zolv

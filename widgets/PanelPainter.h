#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zolv
{
/** How a shadowed panel looks: two blurred shading layers, a vertical gradient,
    a top highlight, a bottom shade and an outline. */
struct PanelStyle
{
    juce::Colour shadow1Colour;
    int shadow1Radius = 0;
    float shadow1Spread = 0.0f;
    float shadow1OffsetY = 0.0f;

    juce::Colour shadow2Colour;
    int shadow2Radius = 0;
    float shadow2Spread = 0.0f;
    float shadow2OffsetY = 0.0f;

    juce::Colour topColour;
    juce::Colour bottomColour;
    juce::Colour outlineColour;
    juce::Colour highlightColour;
    juce::Colour shadeColour;

    float cornerSize = 18.0f;
    float outlineThickness = 1.0f;
};

/** The dark panel of the info panel and the dialogs (which use corner size 12). */
PanelStyle defaultPanelStyle();

/** A panel tinted by an accent colour (the preset callout uses "FF4C4C4C"). */
PanelStyle accentPanelStyle (juce::Colour accent);

/** Draws one panel into `bounds`. Everything, the shading layers included, is
    clipped to the panel's rounded shape. Each shading layer darkens the panel by
    the alpha of a blurred image of the panel's shape (the layer colour's red,
    green and blue do not show); the blurred images are made once per size,
    corner, colour and radius and kept for the rest of the process. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

/** The blurred shading image for a panel of W x H pixels (the layer's grown size)
    with the given corner size, colour and blur radius, from the process-wide cache;
    rendered and cached on first request. It is (W + 2 pad) x (H + 2 pad) with
    pad = 2 r + 6, r being the radius raised to at least 2. */
juce::Image getShadingImage (int width, int height, float cornerSize, juce::Colour colour, int radius);

/** Counters of the shading cache, for tests and diagnostics. */
struct ShadingCacheStats
{
    size_t entries = 0;       // images held
    juce::uint64 blurs = 0;   // images rendered (each blurred once) since the process started
};

ShadingCacheStats shadingCacheStats();

} // namespace zolv

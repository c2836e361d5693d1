/*
 * Draws a rounded panel in layers, from the bottom up: two blurred shadings, a gradient body, a
 * highlight, a shade and an outline, all under one rounded clip. Each shading image comes from a
 * process-wide cache behind a mutex, which renders and blurs a shape on the first request and
 * hands out the kept image afterwards. The image then serves as a clip mask for a black fill. The
 * cache and the drawing code must agree on the padding, or the shading lands off its place.
 */
#include "widgets/PanelPainter.h"

#include "widgets/StackBlur.h"

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

namespace zolv
{
namespace
{
/** Width, height, corner size x 100, blur radius, colour (ARGB). */
using ShadingKey = std::tuple<int, int, int, int, juce::uint32>;

class ShadingCache
{
public:
    static ShadingCache& get()
    {
        static ShadingCache cache;
        return cache;
    }

    // The lock is held while rendering, so two threads asking for the same key render it once and
    // the second waits. The returned Image shares its pixels with the cached one, so callers must
    // only read it.
    juce::Image find (const ShadingKey& key, int width, int height, float cornerSize, juce::Colour colour, int radius)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (const auto it = images.find (key); it != images.end())
            return it->second;

        auto image = render (width, height, cornerSize, colour, radius);
        images.emplace (key, image);
        return image;
    }

    ShadingCacheStats stats()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return { images.size(), blurs.load() };
    }

private:
    std::mutex mutex;
    std::map<ShadingKey, juce::Image> images;
    std::atomic<juce::uint64> blurs { 0 };

    juce::Image render (int width, int height, float cornerSize, juce::Colour colour, int radius)
    {
        // Must equal shadingPad for the same radius, because drawShadingLayer places the image by
        // that function. Radius 52 gives 110 pixels on each side, so a 316 x 216 shape gets a 536
        // x 436 image.
        const int pad = juce::jmax (2 * radius + 6, 6);
        juce::Image image (juce::Image::ARGB, width + 2 * pad, height + 2 * pad, true, juce::SoftwareImageType());

        {
            // The context ends with this block, so the drawing is finished before the blur works
            // on the pixels.
            juce::Graphics g (image);
            g.setColour (colour);
            g.fillRoundedRectangle ((float) pad, (float) pad, (float) width, (float) height, cornerSize);
        }

        stackBlur (image, juce::jlimit (2, 254, radius));
        ++blurs;
        return image;
    }
};

/** Small radii are raised to 2, the smallest the blur is used with. */
int shadingRadius (int radius) noexcept
{
    return radius < 3 ? juce::jmax (radius, 2) : radius;
}

int shadingPad (int radius) noexcept
{
    return juce::jmax (2 * radius + 6, 6);
}

void drawShadingLayer (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize,
                       juce::Colour colour, int radius, float spread, float offsetY)
{
    // A transparent layer, as in a default-constructed PanelStyle, stops here and adds no image to
    // the cache.
    if (colour.getAlpha() == 0)
        return;

    // The image is padded for the adjusted radius, so it is placed with the same pad.
    const int r = shadingRadius (radius);
    const int pad = shadingPad (r);
    const int width = juce::jmax (1, juce::roundToInt (juce::jmax (bounds.getWidth() + 2.0f * spread, 0.0f)));
    const int height = juce::jmax (1, juce::roundToInt (juce::jmax (bounds.getHeight() + 2.0f * spread, 0.0f)));

    const auto image = getShadingImage (width, height, cornerSize, colour, r);

    // Whole-pixel sizes and positions let panels at fractional places share one image. With x =
    // 20, spread 8 and pad 110, left is -98, and the shape inside the image starts at 12.
    const int left = juce::roundToInt (bounds.getX() - spread) - pad;
    const int top = juce::roundToInt (bounds.getY() - spread + offsetY) - pad;

    if (! image.isValid() || g.isClipEmpty())
        return;

    // Limits the image mask to this layer; without it the next layer and the body would be masked
    // too.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (image, juce::AffineTransform::translation ((float) left, (float) top));
    g.setColour (juce::Colours::black);
    g.fillAll();
}

void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour from, juce::Colour to)
{
    if (area.isEmpty())
        return;

    const auto cx = area.getCentreX();
    g.setGradientFill (juce::ColourGradient (from, cx, area.getY(), to, cx, area.getBottom(), false));
    g.fillRect (area);
}

} // namespace

//==============================================================================
PanelStyle defaultPanelStyle()
{
    PanelStyle s;
    // The uint8 casts select the 0..255 overload of withAlpha, so 122 is about 48 % opacity; the
    // float overload takes 0..1.
    s.shadow1Colour = juce::Colours::black.withAlpha ((juce::uint8) 122);
    s.shadow1Radius = 52;
    s.shadow1Spread = 8.0f;
    s.shadow1OffsetY = 16.0f;
    s.shadow2Colour = juce::Colours::black.withAlpha ((juce::uint8) 59);
    s.shadow2Radius = 32;
    s.shadow2Spread = 4.0f;
    s.shadow2OffsetY = 5.0f;
    s.topColour = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    s.bottomColour = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    s.outlineColour = juce::Colours::white.withAlpha (0.2f);
    s.highlightColour = juce::Colours::white.withAlpha (0.1f);
    s.shadeColour = juce::Colours::black.withAlpha ((juce::uint8) 61);
    s.cornerSize = 18.0f;
    s.outlineThickness = 1.0f;
    return s;
}

PanelStyle accentPanelStyle (juce::Colour accent)
{
    PanelStyle s;
    s.shadow1Colour = juce::Colours::black.withAlpha ((juce::uint8) 76);
    s.shadow1Radius = 36;
    s.shadow1Spread = 5.0f;
    s.shadow1OffsetY = 10.0f;
    s.shadow2Colour = accent.brighter (0.24f).withAlpha ((juce::uint8) 36);
    s.shadow2Radius = 24;
    s.shadow2Spread = 2.0f;
    s.shadow2OffsetY = 2.0f;
    s.topColour = accent.brighter (0.16f).withAlpha ((juce::uint8) 230);
    s.bottomColour = accent.darker (0.24f).withAlpha ((juce::uint8) 214);
    s.outlineColour = juce::Colours::white.withAlpha ((juce::uint8) 46);
    s.highlightColour = juce::Colours::white.withAlpha ((juce::uint8) 8);
    s.shadeColour = juce::Colours::black.withAlpha ((juce::uint8) 46);
    s.cornerSize = 18.0f;
    s.outlineThickness = 1.0f;
    return s;
}

juce::Image getShadingImage (int width, int height, float cornerSize, juce::Colour colour, int radius)
{
    const int r = shadingRadius (radius);
    // Radii 0, 1 and 2 share an entry, as do corner sizes that round to the same hundredth. The
    // full colour is part of the key, so each accent gets its own image even where only alpha
    // shows.
    const ShadingKey key { width, height, juce::roundToInt (cornerSize * 100.0f), r, colour.getARGB() };
    return ShadingCache::get().find (key, width, height, cornerSize, colour, r);
}

ShadingCacheStats shadingCacheStats()
{
    return ShadingCache::get().stats();
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const float x = bounds.getX();
    const float y = bounds.getY();
    const float w = bounds.getWidth();
    const float h = bounds.getHeight();
    const float corner = style.cornerSize;

    const juce::Graphics::ScopedSaveState state (g);

    juce::Path shape;
    shape.addRoundedRectangle (bounds, corner);
    g.reduceClipRegion (shape);

    // The shadings come before the translucent body and show through it. In the default style,
    // spread 8 and offset 16 start the first layer's shape 8 pixels below the panel's top, which
    // leaves the upper edge lighter.
    drawShadingLayer (g, bounds, corner, style.shadow1Colour, style.shadow1Radius,
                      style.shadow1Spread, style.shadow1OffsetY);
    drawShadingLayer (g, bounds, corner, style.shadow2Colour, style.shadow2Radius,
                      style.shadow2Spread, style.shadow2OffsetY);

    if (g.isClipEmpty())
        return;

    // Body.
    g.setGradientFill (juce::ColourGradient (style.topColour, x, y, style.bottomColour, x, y + h, false));
    g.fillRoundedRectangle (bounds, corner);

    // Top highlight, fading out downwards.
    const float innerWidth = juce::jmax (w - 3.0f, 0.0f);
    const float innerHeight = juce::jmax (h - 3.0f, 0.0f);
    // The bands keep 1.5 pixels from the edges. At h = 200 the highlight ends at y + 93.5 and the
    // shade runs from y + 94.5 to y + 198.5; below h = 150 they overlap slightly.
    const float highlightHeight = juce::jmin (innerHeight, 0.46f * h);
    fillVerticalGradient (g, { x + 1.5f, y + 1.5f, innerWidth, highlightHeight },
                          style.highlightColour, style.highlightColour.withAlpha ((juce::uint8) 0));

    // Bottom shade, fading in downwards.
    const float shadeHeight = juce::jmin (innerHeight, 0.52f * h);
    const float shadeTop = innerHeight + y + 1.5f - shadeHeight;
    fillVerticalGradient (g, { x + 1.5f, shadeTop, innerWidth, shadeHeight },
                          style.shadeColour.withAlpha ((juce::uint8) 0), style.shadeColour);

    // Outline.
    g.setColour (style.outlineColour);
    // The half-pixel inset centres the stroke inside the edge, so with whole-pixel bounds a
    // thickness of 1 covers exactly the outermost pixels and the clip cuts none of it along the
    // straight sides.
    g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) },
                            corner, style.outlineThickness);
}

} // namespace zolv

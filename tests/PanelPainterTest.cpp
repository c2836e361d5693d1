// The shadowed panel painter, its blur and its cache, drawn headless into images.

#include "widgets/InfoPanel.h"
#include "widgets/PanelPainter.h"
#include "widgets/StackBlur.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zolv;

namespace
{
juce::Image solidImage (int w, int h, juce::Colour colour)
{
    // The software image type keeps the pixels in plain memory, so drawing does not go through a
    // platform's own renderer and the exact comparisons below can hold.
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// Draws one panel over a flat background and returns the result. The default mid grey is opaque
// and leaves room both ways, so layers that darken and layers that lighten both show. The returned
// image shares the pixels that the graphics context drew into.
juce::Image paintPanel (int imageW, int imageH, juce::Rectangle<float> bounds, const PanelStyle& style,
                        juce::Colour background = juce::Colour (0xFF808080))
{
    auto image = solidImage (imageW, imageH, background);
    juce::Graphics g (image);
    drawPanel (g, bounds, style);
    return image;
}

// Exact comparison, with no tolerance. Sizes are compared first, so the loop reads only
// coordinates that lie inside both images.
bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;

    return true;
}

// True only when the whole image still has the given colour, alpha included. It is used to show
// that a paint left the background untouched.
bool allPixelsAre (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != colour.getARGB())
                return false;

    return true;
}

/** A style with no shading, opaque gradient ends and an opaque outline, so that
    every pixel can be worked out. */
PanelStyle plainStyle()
{
    PanelStyle s;
    s.shadow1Colour = juce::Colours::transparentBlack;
    s.shadow2Colour = juce::Colours::transparentBlack;
    // Red falls from 200 to 0 while blue rises from 0 to 200, so a gradient placed too high or too
    // low shows in two channels at once. A quarter of the way down the colour is (150, 0, 50).
    s.topColour = juce::Colour (0xFFC80000);
    s.bottomColour = juce::Colour (0xFF0000C8);
    s.outlineColour = juce::Colours::white;
    s.highlightColour = juce::Colours::transparentWhite;
    s.shadeColour = juce::Colours::transparentBlack;
    s.cornerSize = 12.0f;
    s.outlineThickness = 1.0f;
    return s;
}

/** Source-over of `top` onto the opaque `below`, in 0..255 floats. */
struct Rgb { double r, g, b; };

// Works in unrounded doubles, so chaining several layers adds no rounding at each step. The result
// carries no alpha, hence `below` must be opaque. White at alpha 100 over 64 gives 100 + 64 * 155
// / 255 = 138.9.
Rgb over (Rgb below, juce::Colour top)
{
    const double a = top.getFloatAlpha();
    // A juce::Colour holds its channels without alpha multiplied in, so the top colour has to be
    // scaled by `a` here.
    return { top.getRed() * a + below.r * (1 - a), top.getGreen() * a + below.g * (1 - a),
             top.getBlue() * a + below.b * (1 - a) };
}

// Mixes the four channels separately and rounds to whole steps, so the result can be off by half a
// step before the caller's tolerance applies. `t` is expected in 0..1; beyond that the cast to
// uint8 could wrap.
juce::Colour lerp (juce::Colour from, juce::Colour to, double t)
{
    const auto mix = [t] (int a, int b) { return (juce::uint8) juce::roundToInt (a + (b - a) * t); };
    return juce::Colour (mix (from.getRed(), to.getRed()), mix (from.getGreen(), to.getGreen()),
                         mix (from.getBlue(), to.getBlue()), mix (from.getAlpha(), to.getAlpha()));
}

void expectNear (juce::Colour actual, Rgb expected, double tolerance, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.r, tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.g, tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.b, tolerance) << what;
    // The tolerance does not apply to alpha: source-over onto an opaque background stays opaque
    // whatever is drawn, so this helper suits only images that began opaque.
    EXPECT_EQ (actual.getAlpha(), 255) << what;
}
} // namespace

//==============================================================================
TEST (PanelPainterStyles, DefaultStyle)
{
    const auto s = defaultPanelStyle();
    EXPECT_EQ (s.shadow1Colour.getARGB(), 0x7A000000u);   // black at alpha 122
    EXPECT_EQ (s.shadow1Radius, 52);
    EXPECT_FLOAT_EQ (s.shadow1Spread, 8.0f);
    EXPECT_FLOAT_EQ (s.shadow1OffsetY, 16.0f);
    EXPECT_EQ (s.shadow2Colour.getARGB(), 0x3B000000u);   // black at alpha 59
    EXPECT_EQ (s.shadow2Radius, 32);
    EXPECT_FLOAT_EQ (s.shadow2Spread, 4.0f);
    EXPECT_FLOAT_EQ (s.shadow2OffsetY, 5.0f);
    // The expected gradient ends go through JUCE's own float to byte conversion, so the test need
    // not decide how 0.87 * 255 = 221.85 becomes a byte.
    EXPECT_EQ (s.topColour.getARGB(), juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f).getARGB());
    EXPECT_EQ (s.bottomColour.getARGB(), juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f).getARGB());
    EXPECT_EQ (s.outlineColour.getARGB(), 0x33FFFFFFu);   // white at 0.2
    EXPECT_EQ (s.highlightColour.getARGB(), 0x1AFFFFFFu); // white at 0.1
    EXPECT_EQ (s.shadeColour.getARGB(), 0x3D000000u);     // black at alpha 61
    EXPECT_FLOAT_EQ (s.cornerSize, 18.0f);
    EXPECT_FLOAT_EQ (s.outlineThickness, 1.0f);
}

TEST (PanelPainterStyles, AccentStyleDerivesItsColoursFromTheAccent)
{
    // brighter (a): c -> truncate (255 - (255 - c) / (1 + a)); darker (a): c -> truncate (c / (1 + a)).
    const auto brighter = [] (juce::uint32 argb, double a, int alpha)
    {
        const juce::Colour c (argb);
        // The double cast truncates instead of rounding. White stays at 255, because 255 - v is 0,
        // while black is lifted: 255 - 255 / 1.16 = 35.2 gives 35.
        const auto ch = [a] (int v) { return (juce::uint8) (int) (255.0 - (255 - v) / (1.0 + a)); };
        return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), (juce::uint8) alpha).getARGB();
    };
    const auto darker = [] (juce::uint32 argb, double a, int alpha)
    {
        const juce::Colour c (argb);
        // Black stays black here, while white at 0.24 falls to 255 / 1.24 = 205.6, kept as 205. In
        // both helpers the accent's own alpha is replaced by `alpha`, not scaled.
        const auto ch = [a] (int v) { return (juce::uint8) (int) (v / (1.0 + a)); };
        return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), (juce::uint8) alpha).getARGB();
    };

    // A grey, a colour with unequal channels, and both extremes. Black and white are the fixed
    // points of darkening and brightening, where a formula that merely scales or adds would give
    // itself away.
    for (const juce::uint32 accent : { 0xFF4C4C4Cu, 0xFFD368ACu, 0xFF000000u, 0xFFFFFFFFu })
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) accent).toStdString());
        const auto s = accentPanelStyle (juce::Colour (accent));
        EXPECT_EQ (s.shadow1Colour.getARGB(), 0x4C000000u);   // black at alpha 76
        EXPECT_EQ (s.shadow1Radius, 36);
        EXPECT_FLOAT_EQ (s.shadow1Spread, 5.0f);
        EXPECT_FLOAT_EQ (s.shadow1OffsetY, 10.0f);
        // Only the second shading layer takes its colour from the accent; the first is the same
        // black for all four accents.
        EXPECT_EQ (s.shadow2Colour.getARGB(), brighter (accent, 0.24, 36));
        EXPECT_EQ (s.shadow2Radius, 24);
        EXPECT_FLOAT_EQ (s.shadow2Spread, 2.0f);
        EXPECT_FLOAT_EQ (s.shadow2OffsetY, 2.0f);
        EXPECT_EQ (s.topColour.getARGB(), brighter (accent, 0.16, 230));
        EXPECT_EQ (s.bottomColour.getARGB(), darker (accent, 0.24, 214));
        EXPECT_EQ (s.outlineColour.getARGB(), 0x2EFFFFFFu);
        EXPECT_EQ (s.highlightColour.getARGB(), 0x08FFFFFFu);
        EXPECT_EQ (s.shadeColour.getARGB(), 0x2E000000u);
        EXPECT_FLOAT_EQ (s.cornerSize, 18.0f);
        EXPECT_FLOAT_EQ (s.outlineThickness, 1.0f);
    }

    // The preset callout's base colour, worked out by hand.
    const auto callout = accentPanelStyle (juce::Colour (0xFF4C4C4C));
    // Truncation decides these bytes: 100.7 becomes 100, which is 0x64, where rounding would give
    // 0x65. The leading bytes are the fixed alphas 230, 214 and 36.
    EXPECT_EQ (callout.topColour.getARGB(), 0xE6646464u);      // 255 - 179 / 1.16 = 100.7
    EXPECT_EQ (callout.bottomColour.getARGB(), 0xD63D3D3Du);   // 76 / 1.24 = 61.3
    EXPECT_EQ (callout.shadow2Colour.getARGB(), 0x246E6E6Eu);  // 255 - 179 / 1.24 = 110.6
}

//==============================================================================
TEST (PanelPainterDrawing, GradientAndOutlinePixels)
{
    const auto style = plainStyle();
    // Whole-number bounds make the panel cover columns 10 to 209 and rows 20 to 119 exactly. A
    // fractional edge would be antialiased, and the one-pixel outline could not be compared
    // exactly.
    const juce::Rectangle<float> bounds (10.0f, 20.0f, 200.0f, 100.0f);
    const auto background = juce::Colour (0xFF808080);
    const auto image = paintPanel (220, 140, bounds, style, background);

    // Outside the panel, and outside its rounded corners, nothing changes.
    for (const auto& p : { juce::Point<int> (5, 70), juce::Point<int> (215, 70), juce::Point<int> (110, 10),
                           juce::Point<int> (110, 125), juce::Point<int> (10, 20), juce::Point<int> (209, 119),
                           juce::Point<int> (11, 21) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), background.getARGB()) << p.toString();

    // The outline: a one-pixel white line just inside the edges.
    for (const auto& p : { juce::Point<int> (10, 70), juce::Point<int> (209, 70), juce::Point<int> (110, 20),
                           juce::Point<int> (110, 119) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0xFFFFFFFFu) << p.toString();

    // Inside: the vertical gradient from the top colour at the top edge to the
    // bottom colour at the bottom edge, the same along each row.
    for (const int y : { 22, 45, 70, 95, 117 })
    {
        // Colour is sampled at the pixel's centre, hence the half. Row 22 gives t = 2.5 / 100 =
        // 0.025, so about 195 red and 5 blue.
        const double t = (y + 0.5 - 20.0) / 100.0;
        const auto expected = lerp (style.topColour, style.bottomColour, t);
        for (const int x : { 25, 60, 110, 195 })   // clear of the 12 px corners
            expectNear (image.getPixelAt (x, y), { (double) expected.getRed(), (double) expected.getGreen(),
                                                   (double) expected.getBlue() }, 3.0, "gradient");
    }
}

TEST (PanelPainterDrawing, HighlightAtTheTopAndShadeAtTheBottom)
{
    auto style = plainStyle();
    // Equal gradient ends give a flat base of 64 in each channel, so a change along the column can
    // come only from the highlight or the shade.
    style.topColour = style.bottomColour = juce::Colour (0xFF404040);
    style.outlineColour = juce::Colours::transparentWhite;
    // The cast picks the overload that takes alpha as 0..255; the float overload takes 0..1, and a
    // plain int would be ambiguous between them.
    style.highlightColour = juce::Colours::white.withAlpha ((juce::uint8) 100);
    style.shadeColour = juce::Colours::black.withAlpha ((juce::uint8) 100);

    const juce::Rectangle<float> bounds (0.0f, 0.0f, 100.0f, 200.0f);
    const auto image = paintPanel (100, 200, bounds, style);

    // Highlight: rows 1.5 .. 1.5 + min (197, 92) = 93.5, alpha 100 fading to 0.
    // Shade: height min (197, 104) = 104 ending at 198.5, alpha 0 growing to 100.
    struct Case { int y; double highlightAlpha; double shadeAlpha; };
    // Row 94 is the gap between the two: its centre, 94.5, is past the highlight's end at 93.5 and
    // just where the shade starts from zero. In row 40 the highlight has alpha 100 * (1 - 39 / 92)
    // = 57.6, which lifts 64 to about 107; in row 150 the shade has 53.8, which lowers it to about
    // 50.
    const Case cases[] = {
        { 3, 100.0 * (1.0 - (3.5 - 1.5) / 92.0), 0.0 },
        { 40, 100.0 * (1.0 - (40.5 - 1.5) / 92.0), 0.0 },
        { 90, 100.0 * (1.0 - (90.5 - 1.5) / 92.0), 0.0 },
        { 94, 0.0, 0.0 },
        { 100, 0.0, 100.0 * (100.5 - 94.5) / 104.0 },
        { 150, 0.0, 100.0 * (150.5 - 94.5) / 104.0 },
        { 196, 0.0, 100.0 * (196.5 - 94.5) / 104.0 },
    };

    for (const auto& c : cases)
    {
        Rgb expected { 64.0, 64.0, 64.0 };
        // The division turns a 0..255 alpha into the 0..1 that the float overload expects. The
        // colour stores it as a whole step, an error well within the tolerance of 3.
        expected = over (expected, juce::Colours::white.withAlpha ((float) (c.highlightAlpha / 255.0)));
        expected = over (expected, juce::Colours::black.withAlpha ((float) (c.shadeAlpha / 255.0)));
        SCOPED_TRACE (c.y);
        expectNear (image.getPixelAt (50, c.y), expected, 3.0, "highlight and shade");
    }

    // Both stay 1.5 px inside the side edges.
    expectNear (image.getPixelAt (0, 40), { 64.0, 64.0, 64.0 }, 0.0, "left edge");
    // Rows 40 and 150 lie where the highlight and the shade are plainly visible, yet columns 0 and
    // 99 fall wholly within the inset, so the base must show exactly. Columns 1 and 98 would be
    // half covered.
    expectNear (image.getPixelAt (99, 150), { 64.0, 64.0, 64.0 }, 0.0, "right edge");
}

TEST (PanelPainterDrawing, ShadingLayersDarkenTheInteriorByTheirAlpha)
{
    // Far inside a large panel the blurred shading images are as opaque as their
    // colour, so each layer darkens by exactly its alpha, whatever its hue.
    auto style = defaultPanelStyle();
    style.shadow2Colour = juce::Colour (0xFFFF0000).withAlpha ((juce::uint8) 59);   // the hue does not show
    // The sampled pixels are at least 200 px from the panel's edges, far beyond the larger blur
    // radius of 52, so spread, offset and blur have no effect there.
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 600.0f, 600.0f);
    const auto image = paintPanel (600, 600, bounds, style);

    const int y = 300;
    Rgb expected { 128.0, 128.0, 128.0 };
    // The layers are stacked in drawing order, with both shading layers under the gradient. They
    // take the background from 128 to 66.8 and then to 51.3, of which the translucent gradient
    // lets only about 15 percent through.
    expected = over (expected, juce::Colours::black.withAlpha ((juce::uint8) 122));
    expected = over (expected, juce::Colours::black.withAlpha ((juce::uint8) 59));
    expected = over (expected, lerp (style.topColour, style.bottomColour, (y + 0.5) / 600.0));
    // The shade is 312 high, 0.52 of the panel as in the 200 px case, and ends 1.5 px above the
    // bottom. It starts at 286.5, so row 300 is 14 / 312 of the way in and gets an alpha of only
    // about 2.7 out of 61.
    const double shadeTop = 597.0 + 1.5 - 312.0;
    expected = over (expected, style.shadeColour.withAlpha ((float) (style.shadeColour.getFloatAlpha()
                                                                      * (y + 0.5 - shadeTop) / 312.0)));

    for (const int x : { 200, 300, 400 })
        expectNear (image.getPixelAt (x, y), expected, 3.0, "interior");

    // Without the layers the same pixel is lighter.
    auto unshaded = style;
    unshaded.shadow1Colour = unshaded.shadow2Colour = juce::Colours::transparentBlack;
    const auto lighter = paintPanel (600, 600, bounds, unshaded).getPixelAt (300, y);
    // The margin allows for the gradient on top: the layers take about 77 from the background, but
    // with some 15 percent showing through, about 12 remain in the final pixel.
    EXPECT_GT (lighter.getRed(), image.getPixelAt (300, y).getRed() + 8);
}

TEST (PanelPainterDrawing, SmallRadiiArePlacedWithTheImageTheyShare)
{
    // A sharp layer moved 16 px down leaves a lighter band along the panel's top.
    // Radii 0 and 1 are blurred as 2, and their image must be placed as radius 2's.
    auto style = plainStyle();
    // A gradient with alpha 64 lets most of the shading layer show through, so a shift in where
    // its image is placed becomes visible.
    style.topColour = style.bottomColour = juce::Colour (0x40FFFFFF);
    style.outlineColour = juce::Colours::transparentWhite;
    style.shadow1Colour = juce::Colours::black.withAlpha ((juce::uint8) 200);
    style.shadow1Spread = 0.0f;
    style.shadow1OffsetY = 16.0f;

    const juce::Rectangle<float> bounds (10.0f, 10.0f, 120.0f, 80.0f);
    style.shadow1Radius = 2;
    const auto reference = paintPanel (140, 100, bounds, style);
    // The moved layer starts at row 26 and its blur reaches two rows further up, so row 14 is
    // clear of it while row 40 is fully covered: about 160 against 85. This proves the reference
    // has a visible band before other radii are compared with it.
    EXPECT_GT (reference.getPixelAt (70, 14).getRed(), reference.getPixelAt (70, 40).getRed() + 50);

    for (const int radius : { 1, 0, -3 })
    {
        // The image has a margin of 2 * radius + 6, so 10 for radius 2. Placing it with the margin
        // of an unraised radius 0, which is 6, would shift it by 4 px and the exact comparison
        // would fail.
        style.shadow1Radius = radius;
        EXPECT_TRUE (imagesEqual (paintPanel (140, 100, bounds, style), reference)) << radius;
    }
}

TEST (PanelPainterDrawing, InfoPanelPaintsTheDefaultStyleWithCorner12)
{
    InfoPanel panel;
    // The panel is translucent with clear corners, so it must not claim to be opaque: JUCE would
    // then skip painting what lies behind it.
    EXPECT_FALSE (panel.isOpaque());
    panel.setSize (240, 160);
    const auto snapshot = panel.createComponentSnapshot (panel.getLocalBounds());

    auto style = defaultPanelStyle();
    style.cornerSize = 12.0f;
    // A snapshot of a component that is not opaque starts from a transparent image, so the
    // reference must start from one too, or the translucent pixels would differ.
    const auto expected = paintPanel (240, 160, { 0.0f, 0.0f, 240.0f, 160.0f }, style, juce::Colours::transparentBlack);
    EXPECT_TRUE (imagesEqual (snapshot, expected));

    // The rounded corner stays clear, the edge carries the outline.
    EXPECT_EQ (snapshot.getPixelAt (0, 0).getAlpha(), 0);
    // The gradient alone has an alpha near 215 at half height, and layers beneath it can only
    // raise that.
    EXPECT_GT (snapshot.getPixelAt (120, 80).getAlpha(), 200);
}

//==============================================================================
TEST (PanelPainterCache, ALayerWithAlphaZeroDrawsNothingAndCachesNothing)
{
    auto style = defaultPanelStyle();
    style.shadow1Colour = juce::Colours::black.withAlpha ((juce::uint8) 0);
    // A strong hue with zero alpha shows that alpha alone decides whether a layer is skipped;
    // testing for transparent black would miss this one.
    style.shadow2Colour = juce::Colour (0x00FF00FF);

    auto moved = style;   // the same invisible layers, blurred and placed elsewhere
    moved.shadow1Radius = 3;
    moved.shadow1Spread = 40.0f;
    moved.shadow1OffsetY = -30.0f;
    moved.shadow2Radius = 90;

    // The counters carry over from one test to the next, so only differences between two readings
    // mean anything here.
    const auto before = shadingCacheStats();
    const auto a = paintPanel (150, 110, { 7.0f, 9.0f, 131.0f, 87.0f }, style);
    const auto b = paintPanel (150, 110, { 7.0f, 9.0f, 131.0f, 87.0f }, moved);
    const auto after = shadingCacheStats();

    EXPECT_EQ (after.entries, before.entries);
    EXPECT_EQ (after.blurs, before.blurs);
    // Unchanged counters do not prove that nothing was drawn, since a cached image could have been
    // used. Equal pixels despite different radii, spreads and offsets close that gap.
    EXPECT_TRUE (imagesEqual (a, b));

    auto noLayers = style;
    noLayers.shadow1Colour = noLayers.shadow2Colour = juce::Colours::transparentBlack;
    EXPECT_TRUE (imagesEqual (a, paintPanel (150, 110, { 7.0f, 9.0f, 131.0f, 87.0f }, noLayers)));
}

TEST (PanelPainterCache, RepaintingTheSameSizeBlursOnce)
{
    InfoPanel panel;
    panel.setSize (317, 143);   // a size no other test paints

    const auto start = shadingCacheStats();
    const auto first = panel.createComponentSnapshot (panel.getLocalBounds());
    const auto afterFirst = shadingCacheStats();
    // The default layers differ in colour, radius and spread, so they cannot share an image even
    // for the same panel.
    EXPECT_EQ (afterFirst.blurs - start.blurs, 2u);       // one image per shading layer
    EXPECT_EQ (afterFirst.entries - start.entries, 2u);

    const auto second = panel.createComponentSnapshot (panel.getLocalBounds());
    const auto afterSecond = shadingCacheStats();
    EXPECT_EQ (afterSecond.blurs, afterFirst.blurs);
    EXPECT_EQ (afterSecond.entries, afterFirst.entries);
    EXPECT_TRUE (imagesEqual (first, second));

    // The same size at another place reuses the images; a new size makes new ones.
    paintPanel (400, 200, { 40.0f, 30.0f, 317.0f, 143.0f }, [] { auto s = defaultPanelStyle(); s.cornerSize = 12.0f; return s; }());
    // Position is not part of the key; the same pixels are simply drawn elsewhere. The corner has
    // to be 12 as in the panel, because the style's default of 18 would need other images.
    EXPECT_EQ (shadingCacheStats().blurs, afterFirst.blurs);
    panel.setSize (318, 143);
    panel.createComponentSnapshot (panel.getLocalBounds());
    // One pixel more in width changes the image size of both layers, so both are blurred again.
    EXPECT_EQ (shadingCacheStats().blurs, afterFirst.blurs + 2);
}

TEST (PanelPainterCache, KeyIsSizeCornerRadiusAndColour)
{
    const auto blurs = [] { return shadingCacheStats().blurs; };
    const auto black = juce::Colours::black.withAlpha ((juce::uint8) 90);

    // The baseline for the cases below, made before `start` is read so that its own blur is not
    // counted. The margin on each side is 2 * 11 + 6 = 28.
    const auto base = getShadingImage (53, 29, 7.0f, black, 11);
    const auto start = blurs();
    EXPECT_EQ (base.getWidth(), 53 + 2 * 28);
    EXPECT_EQ (base.getHeight(), 29 + 2 * 28);

    struct Case { const char* name; int w, h; float corner; juce::Colour colour; int radius; bool sameImage; };
    // Apart from the first two, each case changes one part of the key. The corner counts in
    // hundredths: 7.004 still falls on 7.00, while 7.01 is the next step. The red has alpha 0x5A,
    // which is 90 like the black, so only its hue differs.
    const Case cases[] = {
        { "same key",              53, 29, 7.0f,   black, 11, true },
        { "corner within 1/200",   53, 29, 7.004f, black, 11, true },
        { "other width",           54, 29, 7.0f,   black, 11, false },
        { "other height",          53, 30, 7.0f,   black, 11, false },
        { "other corner",          53, 29, 7.01f,  black, 11, false },
        { "other radius",          53, 29, 7.0f,   black, 12, false },
        { "other alpha",           53, 29, 7.0f,   black.withAlpha ((juce::uint8) 91), 11, false },
        { "other hue",             53, 29, 7.0f,   juce::Colour (0x5AFF0000), 11, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = blurs();
        const auto image = getShadingImage (c.w, c.h, c.corner, c.colour, c.radius);
        // Comparing two juce::Image objects asks whether they share the same pixel data, not
        // whether they look alike, so this tells a cached image from an identical new one.
        EXPECT_EQ (image == base, c.sameImage);
        EXPECT_EQ (blurs() - before, c.sameImage ? 0u : 1u);
        EXPECT_EQ (getShadingImage (c.w, c.h, c.corner, c.colour, c.radius), image);   // now cached
        // The count is still measured from before the first request, so a second blur for the same
        // key would show here as one too many.
        EXPECT_EQ (blurs() - before, c.sameImage ? 0u : 1u);
    }
    EXPECT_GT (blurs(), start);

    // Radii below 2 are raised to 2 and share its image.
    const auto two = getShadingImage (17, 17, 3.0f, black, 2);
    EXPECT_EQ (two.getWidth(), 17 + 2 * 10);
    for (const int small : { 1, 0, -5 })
        EXPECT_EQ (getShadingImage (17, 17, 3.0f, black, small), two) << small;
}

TEST (PanelPainterCache, ShadingImageIsTheBlurredPanelShape)
{
    const auto colour = juce::Colours::black.withAlpha ((juce::uint8) 122);
    const auto image = getShadingImage (300, 200, 18.0f, colour, 20);
    const int pad = 46;
    ASSERT_EQ (image.getWidth(), 300 + 2 * pad);

    // Full layer alpha deep inside, nothing far outside, half way at an edge.
    EXPECT_EQ (image.getPixelAt (pad + 150, pad + 100).getAlpha(), 122);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // Row 2 is 44 px above the shape's top edge, more than twice the blur radius of 20, so the
    // margin is wide enough for the blur to fade out inside the image.
    EXPECT_EQ (image.getPixelAt (pad + 150, 2).getAlpha(), 0);
    // This is the first pixel inside the left edge, half way down, so only the horizontal blur
    // matters. It sees itself and 20 pixels inwards, 231 of the total weight of 441, which gives
    // about 63.9 of 122.
    EXPECT_NEAR (image.getPixelAt (pad, pad + 100).getAlpha(), 122.0 * 231.0 / 441.0, 2.0);   // 21+20+...+1 of 441

    // Monotonic from outside to inside along the middle row.
    for (int x = 1; x < pad + 40; ++x)
        EXPECT_LE (image.getPixelAt (x - 1, pad + 100).getAlpha(), image.getPixelAt (x, pad + 100).getAlpha()) << x;
}

TEST (PanelPainterCache, ZeroSizePanelsAreSafe)
{
    struct Case { const char* name; juce::Rectangle<float> bounds; int spread; };
    const Case cases[] = {
        { "zero width",   { 30.0f, 20.0f, 0.0f, 50.0f }, 0 },
        { "zero height",  { 30.0f, 20.0f, 70.0f, 0.0f }, 0 },
        { "empty",        { 30.0f, 20.0f, 0.0f, 0.0f }, 0 },
        { "empty, spread",{ 30.0f, 20.0f, 0.0f, 0.0f }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = defaultPanelStyle();
        // Fresh colours matter because the check further down expects the paint itself to have
        // filled the cache; an image left by another test would let it pass for nothing.
        style.shadow1Colour = juce::Colour (0x79000000);   // colours no other test uses
        style.shadow2Colour = juce::Colour (0x3A000000);
        style.shadow1Spread = style.shadow2Spread = (float) c.spread;

        const auto before = shadingCacheStats();
        const auto background = juce::Colour (0xFF808080);
        const auto image = paintPanel (120, 100, c.bounds, style, background);
        const auto after = shadingCacheStats();

        // This holds for the spread case too: there the layer's shape is 6 by 6, but an empty
        // panel still shows nothing.
        EXPECT_TRUE (allPixelsAre (image, background));
        EXPECT_LE (after.entries - before.entries, 2u);

        // The images were made for at least one pixel.
        const int w = std::max (1, juce::roundToInt (c.bounds.getWidth() + 2.0f * (float) c.spread));
        // With zero width the shape is 1 by 50; for the empty panel with spread 3 it is 0 + 2 * 3
        // = 6 each way. The minimum applies after the spread is added.
        const int h = std::max (1, juce::roundToInt (c.bounds.getHeight() + 2.0f * (float) c.spread));
        const auto blursBefore = shadingCacheStats().blurs;
        const auto layer1 = getShadingImage (w, h, style.cornerSize, style.shadow1Colour, style.shadow1Radius);
        EXPECT_EQ (shadingCacheStats().blurs, blursBefore);   // already cached by the paint
        // Radius 52 gives a margin of 110 on each side, so even a shape one pixel wide needs an
        // image 221 wide.
        EXPECT_EQ (layer1.getWidth(), w + 2 * (2 * 52 + 6));
        EXPECT_EQ (layer1.getHeight(), h + 2 * (2 * 52 + 6));
    }
}

//==============================================================================
TEST (PanelPainterBlur, TablesAreTheStandardOnes)
{
    // For the (r + 1)^2 weighted samples of radius r, the multiplier is the
    // smallest one above 256 for which (sum * multiplier) >> shift rounds the
    // mean up: multiplier = ceil (2^shift / (r + 1)^2).
    const juce::uint32 firstMultipliers[] = { 512, 512, 456, 512, 328 };
    const int firstShifts[] = { 9, 11, 12, 13, 13 };
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ (stackBlurMultiplier (r), firstMultipliers[r]);
        EXPECT_EQ (stackBlurShift (r), firstShifts[r]);
    }

    for (int r = 0; r <= 254; ++r)
    {
        // The kernel rises 1, 2, up to r + 1 and falls back to 1, and those weights add up to (r +
        // 1) squared.
        const juce::uint64 weight = (juce::uint64) (r + 1) * (juce::uint64) (r + 1);
        const int shift = stackBlurShift (r);
        const juce::uint64 multiplier = stackBlurMultiplier (r);
        // Ceiling division in integers: the comparison adds one when there is a remainder. For r =
        // 2, 4096 / 9 leaves a remainder, so 455 becomes 456.
        EXPECT_EQ (multiplier, ((juce::uint64) 1 << shift) / weight + (((juce::uint64) 1 << shift) % weight != 0));
        EXPECT_GT (multiplier, 256u) << r;
        EXPECT_LE (multiplier, 512u) << r;
        // This is why the multiplier is rounded up. For r = 2, 255 * 9 * 455 shifted by 12 gives
        // 254, so flat white would darken with each pass; with 456 it gives 255.
        EXPECT_EQ ((255 * weight * multiplier) >> shift, 255u) << r;   // a flat 255 stays 255
    }
    EXPECT_EQ (stackBlurMultiplier (254), 259u);
    EXPECT_EQ (stackBlurShift (254), 24);
}

TEST (PanelPainterBlur, FlatImagesStayFlatInEveryFormat)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
    {
        SCOPED_TRACE ((int) format);
        juce::Image image (format, 37, 23, true, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour (0xC8643219));
        // A deep copy is needed, since assigning a juce::Image shares its pixels and the blur
        // would change both. It is taken after the fill because RGB drops the alpha and a single
        // channel keeps nothing else, so the stored colour depends on the format.
        const auto before = image.createCopy();
        stackBlur (image, 9);
        EXPECT_TRUE (imagesEqual (image, before));
    }
}

TEST (PanelPainterBlur, ASpotSpreadsEvenlyAndKeepsItsMass)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::SingleChannel })
    {
        SCOPED_TRACE ((int) format);
        // The spot covers 18 to 22 and the blur carries it to 12 and 28 at most, well inside 0 to
        // 40, so no mass is lost or repeated at the image's edges.
        const int size = 41, centre = 20, radius = 6;
        juce::Image image (format, size, size, true, juce::SoftwareImageType());
        image.clear ({ centre - 2, centre - 2, 5, 5 }, juce::Colours::white);
        stackBlur (image, radius);

        double mass = 0.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                mass += image.getPixelAt (x, y).getAlpha();

        EXPECT_NEAR (mass, 25.0 * 255.0, 25.0 * 255.0 * 0.05);   // the shifts round down a little
        EXPECT_EQ (image.getPixelAt (centre - 2 - radius - 1, centre).getAlpha(), 0);   // reach ends at the radius
        // Column 13 sees the spot's first two columns with weights 2 and 1, so 3 / 49 of the white
        // in the horizontal direction, enough to survive rounding down in both passes.
        EXPECT_GT (image.getPixelAt (centre - 2 - radius + 1, centre).getAlpha(), 0);

        // Symmetric: exactly left to right and top to bottom; across the two
        // directions up to the rounding of the first pass.
        for (int d = 0; d <= radius + 3; ++d)
        {
            // The offset runs to 9, one past the last pixel the blur can reach at 2 + 6 = 8, so
            // the comparison covers the whole profile and the zero beyond it.
            const auto v = image.getPixelAt (centre + d, centre).getAlpha();
            EXPECT_EQ (image.getPixelAt (centre - d, centre).getAlpha(), v) << d;
            EXPECT_EQ (image.getPixelAt (centre, centre + d).getAlpha(), image.getPixelAt (centre, centre - d).getAlpha()) << d;
            EXPECT_NEAR (image.getPixelAt (centre, centre + d).getAlpha(), v, 1) << d;
        }
    }
}

TEST (PanelPainterBlur, EdgePixelsRepeatBeyondTheImage)
{
    // A column of white at the left edge blurs as if the white went on outside.
    juce::Image image (juce::Image::SingleChannel, 30, 5, true, juce::SoftwareImageType());
    // The white fills the full height, so blurring vertically changes nothing and the values along
    // row 2 come from the horizontal weights alone.
    image.clear ({ 0, 0, 1, 5 }, juce::Colours::white);
    stackBlur (image, 4);

    // Weights of the 9-tap triangle 1 2 3 4 5 4 3 2 1 over 25; pixel 0 sees the
    // white at -4 .. 0 (weights 1+2+3+4+5 = 15).
    EXPECT_NEAR (image.getPixelAt (0, 2).getAlpha(), 255.0 * 15.0 / 25.0, 1.0);
    // One pixel further in, the repeated white is seen only at -4 .. -1 relative to the pixel,
    // with weights 1+2+3+4 = 10, so about 102. Pixel 5 is beyond the radius of 4 and gets none.
    EXPECT_NEAR (image.getPixelAt (1, 2).getAlpha(), 255.0 * 10.0 / 25.0, 1.0);
    EXPECT_EQ (image.getPixelAt (5, 2).getAlpha(), 0);

    // Radius 0 or less leaves the image alone; radii above 254 are clamped.
    auto copy = image.createCopy();
    stackBlur (copy, 0);
    EXPECT_TRUE (imagesEqual (copy, image));
    juce::Image tiny (juce::Image::ARGB, 3, 2, true, juce::SoftwareImageType());
    tiny.clear (tiny.getBounds(), juce::Colours::white);
    // Even the clamped radius of 254 is far wider than this 3 by 2 image, so nearly all samples
    // are repeated edge pixels. White must still come out as full white.
    stackBlur (tiny, 1000);
    EXPECT_EQ (tiny.getPixelAt (1, 1).getARGB(), 0xFFFFFFFFu);
}

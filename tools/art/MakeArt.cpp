// Draws ZOLV's images and writes them as PNG files:
//
//   zolv-make-art RESOURCES_FOLDER
//
// reads the embedded fonts from RESOURCES_FOLDER and (re)writes ZOLV_BGA.png,
// ZOLV_KNOB_PINK.png, ZOLV_KNOB_BLUE.png, ZOLV_KNOB_WHITE.png, ZOLV_SLIDER_WHITE.png
// and "ZOLV GRID.png" there. Everything is drawn from fixed numbers with JUCE's
// software renderer, so two runs give the same bytes.
//
// The background is drawn in the editor's own 880 x 416 coordinates at twice the
// scale; the editor draws it scaled by one half. Knob faces are rotationally
// symmetric apart from the pointer (which points straight up), because the knob code
// turns the whole image.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

using namespace juce;

namespace
{
constexpr float pi = MathConstants<float>::pi;

constexpr int editorWidth = 880;
constexpr int editorHeight = 416;
constexpr int backgroundScale = 2;

// Default rotary range of a JUCE slider: 1.2 pi to 2.8 pi, clockwise from 12 o'clock.
constexpr float knobStartAngle = -0.8f * pi;
constexpr float knobEndAngle = 0.8f * pi;

namespace palette
{
    const Colour accent { 0xffd368ac };
    const Colour accentLight { 0xffe79acb };
    const Colour accentDeep { 0xff9c3f7d };
    const Colour bone { 0xffcecdc9 };
    const Colour paper { 0xfff2f1ee };
    const Colour slate { 0xff4f6b74 };
    const Colour displayInk { 0xff231f1f };
    const Colour header { 0xff121011 };
    const Colour bodyTop { 0xff1e1a1b };
    const Colour bodyBottom { 0xff141112 };
    const Colour cardTop { 0xff272223 };
    const Colour cardBottom { 0xff1c1819 };
    const Colour well { 0xff110f10 };
    const Colour tickBright { 0xffa29c9d };
    const Colour tickDim { 0xff575152 };
}

struct Typefaces
{
    Typeface::Ptr medium, light, bold, jost;
};

Typeface::Ptr loadTypeface (const File& file)
{
    MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return {};

    return Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

Font makeFont (const Typeface::Ptr& typeface, float height, float tracking = 0.0f)
{
    Font font (typeface);
    font.setHeight (height);
    font.setExtraKerningFactor (tracking);
    return font;
}

Rectangle<float> circle (float centreX, float centreY, float radius)
{
    return { centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius };
}

// The outline of a line of text, its ink centred on (centreX, centreY).
Path textPath (const String& text, const Font& font, float centreX, float centreY)
{
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    Path path;
    glyphs.createPath (path);

    const auto ink = path.getBounds();
    path.applyTransform (AffineTransform::translation (centreX - ink.getCentreX(), centreY - ink.getCentreY()));
    return path;
}

// One path per glyph, so single letters can take their own colour.
Array<Path> glyphPaths (const String& text, const Font& font, float centreX, float centreY)
{
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    Path whole;
    glyphs.createPath (whole);
    const auto ink = whole.getBounds();
    const auto shift = AffineTransform::translation (centreX - ink.getCentreX(), centreY - ink.getCentreY());

    Array<Path> paths;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        Path glyph;
        glyphs.getGlyph (i).createPath (glyph);
        glyph.applyTransform (shift);
        paths.add (glyph);
    }

    return paths;
}

// The level scale shared by the threshold handle and the waveform display:
// 0 dB at the top, -20 dB at 70 % of the span, -60 dB at the bottom.
float dbToY (float db, float top, float bottom)
{
    db = jlimit (-60.0f, 0.0f, db);
    const auto span = jmax (1.0f, bottom - top);
    const auto upper = 0.7f * span;

    if (db >= -20.0f)
        return top + (-db / 20.0f) * upper;

    return top + upper + ((-20.0f - db) / 40.0f) * (span - upper);
}

//==============================================================================
// The editor background.

class BackgroundPainter
{
public:
    explicit BackgroundPainter (const Typefaces& typefacesToUse)
        : typefaces (typefacesToUse),
          image (Image::ARGB, editorWidth * backgroundScale, editorHeight * backgroundScale, true),
          device (image),
          g (image)
    {
        g.addTransform (AffineTransform::scale ((float) backgroundScale));
    }

    Image paint()
    {
        paintBody();
        paintCard ({ 24.0f, 80.0f, 344.0f, 320.0f });
        paintCard ({ 376.0f, 80.0f, 364.0f, 320.0f });
        paintHeader();
        paintLogo();

        // The six main knobs: four small ones in a row, the two large pink ones below.
        for (int i = 0; i < 4; ++i)
            paintKnobSeat ({ 48.0f + 80.0f * (float) i, 112.0f, 64.0f, 64.0f }, 7);

        paintKnobSeat ({ 56.0f, 224.0f, 128.0f, 128.0f }, 11);
        paintKnobSeat ({ 216.0f, 224.0f, 128.0f, 128.0f }, 11);
        paintCaptions();

        paintThresholdTrack ({ 392.0f, 144.0f, 32.0f, 240.0f });
        paintDisplaySeat ({ 432.0f, 144.0f, 304.0f, 224.0f });
        paintSideLogo();

        return image;
    }

private:
    // A soft shadow, blurred in device pixels so it is as smooth as the rest.
    void shadow (const Path& shape, Colour colour, float radius, Point<float> offset)
    {
        Path scaled (shape);
        scaled.applyTransform (AffineTransform::scale ((float) backgroundScale));
        DropShadow (colour,
                    roundToInt (radius * (float) backgroundScale),
                    (offset * (float) backgroundScale).roundToInt())
            .drawForPath (device, scaled);
    }

    void paintBody()
    {
        g.setGradientFill (ColourGradient::vertical (palette::bodyTop, 64.0f, palette::bodyBottom, (float) editorHeight));
        g.fillRect (0, 0, editorWidth, editorHeight);

        // A faint cool light from the upper left and a pink glow behind the side logo.
        g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.035f), 200.0f, 120.0f,
                                           Colours::white.withAlpha (0.0f), 760.0f, 120.0f, true));
        g.fillRect (0, 0, editorWidth, editorHeight);

        g.setGradientFill (ColourGradient (palette::accent.withAlpha (0.10f), 810.0f, 236.0f,
                                           palette::accent.withAlpha (0.0f), 810.0f, 420.0f, true));
        g.fillRect (700, 64, 180, editorHeight - 64);
    }

    void paintCard (Rectangle<float> area)
    {
        Path outline;
        outline.addRoundedRectangle (area, 14.0f);

        shadow (outline, Colours::black.withAlpha (0.55f), 16.0f, { 0.0f, 6.0f });

        g.setGradientFill (ColourGradient::vertical (palette::cardTop, area.getY(), palette::cardBottom, area.getBottom()));
        g.fillPath (outline);

        // A light edge along the top, fading out toward the bottom.
        g.setGradientFill (ColourGradient::vertical (Colours::white.withAlpha (0.09f), area.getY(),
                                                     Colours::white.withAlpha (0.015f), area.getBottom()));
        g.drawRoundedRectangle (area.reduced (0.5f), 13.5f, 1.0f);
    }

    void paintHeader()
    {
        const Rectangle<float> strip (0.0f, 0.0f, (float) editorWidth, 64.0f);

        // Shadow that the strip casts on the body below it.
        g.setGradientFill (ColourGradient::vertical (Colours::black.withAlpha (0.45f), 64.0f,
                                                     Colours::black.withAlpha (0.0f), 78.0f));
        g.fillRect (0.0f, 64.0f, (float) editorWidth, 14.0f);

        g.setGradientFill (ColourGradient::vertical (palette::header.brighter (0.08f), 0.0f, palette::header, 64.0f));
        g.fillRect (strip);

        g.setColour (Colours::black.withAlpha (0.8f));
        g.fillRect (0.0f, 63.0f, (float) editorWidth, 1.0f);
        g.setColour (Colours::white.withAlpha (0.04f));
        g.fillRect (0.0f, 64.0f, (float) editorWidth, 1.0f);
    }

    // The word mark under the info panel's hitbox (32, 0, 128, 64).
    void paintLogo()
    {
        const auto font = makeFont (typefaces.jost, 38.0f, 0.05f);
        const auto letters = glyphPaths ("ZOLV", font, 96.0f, 32.0f);

        for (int i = 0; i < letters.size(); ++i)
        {
            g.setColour (i == 1 ? palette::accent : palette::paper);
            g.fillPath (letters.getReference (i));
        }
    }

    // The recessed seat of a knob: scale ticks around it, a dark well and the shadow
    // the knob casts into the well.
    void paintKnobSeat (Rectangle<float> knob, int tickCount)
    {
        const auto centre = knob.getCentre();
        const auto size = knob.getWidth();
        const bool large = size > 100.0f;

        const auto innerTick = 0.5f * size + (large ? 6.0f : 3.5f);
        const auto outerTick = 0.5f * size + (large ? 11.0f : 6.5f);

        for (int i = 0; i < tickCount; ++i)
        {
            const auto t = (float) i / (float) (tickCount - 1);
            const auto angle = knobStartAngle + t * (knobEndAngle - knobStartAngle);
            const bool major = i == 0 || i == tickCount - 1 || i == tickCount / 2;
            const Point<float> direction (std::sin (angle), -std::cos (angle));

            Path tick;
            tick.startNewSubPath (centre + direction * innerTick);
            tick.lineTo (centre + direction * outerTick);

            g.setColour (major ? palette::tickBright : palette::tickDim);
            g.strokePath (tick, PathStrokeType (large ? 1.6f : 1.2f, PathStrokeType::curved, PathStrokeType::rounded));
        }

        const auto wellRadius = 0.5f * size + 1.0f;
        Path well;
        well.addEllipse (circle (centre.x, centre.y, wellRadius));

        g.setGradientFill (ColourGradient (palette::well, centre.x, centre.y,
                                           palette::well.brighter (0.15f), centre.x + wellRadius, centre.y, true));
        g.fillPath (well);

        // Contact shadow, a little below the centre as if lit from above.
        const auto shadowCentre = centre.translated (0.0f, 0.04f * size);
        ColourGradient contact (Colours::black.withAlpha (0.75f), shadowCentre.x, shadowCentre.y,
                                Colours::black.withAlpha (0.0f), shadowCentre.x + 0.53f * size, shadowCentre.y, true);
        contact.addColour (0.78, Colours::black.withAlpha (0.6f));
        g.setGradientFill (contact);
        g.fillEllipse (circle (shadowCentre.x, shadowCentre.y, 0.53f * size));

        // The rim reads as inset: dark at the top, a faint light at the bottom.
        g.setGradientFill (ColourGradient::vertical (Colours::black.withAlpha (0.7f), centre.y - wellRadius,
                                                     Colours::white.withAlpha (0.07f), centre.y + wellRadius));
        g.drawEllipse (circle (centre.x, centre.y, wellRadius - 0.5f), 1.0f);
    }

    void paintCaptions()
    {
        const auto small = makeFont (typefaces.bold, 10.0f, 0.16f);
        const char* smallNames[] = { "IN", "DEBLEED", "HOLD", "OUT" };

        g.setColour (palette::bone.withAlpha (0.78f));

        for (int i = 0; i < 4; ++i)
            g.fillPath (textPath (smallNames[i], small, 80.0f + 80.0f * (float) i, 192.0f));

        const auto large = makeFont (typefaces.bold, 13.0f, 0.18f);
        g.setColour (palette::paper.withAlpha (0.92f));
        g.fillPath (textPath ("REDUCTION", large, 120.0f, 376.0f));
        g.fillPath (textPath ("TAIL", large, 280.0f, 376.0f));

        // A hairline between the two rows.
        g.setColour (Colours::black.withAlpha (0.45f));
        g.fillRect (44.0f, 210.0f, 304.0f, 1.0f);
        g.setColour (Colours::white.withAlpha (0.045f));
        g.fillRect (44.0f, 211.0f, 304.0f, 1.0f);
    }

    // The groove that the threshold handle travels in, with level ticks on the same
    // scale as the display's threshold line.
    void paintThresholdTrack (Rectangle<float> slider)
    {
        const auto half = slider.getWidth() * 0.5f;
        const auto top = slider.getY() + 15.5f;
        const auto bottom = slider.getY() + jmax (slider.getHeight() - 3.0f, 0.0f) + 1.5f - half;
        const auto centreX = slider.getCentreX();

        Path groove;
        groove.addRoundedRectangle (Rectangle<float> (centreX - 3.0f, top - 6.0f, 6.0f, bottom - top + 12.0f), 3.0f);

        g.setColour (Colours::black.withAlpha (0.85f));
        g.fillPath (groove);
        g.setGradientFill (ColourGradient::vertical (palette::accent.withAlpha (0.0f), top,
                                                     palette::accent.withAlpha (0.22f), bottom));
        g.fillRect (centreX - 1.0f, top, 2.0f, bottom - top);
        g.setGradientFill (ColourGradient::vertical (Colours::black.withAlpha (0.6f), top - 6.0f,
                                                     Colours::white.withAlpha (0.08f), bottom + 6.0f));
        g.strokePath (groove, PathStrokeType (1.0f));

        const float levels[] = { 0.0f, -5.0f, -10.0f, -15.0f, -20.0f, -30.0f, -40.0f, -50.0f, -60.0f };

        for (auto level : levels)
        {
            const bool major = level == 0.0f || level == -20.0f || level == -60.0f;
            const auto y = dbToY (level, top, bottom);
            const auto length = major ? 7.0f : 4.0f;

            g.setColour (major ? palette::tickBright : palette::tickDim);
            g.fillRect (Rectangle<float> (centreX - 8.0f - length, y - 0.5f, length, 1.0f));
        }
    }

    // The display paints itself; its rounded corners show what lies behind.
    void paintDisplaySeat (Rectangle<float> display)
    {
        Path outline;
        outline.addRoundedRectangle (display, 13.5f);

        shadow (outline, Colours::black.withAlpha (0.7f), 10.0f, { 0.0f, 3.0f });
        g.setColour (palette::displayInk);
        g.fillPath (outline);
    }

    // The product name standing up along the right edge; the advanced panel covers it
    // while open.
    void paintSideLogo()
    {
        const auto centreX = 806.0f;
        const auto centreY = 228.0f;
        const auto upright = AffineTransform::rotation (-0.5f * pi, centreX, centreY);

        auto name = textPath ("ZOLV", makeFont (typefaces.jost, 96.0f, 0.03f), centreX, centreY);
        name.applyTransform (upright);

        const auto bounds = name.getBounds();
        g.setGradientFill (ColourGradient::vertical (palette::accentLight, bounds.getY(),
                                                     palette::accentDeep, bounds.getBottom()));
        g.fillPath (name);

        auto tagline = textPath (String (CharPointer_UTF8 ("DRUM GATE  \xc2\xb7  DE-BLEED")), makeFont (typefaces.medium, 9.5f, 0.32f),
                                 bounds.getRight() + 14.0f, centreY);
        tagline.applyTransform (AffineTransform::rotation (-0.5f * pi, bounds.getRight() + 14.0f, centreY));
        g.setColour (palette::bone.withAlpha (0.55f));
        g.fillPath (tagline);

        g.setColour (palette::accent.withAlpha (0.85f));
        g.fillPath (textPath ("VELGAR", makeFont (typefaces.bold, 8.5f, 0.5f), centreX + 6.0f, 392.0f));
    }

    const Typefaces& typefaces;
    Image image;
    Graphics device;
    Graphics g;
};

//==============================================================================
// Knob faces and the threshold handle.

struct KnobLook
{
    Colour bodyCentre, bodyEdge, capCentre, capEdge, pointer, highlight;
};

// Drawn on a 256-unit square. Only radial shading, so turning the image turns the pointer
// and nothing else.
Image paintKnob (int size, const KnobLook& look)
{
    Image image (Image::ARGB, size, size, true);
    Graphics g (image);
    g.addTransform (AffineTransform::scale ((float) size / 256.0f));

    constexpr float c = 128.0f;

    g.setColour (Colour (0xe00a0909));
    g.fillEllipse (circle (c, c, 121.0f));

    ColourGradient body (look.bodyCentre, c, c, look.bodyEdge, c + 118.0f, c, true);
    body.addColour (0.8, look.bodyCentre.interpolatedWith (look.bodyEdge, 0.45f));
    g.setGradientFill (body);
    g.fillEllipse (circle (c, c, 118.0f));

    g.setColour (look.highlight);
    g.drawEllipse (circle (c, c, 116.5f), 2.0f);

    // The raised cap: a dark step, then a face that is lighter toward its edge.
    g.setColour (Colours::black.withAlpha (0.28f));
    g.drawEllipse (circle (c, c, 91.0f), 5.0f);

    ColourGradient cap (look.capCentre, c, c, look.capEdge, c + 88.0f, c, true);
    g.setGradientFill (cap);
    g.fillEllipse (circle (c, c, 88.0f));

    g.setColour (look.highlight.withMultipliedAlpha (0.7f));
    g.drawEllipse (circle (c, c, 87.0f), 1.5f);

    // The pointer, straight up.
    g.setColour (Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (c - 8.0f, c - 108.0f, 16.0f, 52.0f, 8.0f);
    g.setColour (look.pointer);
    g.fillRoundedRectangle (c - 6.0f, c - 106.0f, 12.0f, 48.0f, 6.0f);

    return image;
}

// The threshold handle: a white disc with a pink bar on the threshold line.
Image paintHandle()
{
    constexpr int size = 80;
    constexpr float c = 40.0f;

    Image image (Image::ARGB, size, size, true);
    Graphics g (image);

    ColourGradient shade (Colours::black.withAlpha (0.55f), c, c + 3.0f, Colours::black.withAlpha (0.0f), c + 36.0f, c + 3.0f, true);
    shade.addColour (0.7, Colours::black.withAlpha (0.4f));
    g.setGradientFill (shade);
    g.fillEllipse (circle (c, c + 3.0f, 36.0f));

    ColourGradient body (Colours::white, c, c, Colour (0xffd9d6d1), c + 27.0f, c, true);
    body.addColour (0.75, Colour (0xfff0eeea));
    g.setGradientFill (body);
    g.fillEllipse (circle (c, c, 27.0f));

    g.setColour (Colours::black.withAlpha (0.3f));
    g.drawEllipse (circle (c, c, 26.5f), 1.2f);

    g.setColour (palette::accentDeep);
    g.fillRoundedRectangle (c - 13.0f, c - 4.0f, 26.0f, 8.0f, 4.0f);
    g.setColour (palette::accent);
    g.fillRoundedRectangle (c - 12.0f, c - 3.0f, 24.0f, 6.0f, 3.0f);

    return image;
}

// A layout grid in the editor's coordinates at twice the scale: a line every 8 units,
// a stronger one every 32 and an accent every 128, over a transparent ground.
Image paintGrid()
{
    constexpr int width = 2248;
    constexpr int height = 1152;

    Image image (Image::ARGB, width, height, true);
    Graphics g (image);

    auto lineColour = [] (int unit)
    {
        if (unit % 128 == 0) return palette::accent.withAlpha (0.35f);
        if (unit % 32 == 0)  return Colours::white.withAlpha (0.14f);
        return Colours::white.withAlpha (0.05f);
    };

    for (int unit = 0; unit * backgroundScale < width; unit += 8)
    {
        g.setColour (lineColour (unit));
        g.fillRect (unit * backgroundScale, 0, 1, height);
    }

    for (int unit = 0; unit * backgroundScale < height; unit += 8)
    {
        g.setColour (lineColour (unit));
        g.fillRect (0, unit * backgroundScale, width, 1);
    }

    // The editor's own area.
    g.setColour (palette::accent.withAlpha (0.6f));
    g.drawRect (0, 0, editorWidth * backgroundScale, editorHeight * backgroundScale, 2);

    return image;
}

// A rough picture of the editor at 1x built from the images alone (knobs at a few
// settings, the handle at -24 dB, the display's frame), for judging the artwork.
Image paintPreview (const Image& background, const Image& pinkKnob, const Image& blueKnob,
                    const Image& whiteKnob, const Image& handle)
{
    Image image (Image::ARGB, editorWidth, editorHeight, true);
    Graphics g (image);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);
    g.drawImage (background, image.getBounds().toFloat(), RectanglePlacement::fillDestination);

    auto knob = [&g] (const Image& face, Rectangle<float> area, float position)
    {
        const auto angle = knobStartAngle + position * (knobEndAngle - knobStartAngle);
        const auto scale = area.getWidth() / (float) face.getWidth();
        g.drawImageTransformed (face, AffineTransform::rotation (angle, (float) face.getWidth() * 0.5f, (float) face.getHeight() * 0.5f)
                                          .scaled (scale)
                                          .translated (area.getX(), area.getY()));
    };

    knob (whiteKnob, { 48.0f, 112.0f, 64.0f, 64.0f }, 0.5f);
    knob (blueKnob, { 128.0f, 112.0f, 64.0f, 64.0f }, 0.3f);
    knob (blueKnob, { 208.0f, 112.0f, 64.0f, 64.0f }, 0.65f);
    knob (whiteKnob, { 288.0f, 112.0f, 64.0f, 64.0f }, 0.5f);
    knob (pinkKnob, { 56.0f, 224.0f, 128.0f, 128.0f }, 1.0f);
    knob (pinkKnob, { 216.0f, 224.0f, 128.0f, 128.0f }, 0.35f);

    const auto handleCentre = 144.0f + dbToY (-24.0f, 15.5f, 222.5f);
    g.drawImage (handle, Rectangle<float> (392.0f, std::round (handleCentre - 16.0f), 32.0f, 32.0f));

    g.setColour (Colour (0xff231f1f));
    g.fillRoundedRectangle (433.5f, 145.5f, 301.0f, 221.0f, 12.0f);
    g.setColour (Colour (0xffd368ad));
    g.drawRoundedRectangle (433.5f, 145.5f, 301.0f, 221.0f, 12.0f, 3.0f);
    g.fillRect (435, (int) std::round (144.0f + dbToY (-24.0f, 15.5f, 222.5f)) - 4, 302, 3);

    for (int i = 0; i < 4; ++i)
    {
        g.setColour (i == 1 ? Colour (0xffd368ac) : Colour (0xff4f6c74));
        g.fillRoundedRectangle (456.0f + 64.0f * (float) i, 112.0f, 64.0f, 36.0f, 12.0f);
    }

    g.setColour (Colour (0xff383838));
    for (auto r : { Rectangle<float> (172, 15, 438, 34), Rectangle<float> (610, 15, 34, 34), Rectangle<float> (656, 15, 68, 34),
                    Rectangle<float> (736, 15, 34, 34), Rectangle<float> (782, 15, 50, 34) })
        g.fillRoundedRectangle (r, 12.0f);

    return image;
}

bool writePng (const Image& image, const File& file)
{
    MemoryOutputStream png;

    if (! PNGImageFormat().writeImageToStream (image, png))
        return false;

    if (! file.replaceWithData (png.getData(), png.getDataSize()))
        return false;

    std::cout << file.getFileName() << ": " << image.getWidth() << " x " << image.getHeight()
              << ", " << png.getDataSize() << " bytes" << std::endl;
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2 && ! (argc == 4 && String (argv[2]) == "--preview"))
    {
        std::cerr << "usage: zolv-make-art RESOURCES_FOLDER [--preview PREVIEW.png]" << std::endl;
        return 2;
    }

    ScopedJuceInitialiser_GUI juce;

    const auto folder = File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    Typefaces typefaces;
    typefaces.medium = loadTypeface (folder.getChildFile ("MontserratMedium.ttf"));
    typefaces.light = loadTypeface (folder.getChildFile ("MontserratLight.ttf"));
    typefaces.bold = loadTypeface (folder.getChildFile ("MontserratBold.ttf"));
    typefaces.jost = loadTypeface (folder.getChildFile ("JostBlack.ttf"));

    if (typefaces.medium == nullptr || typefaces.light == nullptr || typefaces.bold == nullptr || typefaces.jost == nullptr)
    {
        std::cerr << "The fonts are missing from " << folder.getFullPathName() << " (run scripts/fetch-fonts.sh)" << std::endl;
        return 1;
    }

    const KnobLook pink { Colour (0xffe283c0), Colour (0xffa9468a), Colour (0xffc85b9f), Colour (0xffdf7fbd),
                          Colours::white, Colours::white.withAlpha (0.22f) };
    const KnobLook blue { Colour (0xff6a8893), Colour (0xff3a5058), Colour (0xff465f68), Colour (0xff5e7b86),
                          Colours::white, Colours::white.withAlpha (0.18f) };
    const KnobLook white { Colour (0xfff7f6f3), Colour (0xffb4b1ac), Colour (0xffdcd9d4), Colour (0xfff4f3f0),
                           palette::displayInk, Colours::white.withAlpha (0.8f) };

    const auto background = BackgroundPainter (typefaces).paint();
    const auto pinkKnob = paintKnob (256, pink);
    const auto blueKnob = paintKnob (128, blue);
    const auto whiteKnob = paintKnob (128, white);
    const auto handle = paintHandle();

    bool written = writePng (background, folder.getChildFile ("ZOLV_BGA.png"))
                && writePng (pinkKnob, folder.getChildFile ("ZOLV_KNOB_PINK.png"))
                && writePng (blueKnob, folder.getChildFile ("ZOLV_KNOB_BLUE.png"))
                && writePng (whiteKnob, folder.getChildFile ("ZOLV_KNOB_WHITE.png"))
                && writePng (handle, folder.getChildFile ("ZOLV_SLIDER_WHITE.png"))
                && writePng (paintGrid(), folder.getChildFile ("ZOLV GRID.png"));

    if (written && argc == 4)
        written = writePng (paintPreview (background, pinkKnob, blueKnob, whiteKnob, handle),
                            File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    if (! written)
    {
        std::cerr << "Could not write the images into " << folder.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}

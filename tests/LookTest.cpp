// Fonts, colours and the look-and-feel classes, drawn headless into images.

#include "look/Colours.h"
#include "look/Fonts.h"
#include "look/RezoLookAndFeel.h"
#include "look/TransparentButtonLNF.h"
#include "look/TransparentCalloutLaf_Global.h"
#include "look/VelDialogLookAndFeel.h"
#include "look/VelGlobalLNF.h"
#include "look/VelgarHitboxLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace zolv;

namespace
{
// Labels for failure messages. The final return covers a value outside the enum, so the function
// always returns a printable string.
const char* nameOf (EmbeddedTypeface which)
{
    switch (which)
    {
        case EmbeddedTypeface::montserratMedium: return "Montserrat Medium";
        case EmbeddedTypeface::montserratLight:  return "Montserrat Light";
        case EmbeddedTypeface::montserratBold:   return "Montserrat Bold";
        case EmbeddedTypeface::jostBlack:        return "Jost Black";
    }
    return "?";
}

juce::Image blankImage (int w, int h)
{
    // The image starts cleared, so an alpha of 0 later means that nothing was drawn there. The
    // software image type keeps the drawing and the reading of pixels off the platform's native
    // image backend.
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first because the loop runs over the first image only; a larger second
    // image would otherwise pass on the part they share.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;

    return true;
}

bool isFullyTransparent (const juce::Image& image)
{
    // An image without pixels also counts as transparent, so callers that need a real image must
    // check that separately.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

/** The text laid out and drawn by a glyph arrangement of its own. (Graphics' text
    calls would share one cached layout between fonts that differ only in their
    typeface, as JUCE 7 compares fonts by name, style and size.) */
juce::Image textImage (const juce::Font& font, const juce::String& text)
{
    // White on a cleared image leaves the shape of the glyphs in the alpha channel. The baseline
    // is at y 44, and anything beyond 120 x 60 is cut off, so a comparison covers only that area.
    auto image = blankImage (120, 60);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    juce::GlyphArrangement layout;
    layout.addLineOfText (font, text, 4.0f, 44.0f);
    layout.draw (g);
    return image;
}
} // namespace

//==============================================================================
TEST (LookFonts, TheFourTypefacesAreReadFromTheEmbeddedFontFiles)
{
    ensureFontsLoaded();

    struct Case { EmbeddedTypeface which; const char* family; const char* style; };
    const Case cases[] = {
        { EmbeddedTypeface::montserratMedium, "Montserrat", "Medium" },
        { EmbeddedTypeface::montserratLight,  "Montserrat", "Light" },
        { EmbeddedTypeface::montserratBold,   "Montserrat", "Bold" },
        { EmbeddedTypeface::jostBlack,        "Jost",       "Black" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.which));
        const auto typeface = embeddedTypeface (c.which);
        ASSERT_NE (typeface, nullptr);
        EXPECT_TRUE (typeface->getName().contains (c.family)) << typeface->getName();
        // The weight may be reported in the family name or in the style, so the two are joined
        // before searching for it.
        EXPECT_TRUE ((typeface->getName() + " " + typeface->getStyle()).contains (c.style))
            << typeface->getName() << " / " << typeface->getStyle();

        // Created once: every later request hands out the same object.
        ensureFontsLoaded();
        EXPECT_EQ (embeddedTypeface (c.which), typeface);
    }
}

TEST (LookFonts, EachMakerSetsItsFamilyStyleTypefaceAndFallback)
{
    struct Case
    {
        const char* maker;
        std::function<juce::Font (float)> make;
        const char* family;
        bool bold;
        EmbeddedTypeface typeface;
        bool fallback;
    };

    // fontLight carries its weight in the family name with the bold flag off. The two Strict
    // makers report the same name and flag as their plain counterparts and differ in fallback
    // alone, which is why fallback has a column of its own.
    const Case cases[] = {
        { "fontBold",         fontBold,         "Montserrat",       true,  EmbeddedTypeface::montserratBold,   true },
        { "fontLight",        fontLight,        "Montserrat Light", false, EmbeddedTypeface::montserratLight,  true },
        { "fontMedium",       fontMedium,       "Montserrat",       false, EmbeddedTypeface::montserratMedium, true },
        { "fontJost",         fontJost,         "Jost",             false, EmbeddedTypeface::jostBlack,        false },
        { "fontBoldStrict",   fontBoldStrict,   "Montserrat",       true,  EmbeddedTypeface::montserratBold,   false },
        { "fontMediumStrict", fontMediumStrict, "Montserrat",       false, EmbeddedTypeface::montserratMedium, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maker);
        const auto font = c.make (14.0f);
        EXPECT_EQ (font.getTypefaceName(), juce::String (c.family));
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_FALSE (font.isItalic());
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        // Name and bold flag do not prove which face will draw: fontJost reports plain "Jost" but
        // must hold Jost Black. Comparing the typeface objects settles it.
        EXPECT_EQ (primaryTypeface (font), embeddedTypeface (c.typeface));
        EXPECT_EQ (isFallbackEnabled (font), c.fallback);

        // The framework clamps the height.
        EXPECT_FLOAT_EQ (c.make (0.0f).getHeight(), 0.1f);
        EXPECT_FLOAT_EQ (c.make (1.0e6f).getHeight(), 10000.0f);

        // A different height keeps the typeface.
        EXPECT_EQ (primaryTypeface (font.withHeight (30.0f)), embeddedTypeface (c.typeface));
    }
}

TEST (LookFonts, TypefaceResolutionFollowsTheNameAndTheBoldFlag)
{
    struct Case { juce::Font font; EmbeddedTypeface expected; };

    // Names match without regard to case. "Montserrat Light" stays light even when bold is set,
    // while the other Montserrat names follow the bold flag, including "Montserrat Medium". Jost
    // has one face for both. Any other name here gives medium, bold or not, and "Helvetica Light"
    // shows that the word Light alone decides nothing.
    const Case cases[] = {
        { juce::Font ("Montserrat Light", 14.0f, juce::Font::bold),   EmbeddedTypeface::montserratLight },
        { juce::Font ("montserrat light", 14.0f, juce::Font::plain),  EmbeddedTypeface::montserratLight },
        { juce::Font ("MONTSERRAT", 14.0f, juce::Font::bold),         EmbeddedTypeface::montserratBold },
        { juce::Font ("Montserrat", 14.0f, juce::Font::plain),        EmbeddedTypeface::montserratMedium },
        { juce::Font ("Montserrat Medium", 14.0f, juce::Font::bold),  EmbeddedTypeface::montserratBold },
        { juce::Font ("Montserrat", "Bold", 14.0f),                   EmbeddedTypeface::montserratBold },
        { juce::Font ("Jost", 14.0f, juce::Font::plain),              EmbeddedTypeface::jostBlack },
        { juce::Font ("JOST BLACK", 14.0f, juce::Font::bold),         EmbeddedTypeface::jostBlack },
        { juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain), EmbeddedTypeface::montserratMedium },
        { juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold),  EmbeddedTypeface::montserratMedium },
        { juce::Font (juce::Font::getDefaultSerifFontName(), 14.0f, juce::Font::plain),     EmbeddedTypeface::montserratMedium },
        { juce::Font ("Helvetica Light", 14.0f, juce::Font::plain),   EmbeddedTypeface::montserratMedium },
        { juce::Font ("Arial", 14.0f, juce::Font::bold),              EmbeddedTypeface::montserratMedium },
    };

    // Both looks live through the whole loop and are asked for every font, so an answer that
    // depended on an earlier request would show up as a mismatch.
    VelGlobalLNF global;
    RezoLookAndFeel rezo;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.font.getTypefaceName() + (c.font.isBold() ? " bold" : "")).toStdString());
        const auto expected = embeddedTypeface (c.expected);
        // Stops here if the fonts did not load, since two null pointers would compare equal
        // further down.
        ASSERT_NE (expected, nullptr);

        const auto resolved = typefaceForFont (c.font);
        ASSERT_NE (resolved, nullptr);
        // The embedded face is reached through primaryTypeface(), because the resolved typeface
        // also has to carry the fallback that the next check asks for.
        EXPECT_EQ (primaryTypeface (juce::Font (resolved)), expected) << "expected " << nameOf (c.expected);
        EXPECT_TRUE (isFallbackEnabled (juce::Font (resolved)));

        // Both look-and-feels with a font override answer the same way.
        EXPECT_EQ (global.getTypefaceForFont (c.font), resolved);
        // Compared by pointer, so repeated requests for the same font must return the same object
        // and not merely an equivalent one.
        EXPECT_EQ (rezo.getTypefaceForFont (c.font), resolved);
    }
}

TEST (LookFonts, TheFrameworksDefaultFontResolvesToMontserratMediumThroughTheDefaultLook)
{
    // The framework asks the default look-and-feel for the typeface of every font
    // that has none set, and caches the answer by name and style.
    VelGlobalLNF look;
    // The default look has to be in place before the cache is cleared and the fonts are resolved.
    // Otherwise an answer cached under an earlier look could be returned and this one never asked.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    juce::Typeface::clearTypefaceCache();

    // A font finds its typeface only when asked, so both lookups must happen while the local look
    // is still the default.
    const auto resolved = primaryTypeface (juce::Font (14.0f));
    const auto resolvedBold = primaryTypeface (juce::Font ("Montserrat", 14.0f, juce::Font::bold));

    // The look is a local object, so the default pointer must be reset before the test returns.
    // Clearing the cache again keeps the typefaces found here from reaching later tests.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();

    EXPECT_EQ (resolved, embeddedTypeface (EmbeddedTypeface::montserratMedium));
    EXPECT_EQ (resolvedBold, embeddedTypeface (EmbeddedTypeface::montserratBold));
}

TEST (LookFonts, GlyphFallbackDrawsMissingCharactersFromTheSystemFontOnlyWhenOn)
{
    // U+2603 (a snowman) is not in Montserrat; the system's sans-serif font has it.
    const juce::String missing = juce::String::charToString ((juce::juce_wchar) 0x2603);
    // The escapes spell an e with an acute accent in UTF-8. A hex escape runs on for as long as
    // hex digits follow, so the letter t and the space are what end these; a following letter such
    // as e would be swallowed.
    const juce::String latin = juce::CharPointer_UTF8 ("Gate \xc3\xa9t\xc3\xa9 42");

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    fontMedium (20.0f).getGlyphPositions (missing, glyphs, offsets);
    // One character must give one glyph, or reading the first entry below would be out of range or
    // ambiguous.
    ASSERT_EQ (glyphs.size(), 1);
    // Glyph 0 is a font's missing-glyph entry. If the system font has no snowman either, fallback
    // has nothing different to draw and the comparisons below would fail because of the machine,
    // so the test is skipped.
    if (glyphs[0] == 0)
        GTEST_SKIP() << "the system's default sans-serif font has no U+2603";

    // Characters the embedded font has draw the same with and without fallback.
    EXPECT_TRUE (imagesEqual (textImage (fontMedium (20.0f), latin), textImage (fontMediumStrict (20.0f), latin)));
    EXPECT_TRUE (imagesEqual (textImage (fontBold (20.0f), latin), textImage (fontBoldStrict (20.0f), latin)));

    // A missing one draws differently: the system font's glyph, or the embedded
    // font's missing-glyph box.
    EXPECT_FALSE (imagesEqual (textImage (fontMedium (20.0f), missing), textImage (fontMediumStrict (20.0f), missing)));
    EXPECT_FALSE (imagesEqual (textImage (fontBold (20.0f), missing), textImage (fontBoldStrict (20.0f), missing)));
    // The line goes from the embedded font to the system font and back. This checks only that such
    // a mixed run still draws something.
    EXPECT_FALSE (isFullyTransparent (textImage (fontMedium (20.0f), "a" + missing + "b")));
}

//==============================================================================
TEST (LookColours, ToggleColoursForOffAndOn)
{
    struct Case { bool on; juce::uint32 background, text, hover; };
    // The text stays white in both states; only the background and its hover shade change. The
    // four shades are the same values as toggleOff, toggleOffHover, accent and accentHover in the
    // palette test below.
    const Case cases[] = {
        { false, 0xFF2D2D2D, 0xFFFFFFFF, 0xFF4C4C4C },
        { true,  0xFFD368AC, 0xFFFFFFFF, 0xFFDC91C2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.on ? "on" : "off");
        const auto colours = toggleColours (c.on);
        EXPECT_EQ (colours.background.getARGB(), c.background);
        EXPECT_EQ (colours.text.getARGB(), c.text);
        EXPECT_EQ (colours.hover.getARGB(), c.hover);
    }
}

TEST (LookColours, PaletteMatchesTheWrittenValues)
{
    struct Case { const char* written; juce::Colour colour; };
    // Threshold and accent differ by one step of blue, AD against AC. They are separate entries,
    // so neither can be replaced by the other without failing here. The letter case of the written
    // value does not matter to the parser.
    const Case cases[] = {
        { "FF231F1F", colours::waveformBackground },
        { "FF4F6B74", colours::waveformInputFill },
        { "FF1b1b1b", colours::waveformInputLine },
        { "FFCECDC9", colours::waveformEnvelope },
        { "FFD368AD", colours::threshold },
        { "FFD368AC", colours::accent },
        { "FFDC91C2", colours::accentHover },
        { "FF2D2D2D", colours::toggleOff },
        { "FF4C4C4C", colours::toggleOffHover },
        { "FF1C1C1C", colours::hitboxHover },
        { "FFFFFFFF", colours::text },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), juce::Colour::fromString (c.written).getARGB()) << c.written;
}

//==============================================================================
TEST (LookDialog, SetsTheWindowBackgroundAndFillsTextFieldsRounded)
{
    VelDialogLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xFF4C4C4Cu);

    juce::TextEditor editor;
    // The size matches the one passed to the drawing calls below, so it makes no difference
    // whether the look reads its arguments or the editor's bounds.
    editor.setSize (100, 40);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF2D2D2D));

    auto image = blankImage (100, 40);
    {
        // The Graphics object ends with this block, so all drawing is complete before the pixels
        // are read.
        juce::Graphics g (image);
        look.fillTextEditorBackground (g, 100, 40, editor);
        look.drawTextEditorOutline (g, 100, 40, editor);   // not focused: no outline
    }

    EXPECT_EQ (image.getPixelAt (50, 20).getARGB(), 0xFF2D2D2Du);
    EXPECT_EQ (image.getPixelAt (50, 0).getARGB(), 0xFF2D2D2Du);   // no white outline on the top edge
    // The centre of this pixel is 11.5 px from the corner's arc centre in both directions, about
    // 16.3 px in a straight line. That is more than the radius of 12, so the fill must not touch
    // it.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);             // outside the 12 px corner
    EXPECT_EQ (image.getPixelAt (99, 39).getAlpha(), 0);
}

TEST (LookDialog, WindowBorderAndTitleBarDrawNothing)
{
    VelDialogLookAndFeel look;
    // The last argument keeps the window off the desktop, so no native window is needed to run
    // this.
    juce::DocumentWindow window ("dialog", juce::Colours::red, 0, false);

    auto image = blankImage (60, 30);
    {
        juce::Graphics g (image);
        look.drawResizableWindowBorder (g, 60, 30, juce::BorderSize<int> (4), window);
        // Passes no icon, so the override has to cope with a null image pointer.
        look.drawDocumentWindowTitleBar (window, g, 60, 30, 0, 30, nullptr, true);
    }

    EXPECT_TRUE (isFullyTransparent (image));
}

TEST (LookButtons, TransparentButtonLookDrawsNothingAndIsOneInstance)
{
    // Compares addresses: every call must return the same object, because buttons keep referring
    // to the look they were given.
    EXPECT_EQ (&transparentButtonLNF(), &transparentButtonLNF());

    juce::TextButton button ("Visible text");
    button.setLookAndFeel (&transparentButtonLNF());
    button.setSize (80, 30);
    // The button has text and is switched on, which an ordinary look would show. An empty picture
    // therefore means that the background and the text are both suppressed.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isFullyTransparent (button.createComponentSnapshot (button.getLocalBounds())));
    button.setLookAndFeel (nullptr);
}

namespace
{
// A text button that also reports a hover level. The look receives a plain juce::Button reference,
// so it has to discover the second base class by itself. The level is fixed by the test instead of
// being animated.
struct HoverButton : public juce::TextButton, public HoverLevelSource
{
    float level = 0.0f;
    float getHoverLevel() const noexcept override { return level; }
};
} // namespace

TEST (LookButtons, HitboxFillFollowsTheHoverLevelOrTheButtonState)
{
    struct Case
    {
        const char* name;
        bool hoverSource;
        float level;
        bool highlighted;
        bool down;
        int expectedAlpha;   // at the centre; 0 means nothing drawn
    };

    // Full strength is an alpha of 0.8 x 255 = 204, and a hover level scales it: 0.5 gives 102 and
    // 0.25 gives 51. Once a button supplies a level, the highlighted and down flags no longer
    // count, so a pressed button at 0.001 still draws nothing.
    const Case cases[] = {
        { "plain, idle",                 false, 0.0f,    false, false, 0 },
        { "plain, highlighted",          false, 0.0f,    true,  false, 204 },
        { "plain, down",                 false, 0.0f,    false, true,  204 },
        { "hover level 1",               true,  1.0f,    false, false, 204 },
        { "hover level 0.5",             true,  0.5f,    false, false, 102 },
        { "hover level 0.25",            true,  0.25f,   false, false, 51 },
        { "hover level 0.001, pressed",  true,  0.001f,  true,  true,  0 },
        { "hover level 0",               true,  0.0f,    true,  false, 0 },
    };

    VelgarHitboxLNF look;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HoverButton hoverButton;
        juce::TextButton plainButton;
        hoverButton.level = c.level;
        // The cast gives both branches the same type, so the reference binds to one of the two
        // buttons and no copy is made.
        juce::Button& button = c.hoverSource ? static_cast<juce::Button&> (hoverButton) : plainButton;
        button.setSize (128, 64);

        auto image = blankImage (128, 64);
        {
            juce::Graphics g (image);
            // The red passed as the background colour must not show; the checks below expect the
            // hitbox grey instead.
            look.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
        }

        const auto centre = image.getPixelAt (64, 32);
        EXPECT_EQ (centre.getAlpha(), c.expectedAlpha);

        if (c.expectedAlpha > 0)
        {
            // Low alpha costs precision. At alpha 51 a component of 28 is stored as 5.6 rounded to
            // 6, which reads back as 30, hence the tolerance of 2.
            for (const int channel : { centre.getRed(), centre.getGreen(), centre.getBlue() })
                EXPECT_NEAR (channel, 0x1C, 2);   // the image stores premultiplied colour
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);   // rounded corner
        }
        else
        {
            EXPECT_TRUE (isFullyTransparent (image));
        }
    }
}

TEST (LookCallout, DrawsNoBoxAndHasNoBorder)
{
    TransparentCalloutLaf_Global look;
    juce::Component parent, content;
    parent.setSize (300, 200);
    content.setSize (100, 50);

    // Given a parent, the box is placed inside it and needs no desktop window. It is declared
    // after the parent and content it refers to, so it is destroyed before them.
    juce::CallOutBox box (content, { 100, 100, 10, 10 }, &parent);
    EXPECT_EQ (look.getCallOutBoxBorderSize (box), 0);

    // A shape that a normal call-out would fill. It covers most of the image, so any background
    // drawn from it would leave visible pixels.
    juce::Path shape;
    shape.addRectangle (0.0f, 0.0f, 50.0f, 50.0f);
    juce::Image cached;
    auto image = blankImage (60, 60);
    {
        juce::Graphics g (image);
        look.drawCallOutBoxBackground (box, g, shape, cached);
    }
    EXPECT_TRUE (isFullyTransparent (image));
}

//==============================================================================
namespace
{
// Three quarters of pi to either side of straight up, that is -135 to +135 degrees, so the whole
// range covers 270 degrees.
constexpr float startAngle = -2.35619449f;
constexpr float endAngle = 2.35619449f;

/** A rotary slider of the given size and knob type, at `proportion` of its range. */
struct Knob
{
    Knob (int w, int h, const juce::var& knobType, double proportion, juce::LookAndFeel& look)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Without a text box the knob gets the whole component area, which the expected image
        // relies on.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRotaryParameters (startAngle, endAngle, true);
        // With a range of 0 to 1 the value equals the proportion. The range must be set before the
        // value, which would otherwise be fitted to the slider's default range.
        slider.setRange (0.0, 1.0);
        slider.setValue (proportion, juce::dontSendNotification);
        // A void type leaves the property unset, which is a different case from a type name that
        // has no image.
        if (! knobType.isVoid())
            slider.getProperties().set ("knob_type", knobType);
        slider.setLookAndFeel (&look);
        slider.setSize (w, h);
    }

    // The look belongs to the caller and must outlive the knob. Detaching it here means that the
    // slider holds no reference to it when it is destroyed.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Image snapshot() { return slider.createComponentSnapshot (slider.getLocalBounds()); }

    juce::Slider slider;
};

/** The knob image turned by `angle` about its centre, scaled to the shorter side
    and centred, sampled bilinearly at each pixel centre: worked out here without
    the look-and-feel's transform. */
juce::Image expectedKnob (const juce::Image& source, float angle, int w, int h)
{
    auto result = blankImage (w, h);
    const double iw = source.getWidth(), ih = source.getHeight();
    // The smaller ratio makes the whole image fit. A 256 px image in 90 x 64 is scaled by 0.25 to
    // 64 px, leaving offsets of 13 across and 0 down.
    const double scale = std::min (h / ih, w / iw);
    const double ox = (w - scale * iw) / 2.0, oy = (h - scale * ih) / 2.0;
    const double cosA = std::cos (angle), sinA = std::sin (angle);

    // Returns one channel with colour multiplied by alpha, so that blending neighbours does not
    // pull in the colour of transparent pixels. Positions outside the source count as transparent,
    // which gives the image soft edges.
    const auto sample = [&] (int x, int y, int channel) -> double
    {
        if (x < 0 || y < 0 || x >= source.getWidth() || y >= source.getHeight())
            return 0.0;
        const auto c = source.getPixelAt (x, y);   // unpremultiplied
        const double a = c.getAlpha();
        switch (channel)
        {
            case 0: return a;
            case 1: return c.getRed() * a / 255.0;
            case 2: return c.getGreen() * a / 255.0;
            default: return c.getBlue() * a / 255.0;
        }
    };

    for (int py = 0; py < h; ++py)
    {
        for (int px = 0; px < w; ++px)
        {
            // Undo the translation and the scale, then the rotation about the centre.
            const double ux = (px + 0.5 - ox) / scale - iw / 2.0;
            // Works backwards from the target pixel to its place in the source, so each target
            // pixel gets exactly one value and no gaps appear. The half added here and removed
            // below accounts for pixel centres. At 90 x 64 and angle 0, column 13 maps to -126
            // from the centre, then to source position 1.5, an even blend of columns 1 and 2.
            const double uy = (py + 0.5 - oy) / scale - ih / 2.0;
            const double sx = cosA * ux + sinA * uy + iw / 2.0 - 0.5;
            const double sy = -sinA * ux + cosA * uy + ih / 2.0 - 0.5;
            // Rounds down and does not truncate: -0.3 must become -1 with a fraction of 0.7.
            // Truncating to 0 would give a negative weight.
            const int x0 = (int) std::floor (sx), y0 = (int) std::floor (sy);
            const double fx = sx - x0, fy = sy - y0;

            double v[4];
            for (int ch = 0; ch < 4; ++ch)
                v[ch] = (1 - fx) * (1 - fy) * sample (x0, y0, ch) + fx * (1 - fy) * sample (x0 + 1, y0, ch)
                      + (1 - fx) * fy * sample (x0, y0 + 1, ch) + fx * fy * sample (x0 + 1, y0 + 1, ch);

            // Colour takes components without alpha multiplied in, so they are divided back out.
            // Pixels of zero alpha are skipped, which avoids a division by zero and leaves them
            // cleared.
            if (v[0] > 0.0)
                result.setPixelAt (px, py, juce::Colour ((juce::uint8) juce::roundToInt (v[1] * 255.0 / v[0]),
                                                         (juce::uint8) juce::roundToInt (v[2] * 255.0 / v[0]),
                                                         (juce::uint8) juce::roundToInt (v[3] * 255.0 / v[0]),
                                                         (juce::uint8) juce::roundToInt (v[0])));
        }
    }

    return result;
}

/** Mean absolute difference of the premultiplied channels. */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    // The result runs from 0 to 255, averaged over four channels and all pixels. Multiplying by
    // alpha makes colour differences count less where a pixel is nearly transparent. Both images
    // must have the same size and must not be empty.
    double total = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            total += std::abs (p.getAlpha() - q.getAlpha());
            total += std::abs (p.getRed() * p.getAlpha() - q.getRed() * q.getAlpha()) / 255.0;
            total += std::abs (p.getGreen() * p.getAlpha() - q.getGreen() * q.getAlpha()) / 255.0;
            total += std::abs (p.getBlue() * p.getAlpha() - q.getBlue() * q.getAlpha()) / 255.0;
        }
    }
    return total / (4.0 * a.getWidth() * a.getHeight());
}
} // namespace

TEST (LookKnob, KnobImagesPerType)
{
    RezoLookAndFeel look;

    struct Case { const char* type; int size; };
    // Size 0 stands for no image: the returned image is then invalid and reports zero width and
    // height. Names are matched with regard to case, so "Pink" finds nothing although "pink" does.
    const Case cases[] = { { "blue", 128 }, { "pink", 256 }, { "white", 128 },
                           { "black", 0 }, { "", 0 }, { "Pink", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        const auto image = look.getKnobImage (c.type);
        EXPECT_EQ (image.isValid(), c.size > 0);
        EXPECT_EQ (image.getWidth(), c.size);
        EXPECT_EQ (image.getHeight(), c.size);
    }

    // Loaded through the image cache: a second look-and-feel shares the decoded image.
    RezoLookAndFeel other;
    // Comparing two images with == asks whether they share the same pixel data, not whether their
    // pixels look alike, so a second decoded copy would fail.
    EXPECT_TRUE (look.getKnobImage ("pink") == other.getKnobImage ("pink"));
}

TEST (LookKnob, KnobWithoutAnImageIsDrawnByTheBaseLook)
{
    RezoLookAndFeel rezo;
    juce::LookAndFeel_V4 base;

    // Covers a slider without the property as well as names that have no image. All must fall
    // through to the ordinary drawing code.
    for (const juce::var& type : { juce::var(), juce::var ("black"), juce::var ("green") })
    {
        SCOPED_TRACE (type.toString().toStdString());
        Knob withRezo (70, 60, type, 0.3, rezo);
        Knob withBase (70, 60, type, 0.3, base);
        const auto drawn = withRezo.snapshot();
        // Guards the comparison below, which two blank images would also pass. The match has to be
        // exact, so the look must not alter any slider colour that the base drawing uses.
        EXPECT_FALSE (isFullyTransparent (drawn));
        EXPECT_TRUE (imagesEqual (drawn, withBase.snapshot()));
    }
}

TEST (LookKnob, KnobImageTurnsToTheValuesAngleScaledAndCentred)
{
    RezoLookAndFeel look;

    struct Case { const char* type; int w, h; double proportion; };
    // The proportions stand for -135, 0, 135, -67.5 and 81 degrees. The non-square sizes check the
    // centring on each axis separately.
    const Case cases[] = {
        { "pink",  64, 64, 0.0 },
        { "pink",  90, 64, 0.5 },    // wider than tall: centred horizontally
        { "pink",  56, 80, 1.0 },    // taller than wide: centred vertically
        { "blue",  48, 48, 0.25 },
        { "white", 72, 72, 0.8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.w) + "x" + juce::String (c.h)
                      + " at " + juce::String (c.proportion));
        const auto source = look.getKnobImage (c.type);
        // An invalid source would make the expected image meaningless, so the test stops before
        // the scale is worked out from its size.
        ASSERT_TRUE (source.isValid());

        Knob knob (c.w, c.h, c.type, c.proportion, look);
        const auto drawn = knob.snapshot();
        // The same linear mapping from value to angle that the slider is expected to pass to the
        // look.
        const float angle = startAngle + (float) c.proportion * (endAngle - startAngle);

        const double atAngle = meanDifference (drawn, expectedKnob (source, angle, c.w, c.h));
        // The renderer and the hand-written sampling round differently, so the images are close
        // but not identical. The limit is an average on a scale of 0 to 255.
        EXPECT_LT (atAngle, 2.0);

        // Any other angle matches far worse: the image really turned to this one.
        for (const float offset : { -0.6f, -0.2f, 0.2f, 0.6f, 3.14159265f })
            EXPECT_GT (meanDifference (drawn, expectedKnob (source, angle + offset, c.w, c.h)), 2.0 * atAngle + 0.5)
                << "offset " << offset;

        // Nothing is drawn outside the centred square of the shorter side.
        const int side = std::min (c.w, c.h);
        // For 90 x 64 the square is 64 px wide and starts at column 13, so it covers columns 13 to
        // 76.
        const int left = (c.w - side) / 2, top = (c.h - side) / 2;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                // One pixel of margin on each side allows for soft edges: in the 90 x 64 case,
                // only columns below 12 or above 77 must be empty. At 135 degrees the corners of
                // the turned image reach past the square, so the 56 x 80 case passes only if those
                // corners leave nothing visible.
                if (x < left - 1 || x > left + side || y < top - 1 || y > top + side)
                {
                    ASSERT_EQ (drawn.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
                }
            }
    }
}

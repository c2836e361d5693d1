#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zolv
{
/** The four embedded typefaces. Each is created once per process from its
    embedded font file, on first use, and kept until the process ends. */
enum class EmbeddedTypeface
{
    montserratMedium,
    montserratLight,
    montserratBold,
    jostBlack
};

/** Creates the four typefaces (Medium, Light, Bold, Jost, in that order) if they
    do not exist yet. Safe to call from any thread: concurrent first calls create
    each typeface once. Every font maker calls it first. */
void ensureFontsLoaded();

/** One of the four typefaces, as read from its font file. */
juce::Typeface::Ptr embeddedTypeface (EmbeddedTypeface which);

/** The six font makers. Each font's typeface is set explicitly to one of the four
    embedded typefaces, under the family name and style listed here; the height
    is clamped to 0.1 .. 10000.

    Glyph fallback: JUCE 7's Font has no switch for it, so a font carries it in its
    typeface. The makers give their fonts a process-wide face that draws with the
    embedded typeface and, where fallback is on, takes characters the embedded
    font lacks from the system's default sans-serif font; with fallback off such
    characters show the font's own missing-glyph box. Use primaryTypeface() and
    isFallbackEnabled() to read these back.
    (JUCE 7's Graphics caches text layouts by font name, style and size, so the
    same text drawn at the same place with, say, fontMedium and fontMediumStrict
    of one size shares a layout; this only shows for characters the embedded
    font lacks.) */
juce::Font fontBold (float size);         // "Montserrat", bold  -> Montserrat Bold,   fallback on
juce::Font fontLight (float size);        // "Montserrat Light"  -> Montserrat Light,  fallback on
juce::Font fontMedium (float size);       // "Montserrat"        -> Montserrat Medium, fallback on
juce::Font fontJost (float size);         // "Jost"              -> Jost Black,        fallback off
juce::Font fontBoldStrict (float size);   // "Montserrat", bold  -> Montserrat Bold,   fallback off
juce::Font fontMediumStrict (float size); // "Montserrat"        -> Montserrat Medium, fallback off

/** Maps any font (including the framework's own default fonts) to one of the
    embedded typefaces, by the font's typeface name n (lower case):
      n contains "montserrat": Light if n also contains "light", else Bold if the
                               font is bold, else Medium;
      n contains "jost":       Jost Black;
      anything else:           Montserrat Medium.
    Montserrat Medium stands in for a typeface that could not be created. The
    returned face has glyph fallback on, as the framework's own fonts do. */
juce::Typeface::Ptr typefaceForFont (const juce::Font& font);

/** The embedded typeface a font draws with (its typeface resolved as drawing
    would resolve it), or null when that is none of the four. */
juce::Typeface::Ptr primaryTypeface (const juce::Font& font);

/** Whether the font takes missing glyphs from other fonts (see above). A font
    whose typeface is none of the embedded faces reports true, as the framework
    resolves it with fallback. */
bool isFallbackEnabled (const juce::Font& font);

} // namespace zolv

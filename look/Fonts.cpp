/*
 * Turns embedded font data into JUCE typefaces that can borrow missing characters from the
 * system's sans-serif font. A registry, built once, loads each font, reads its character map and
 * wraps it in two faces, one with fallback and one without. Such a face splits text into runs by
 * character coverage, sends each run to the font that draws it, and marks borrowed glyph numbers
 * so that later outline requests reach the same font. The functions at the end build fonts from
 * these faces, map a requested font to a face, and look through a face to the typeface inside it.
 */
#include "look/Fonts.h"

#include "BinaryData.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace zolv
{
namespace
{
//==============================================================================
/** The characters a TrueType font maps to a glyph other than the missing-glyph
    glyph, read from its character map (formats 4 and 12). */
class CharacterCoverage
{
public:
    // The font bytes are read only during construction; later lookups use the ranges alone.
    // Reading must come before merging, because covers() relies on sorted ranges that do not
    // overlap.
    CharacterCoverage (const void* fontData, size_t size)
        : bytes (static_cast<const uint8_t*> (fontData)), numBytes (size)
    {
        readCharacterMap();
        mergeRanges();
    }

    bool covers (juce::juce_wchar c) const noexcept
    {
        const auto code = (uint32_t) c;
        // This finds the first range that starts after the code, so only the one before it can
        // contain the code. With ranges 0x20-0x7E and 0xA0-0xFF, code 0x80 lands on the second,
        // steps back to the first and fails because 0x80 is above 0x7E.
        auto it = std::upper_bound (ranges.begin(), ranges.end(), code,
                                    [] (uint32_t v, const Range& r) { return v < r.first; });

        if (it == ranges.begin())
            return false;

        --it;
        return code <= it->second;
    }

    bool isEmpty() const noexcept { return ranges.empty(); }

private:
    using Range = std::pair<uint32_t, uint32_t>;

    const uint8_t* bytes;
    size_t numBytes;
    std::vector<Range> ranges;

    bool inside (size_t offset, size_t length) const noexcept
    {
        // Comparing the length with the remaining bytes avoids computing offset + length, which
        // could wrap around. The subtraction itself cannot wrap because the offset has been
        // checked first.
        return bytes != nullptr && offset <= numBytes && length <= numBytes - offset;
    }

    // TrueType numbers are big-endian, so the high byte comes first. A read outside the data
    // yields 0 instead of failing, and the table readers below depend on that for truncated fonts.
    uint32_t u16 (size_t offset) const noexcept
    {
        return inside (offset, 2) ? (uint32_t) ((bytes[offset] << 8) | bytes[offset + 1]) : 0u;
    }

    uint32_t u32 (size_t offset) const noexcept
    {
        return inside (offset, 4) ? ((u16 (offset) << 16) | u16 (offset + 2)) : 0u;
    }

    // Walks the font's table directory to "cmap", then picks one of its subtables. Leaving early
    // keeps the ranges empty, which isEmpty() reports and the faces treat as a reason not to use
    // fallback.
    void readCharacterMap()
    {
        const auto numTables = u16 (4);
        size_t cmap = 0;

        for (uint32_t i = 0; i < numTables; ++i)
        {
            // The directory starts after a 12-byte header and has 16 bytes per table: the tag
            // comes first and the table's offset sits 8 bytes in.
            const size_t record = 12 + 16 * (size_t) i;

            if (inside (record, 16) && std::equal (bytes + record, bytes + record + 4, "cmap"))
                cmap = u32 (record + 8);
        }

        if (cmap == 0 || ! inside (cmap, 4))
            return;

        // Prefer the full Unicode map (format 12) over the basic plane one (format 4).
        size_t format4 = 0, format12 = 0;
        const auto numSubtables = u16 (cmap + 2);

        for (uint32_t i = 0; i < numSubtables; ++i)
        {
            const size_t record = cmap + 4 + 8 * (size_t) i;
            const auto platform = u16 (record);
            const auto encoding = u16 (record + 2);
            // Subtable offsets count from the start of "cmap", not from the start of the font.
            const size_t subtable = cmap + u32 (record + 4);
            // Platform 0 is Unicode; platform 3 is Windows, where encoding 1 covers the basic
            // plane and 10 the full range. Other encodings, such as the symbol one, number
            // characters differently and would give false coverage.
            const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));

            if (! unicode || ! inside (subtable, 2))
                continue;

            // The first subtable of each format wins, since several records may offer the same
            // format.
            if (u16 (subtable) == 12 && format12 == 0) format12 = subtable;
            if (u16 (subtable) == 4 && format4 == 0)   format4 = subtable;
        }

        if (format12 != 0)
            readFormat12 (format12);
        else if (format4 != 0)
            readFormat4 (format4);
    }

    // Each 12-byte group holds a first character, a last character and the glyph of the first; the
    // following characters take consecutive glyphs. Whole groups can therefore be stored without
    // visiting their characters.
    void readFormat12 (size_t table)
    {
        const auto numGroups = u32 (table + 12);

        for (uint32_t i = 0; i < numGroups; ++i)
        {
            const size_t group = table + 16 + 12 * (size_t) i;

            // Stopping at the first group outside the data also bounds the loop when the stated
            // group count is far too large.
            if (! inside (group, 12))
                break;

            auto first = u32 (group);
            const auto last = u32 (group + 4);

            // Only the first character of such a group lacks a glyph. A group 0x41-0x43 starting
            // at glyph 0 is stored as 0x42-0x43, while a group of one character ends up with first
            // above last and is dropped.
            if (u32 (group + 8) == 0)   // the first character maps to the missing glyph
                ++first;

            if (first <= last)
                ranges.emplace_back (first, last);
        }
    }

    void readFormat4 (size_t table)
    {
        // The header stores twice the segment count. Four parallel arrays of 16-bit entries
        // follow, with two padding bytes after the end codes. With 2 segments they begin at 14,
        // 20, 24 and 28 bytes from the table's start.
        const size_t segments = u16 (table + 6) / 2;
        const size_t ends = table + 14;
        const size_t starts = ends + 2 * segments + 2;
        const size_t deltas = starts + 2 * segments;
        const size_t rangeOffsets = deltas + 2 * segments;

        for (size_t s = 0; s < segments; ++s)
        {
            const auto start = u16 (starts + 2 * s);
            const auto end = u16 (ends + 2 * s);
            const auto delta = u16 (deltas + 2 * s);
            const size_t rangeOffsetAt = rangeOffsets + 2 * s;
            const auto rangeOffset = u16 (rangeOffsetAt);

            // The format closes its list with a segment starting at 0xffff, which stands for no
            // real character. An inverted segment is skipped as well.
            if (start > end || start == 0xffff)
                continue;

            // The counter is wider than 16 bits, so a segment ending at 0xffff still finishes
            // instead of wrapping to 0.
            for (uint32_t c = start; c <= end; ++c)
            {
                uint32_t glyph = 0;

                if (rangeOffset == 0)
                {
                    // The delta is added modulo 65536, which lets it act as a negative number:
                    // character 0x41 with delta 0xFFC4 gives 0x10005, masked to glyph 5.
                    glyph = (c + delta) & 0xffffu;
                }
                else
                {
                    // The offset is measured in bytes from its own entry in the range-offset
                    // array, not from the table's start. With an offset of 8 and the third
                    // character of a segment, the glyph is read 8 + 4 = 12 bytes after that entry.
                    const size_t at = rangeOffsetAt + rangeOffset + 2 * (c - start);
                    glyph = inside (at, 2) ? u16 (at) : 0u;

                    // A stored 0 already means the missing glyph. Adding the delta to it would
                    // make the character look covered.
                    if (glyph != 0)
                        glyph = (glyph + delta) & 0xffffu;
                }

                if (glyph == 0)
                    continue;

                // Neighbouring characters extend the last range, so a long run takes one entry
                // instead of one per character.
                if (! ranges.empty() && ranges.back().second + 1 == c)
                    ranges.back().second = c;
                else
                    ranges.emplace_back (c, c);
            }
        }
    }

    // Sorts the ranges and joins those that overlap or touch: 0x20-0x40, 0x41-0x5A and 0x50-0x60
    // become 0x20-0x60. Without this, the single candidate checked by covers() might not be the
    // range that holds the code.
    void mergeRanges()
    {
        std::sort (ranges.begin(), ranges.end());
        std::vector<Range> merged;

        for (auto& r : ranges)
        {
            if (! merged.empty() && r.first <= merged.back().second + 1)
                merged.back().second = std::max (merged.back().second, r.second);
            else
                merged.push_back (r);
        }

        ranges = std::move (merged);
    }
};

//==============================================================================
/** A face of one embedded typeface under a family name and style of its own, with
    glyph fallback on or off. It draws every character the embedded font maps with
    that font; with fallback on, the others come from the system's default
    sans-serif typeface (their glyph numbers are offset so that the two fonts'
    glyphs never mix up). */
class EmbeddedFace final : public juce::Typeface
{
public:
    // The embedded typeface must not be null, since the metric getters use it unchecked; the
    // registry creates faces only after loading has succeeded. The coverage is shared, so both
    // faces of a font use one parsed map.
    EmbeddedFace (const juce::String& family, const juce::String& styleName,
                  juce::Typeface::Ptr embedded, std::shared_ptr<const CharacterCoverage> coverageToUse,
                  bool fallbackOn)
        : juce::Typeface (family, styleName),
          primary (std::move (embedded)),
          coverage (std::move (coverageToUse)),
          fallbackEnabled (fallbackOn)
    {
    }

    const juce::Typeface::Ptr& getPrimary() const noexcept   { return primary; }
    bool hasFallback() const noexcept                        { return fallbackEnabled; }

    // Vertical metrics come from the embedded font alone, so borrowed characters do not alter the
    // line height.
    float getAscent() const override                 { return primary->getAscent(); }
    float getDescent() const override                { return primary->getDescent(); }
    float getHeightToPointsFactor() const override   { return primary->getHeightToPointsFactor(); }

    float getStringWidth (const juce::String& text) override
    {
        float width = 0.0f;
        forEachRun (text, [&] (juce::Typeface& face, const juce::String& run, bool)
        {
            width += face.getStringWidth (run);
        });
        return width;
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                            juce::Array<float>& xOffsets) override
    {
        // There is one more offset than there are glyphs: a leading 0, then the right edge of each
        // glyph. Runs with offsets 0, 5, 9 and 0, 6 combine to 0, 5, 9, 15.
        xOffsets.add (0.0f);
        float x = 0.0f;

        forEachRun (text, [&] (juce::Typeface& face, const juce::String& run, bool fromFallback)
        {
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            face.getGlyphPositions (run, runGlyphs, runOffsets);

            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (fromFallback ? runGlyphs[i] + fallbackGlyphOffset : runGlyphs[i]);
                // Index i + 1 skips the run's own leading 0, which would otherwise repeat the end
                // of the previous run.
                xOffsets.add (x + runOffsets[i + 1]);
            }

            x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
        });
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        // faceForGlyph() also rewrites glyphNumber to the chosen font's own numbering, so it must
        // run before the number is passed on.
        if (auto* face = faceForGlyph (glyphNumber))
            return face->getOutlineForGlyph (glyphNumber, path);

        return false;
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override
    {
        if (auto* face = faceForGlyph (glyphNumber))
            return face->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

        return nullptr;
    }

    bool isHinted() const override   { return primary->isHinted(); }

private:
    // Far above TrueType's 16-bit glyph numbers, yet low enough that adding one still fits in an
    // int. Glyph 37 of the fallback font travels as 0x40000025.
    static constexpr int fallbackGlyphOffset = 0x40000000;

    juce::Typeface::Ptr primary;
    std::shared_ptr<const CharacterCoverage> coverage;
    bool fallbackEnabled;

    /** The system's default sans-serif typeface, taken directly from the platform
        so that a look-and-feel resolving fonts to the embedded ones cannot send
        the lookup back here. */
    static juce::Typeface* systemFallback()
    {
        // The lookup happens once, and the static pointer keeps the typeface alive, which is why a
        // raw pointer can be handed out.
        static const juce::Typeface::Ptr face = []
        {
            const juce::Font sans (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain);
            return juce::Font::getDefaultTypefaceForFont (sans);
        }();

        return face.get();
    }

    bool drawsWithFallback (juce::juce_wchar c) const
    {
        // Control characters stay with the embedded font. So does everything when its character
        // map could not be read, because empty coverage would otherwise send the whole text to the
        // system font.
        return fallbackEnabled && c >= 0x20 && ! coverage->isEmpty() && ! coverage->covers (c);
    }

    // Cuts the text into the longest stretches drawn by one font and visits them in order. If only
    // the middle character of three is uncovered, the visitor gets three runs: embedded, fallback,
    // embedded. Width and glyph positions both use this split, so they agree on where fonts
    // change.
    template <typename Visitor>
    void forEachRun (const juce::String& text, Visitor&& visit)
    {
        // A null fallback, whether switched off or unavailable, makes the test below false for
        // every character, so the text becomes one embedded run.
        auto* fallback = fallbackEnabled ? systemFallback() : nullptr;

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto start = t;
            const bool fromFallback = fallback != nullptr && drawsWithFallback (*t);

            // The first character matches its own classification, so each pass consumes at least
            // one character and the outer loop ends.
            while (! t.isEmpty() && (fallback != nullptr && drawsWithFallback (*t)) == fromFallback)
                ++t;

            const juce::String run (start, t);
            visit (fromFallback ? *fallback : *primary, run, fromFallback);
        }
    }

    // Undoes the marking from getGlyphPositions(): a number at or above the offset is reduced in
    // the caller's variable and belongs to the fallback font. The result is null if that font is
    // unavailable or fallback is off, and callers then report no glyph.
    juce::Typeface* faceForGlyph (int& glyphNumber) const
    {
        if (glyphNumber >= fallbackGlyphOffset)
        {
            glyphNumber -= fallbackGlyphOffset;
            return fallbackEnabled ? systemFallback() : nullptr;
        }

        return primary.get();
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedFace)
};

//==============================================================================
struct FontFile
{
    const char* data;
    int size;
};

FontFile fontFileFor (EmbeddedTypeface which)
{
    switch (which)
    {
        case EmbeddedTypeface::montserratLight: return { BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize };
        case EmbeddedTypeface::montserratBold:  return { BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize };
        case EmbeddedTypeface::jostBlack:       return { BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize };
        case EmbeddedTypeface::montserratMedium:
        default:                                return { BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize };
    }
}

/** Family name and style under which each typeface is offered to fonts. */
std::pair<const char*, const char*> familyAndStyleFor (EmbeddedTypeface which)
{
    // Medium and bold share one family and differ by style, while light is a family of its own
    // with the style "Regular". typefaceForFont() follows the same split, taking light from the
    // name and bold from the style.
    switch (which)
    {
        case EmbeddedTypeface::montserratLight: return { "Montserrat Light", "Regular" };
        case EmbeddedTypeface::montserratBold:  return { "Montserrat", "Bold" };
        case EmbeddedTypeface::jostBlack:       return { "Jost", "Regular" };
        case EmbeddedTypeface::montserratMedium:
        default:                                return { "Montserrat", "Regular" };
    }
}

// Sizes the registry's arrays, which are indexed by the enum value without a check, so it must
// exceed the largest one.
constexpr size_t numTypefaces = 4;

size_t indexOf (EmbeddedTypeface which) noexcept { return (size_t) which; }

/** The process-wide typefaces and their faces. Built once, on first use, by the
    thread-safe initialisation of a function-local static. */
class Registry
{
public:
    static const Registry& get()
    {
        static const Registry registry;
        return registry;
    }

    // Returns the bare typeface without the wrapping face, or null if its data could not be
    // loaded.
    juce::Typeface::Ptr typeface (EmbeddedTypeface which) const
    {
        return typefaces[indexOf (which)];
    }

    /** The face fonts use for a typeface; a typeface that could not be created
        is replaced by Montserrat Medium. */
    juce::Typeface::Ptr face (EmbeddedTypeface which, bool fallbackOn) const
    {
        auto& chosen = faces[indexOf (which)][fallbackOn ? 1 : 0];

        // Medium has no further substitute, so the result can still be null, and makeFont()
        // handles that case.
        if (chosen != nullptr || which == EmbeddedTypeface::montserratMedium)
            return chosen;

        return faces[indexOf (EmbeddedTypeface::montserratMedium)][fallbackOn ? 1 : 0];
    }

private:
    std::array<juce::Typeface::Ptr, numTypefaces> typefaces;
    // The second index is 0 for the face without fallback and 1 for the one with it.
    std::array<std::array<juce::Typeface::Ptr, 2>, numTypefaces> faces;

    Registry()
    {
        for (auto which : { EmbeddedTypeface::montserratMedium, EmbeddedTypeface::montserratLight,
                            EmbeddedTypeface::montserratBold, EmbeddedTypeface::jostBlack })
        {
            const auto file = fontFileFor (which);

            // One unusable font is skipped with its slots left null, and loading continues with
            // the others.
            if (file.data == nullptr || file.size <= 0)
                continue;

            auto created = juce::Typeface::createSystemTypefaceFor (file.data, (size_t) file.size);

            if (created == nullptr || created->getName().isEmpty())
                continue;   // the font data could not be read

            const auto coverage = std::make_shared<const CharacterCoverage> (file.data, (size_t) file.size);
            const auto [family, style] = familyAndStyleFor (which);
            auto& slot = faces[indexOf (which)];
            slot[0] = new EmbeddedFace (family, style, created, coverage, false);
            slot[1] = new EmbeddedFace (family, style, created, coverage, true);
            // Moved last because both faces above take their own reference from this pointer;
            // moving it earlier would hand them null.
            typefaces[indexOf (which)] = std::move (created);
        }
    }
};

// Builds the font straight from the registered face, so no lookup by name can replace it or change
// its fallback setting.
juce::Font makeFont (EmbeddedTypeface which, bool fallbackOn, float size)
{
    ensureFontsLoaded();
    const auto& registry = Registry::get();

    if (auto face = registry.face (which, fallbackOn))
        return juce::Font (face).withHeight (size);

    // No embedded font could be read at all: the family and style alone.
    const auto [family, style] = familyAndStyleFor (which);
    return juce::Font (family, style, size);
}

const EmbeddedFace* asEmbeddedFace (const juce::Typeface* typeface)
{
    // The cast gives null for a null pointer as well as for a typeface of another class, so
    // callers need only one test.
    return dynamic_cast<const EmbeddedFace*> (typeface);
}

} // namespace

//==============================================================================
void ensureFontsLoaded()
{
    Registry::get();
}

juce::Typeface::Ptr embeddedTypeface (EmbeddedTypeface which)
{
    return Registry::get().typeface (which);
}

juce::Font fontBold (float size)          { return makeFont (EmbeddedTypeface::montserratBold, true, size); }
juce::Font fontLight (float size)         { return makeFont (EmbeddedTypeface::montserratLight, true, size); }
juce::Font fontMedium (float size)        { return makeFont (EmbeddedTypeface::montserratMedium, true, size); }
// Jost and the two strict variants leave fallback off, so characters they lack remain with the
// embedded font.
juce::Font fontJost (float size)          { return makeFont (EmbeddedTypeface::jostBlack, false, size); }
juce::Font fontBoldStrict (float size)    { return makeFont (EmbeddedTypeface::montserratBold, false, size); }
juce::Font fontMediumStrict (float size)  { return makeFont (EmbeddedTypeface::montserratMedium, false, size); }

// Chooses by name and style, ignoring case. Names matching neither family get Montserrat Medium,
// so a font always maps to an embedded face if that one loaded. The returned face has fallback on.
juce::Typeface::Ptr typefaceForFont (const juce::Font& font)
{
    ensureFontsLoaded();

    const auto name = font.getTypefaceName().toLowerCase();
    auto which = EmbeddedTypeface::montserratMedium;

    if (name.contains ("montserrat"))
    {
        // Light is tested before bold, so a bold "Montserrat Light" still resolves to the light
        // face.
        if (name.contains ("light"))
            which = EmbeddedTypeface::montserratLight;
        else if (font.isBold())
            which = EmbeddedTypeface::montserratBold;
    }
    else if (name.contains ("jost"))
    {
        which = EmbeddedTypeface::jostBlack;
    }

    return Registry::get().face (which, true);
}

// Accepts a font using either a wrapping face or one of the bare embedded typefaces, and returns
// the bare one in both cases. Null means the font is not based on an embedded typeface.
juce::Typeface::Ptr primaryTypeface (const juce::Font& font)
{
    const auto typeface = font.getTypefacePtr();

    if (auto* face = asEmbeddedFace (typeface.get()))
        return face->getPrimary();

    const auto& registry = Registry::get();

    for (auto which : { EmbeddedTypeface::montserratMedium, EmbeddedTypeface::montserratLight,
                        EmbeddedTypeface::montserratBold, EmbeddedTypeface::jostBlack })
        if (typeface != nullptr && typeface == registry.typeface (which))
            return typeface;

    return nullptr;
}

bool isFallbackEnabled (const juce::Font& font)
{
    if (auto* face = asEmbeddedFace (font.getTypefacePtr().get()))
        return face->hasFallback();

    // Fonts that do not use one of the wrapping faces count as having fallback, since only those
    // faces can switch it off here.
    return true;
}

} // namespace zolv

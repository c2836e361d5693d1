/*
 * Checks the resources compiled into the program against the files they were made from and against
 * known facts about their content. One table pairs each embedded name with its data, size and
 * file. The first test walks that table to prove that lookup by name, embedded bytes and disk
 * files agree; the hash and preset tests walk it again. The image, font and preset tests work from
 * the embedded bytes alone, without touching the disk. Lookups that must fail are tried with near
 * misses and with names whose hash equals a real one.
 */
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace
{
// Goes two levels up from the test data directory and then into resources: a data directory of
// /a/tests/data gives /a/resources. Moving the data directory to another depth breaks the first
// test.
juce::File resourceFolder()
{
    return juce::File (ZOLV_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile ("resources");
}

juce::MemoryBlock readResourceFile (const juce::String& relativePath)
{
    juce::MemoryBlock data;
    // The success flag is not looked at. A file that cannot be read leaves the block empty, and
    // the caller's size check then fails.
    resourceFolder().getChildFile (relativePath).loadFileAsData (data);
    return data;
}

// The lookup's hash: h = 31 h + c over the name's bytes as signed chars, 32-bit wrap-around.
uint32_t nameHash (const std::string& name)
{
    // The cast through signed char gives the same hash where plain char is unsigned, and unsigned
    // arithmetic makes the wrap-around well defined. "AB" gives 31 * 65 + 66 = 2081.
    uint32_t hash = 0;

    for (char c : name)
        hash = 31u * hash + static_cast<uint32_t> (static_cast<signed char> (c));

    return hash;
}

struct Resource
{
    const char* name;
    // Bound by reference rather than copied, so the pointer is read when a test uses the entry and
    // not while this table is being initialised.
    const char* const& data;
    int size;
    const char* sourceFile;  // below resources/
    int presetBytes;         // the fixed size of a factory preset, 0 for the others
};

// The order is part of the test: entry i must carry the same name as
// BinaryData::namedResourceList[i], so a new resource has to be inserted at its matching position.
// A non-zero last column also marks the entry as a preset for the canonical form test.
const Resource resources[] = {
    { "ZOLV_BGA_png", BinaryData::ZOLV_BGA_png, BinaryData::ZOLV_BGA_pngSize, "ZOLV_BGA.png", 0 },
    { "ZOLV_GRID_png", BinaryData::ZOLV_GRID_png, BinaryData::ZOLV_GRID_pngSize, "ZOLV GRID.png", 0 },
    { "ZOLV_KNOB_PINK_png", BinaryData::ZOLV_KNOB_PINK_png, BinaryData::ZOLV_KNOB_PINK_pngSize, "ZOLV_KNOB_PINK.png", 0 },
    { "ZOLV_KNOB_BLUE_png", BinaryData::ZOLV_KNOB_BLUE_png, BinaryData::ZOLV_KNOB_BLUE_pngSize, "ZOLV_KNOB_BLUE.png", 0 },
    { "ZOLV_KNOB_WHITE_png", BinaryData::ZOLV_KNOB_WHITE_png, BinaryData::ZOLV_KNOB_WHITE_pngSize, "ZOLV_KNOB_WHITE.png", 0 },
    { "ZOLV_SLIDER_WHITE_png", BinaryData::ZOLV_SLIDER_WHITE_png, BinaryData::ZOLV_SLIDER_WHITE_pngSize, "ZOLV_SLIDER_WHITE.png", 0 },
    { "MontserratMedium_ttf", BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize, "MontserratMedium.ttf", 0 },
    { "MontserratLight_ttf", BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize, "MontserratLight.ttf", 0 },
    { "MontserratBold_ttf", BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize, "MontserratBold.ttf", 0 },
    { "JostBlack_ttf", BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize, "JostBlack.ttf", 0 },
    { "Default_vel", BinaryData::Default_vel, BinaryData::Default_velSize, "presets/Default.vel", 600 },
    { "Kick_Natural_Decay_vel", BinaryData::Kick_Natural_Decay_vel, BinaryData::Kick_Natural_Decay_velSize, "presets/Kick Natural Decay.vel", 991 },
    { "Kick_Starting_Point_vel", BinaryData::Kick_Starting_Point_vel, BinaryData::Kick_Starting_Point_velSize, "presets/Kick Starting Point.vel", 953 },
    { "Kick_Super_Tight_vel", BinaryData::Kick_Super_Tight_vel, BinaryData::Kick_Super_Tight_velSize, "presets/Kick Super Tight.vel", 991 },
    { "Snare_Natural_Decay_vel", BinaryData::Snare_Natural_Decay_vel, BinaryData::Snare_Natural_Decay_velSize, "presets/Snare Natural Decay.vel", 984 },
    { "Snare_Starting_Point_vel", BinaryData::Snare_Starting_Point_vel, BinaryData::Snare_Starting_Point_velSize, "presets/Snare Starting Point.vel", 953 },
    { "Snare_Super_Tight_vel", BinaryData::Snare_Super_Tight_vel, BinaryData::Snare_Super_Tight_velSize, "presets/Snare Super Tight.vel", 991 },
    { "Toms_Natural_Decay_vel", BinaryData::Toms_Natural_Decay_vel, BinaryData::Toms_Natural_Decay_velSize, "presets/Toms Natural Decay.vel", 978 },
    { "Toms_Starting_Point_vel", BinaryData::Toms_Starting_Point_vel, BinaryData::Toms_Starting_Point_velSize, "presets/Toms Starting Point.vel", 953 },
    { "Toms_Super_Tight_vel", BinaryData::Toms_Super_Tight_vel, BinaryData::Toms_Super_Tight_velSize, "presets/Toms Super Tight.vel", 979 },
};

juce::Image decodeImage (const char* name)
{
    // The lookup fills in size, so it has to run before loadFrom. An unknown name or undecodable
    // data both end as a null image, which callers detect with isValid().
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}
} // namespace

TEST (Resources, EveryNameResolvesToItsSourceFileBytes)
{
    // Must stop the test on a mismatch, because the loop indexes namedResourceList with this
    // table's positions and could run past its end.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));

    for (int i = 0; i < (int) std::size (resources); ++i)
    {
        const auto& r = resources[i];
        SCOPED_TRACE (r.name);

        // Starts at a value no resource can have, so a lookup that left it untouched would fail
        // the size check.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (r.name, size);

        ASSERT_NE (data, nullptr);
        // Compares addresses, not contents: the lookup has to hand out the embedded array itself.
        EXPECT_EQ (data, r.data);
        EXPECT_EQ (size, r.size);

        const auto file = readResourceFile (r.sourceFile);
        // Stops here if the sizes differ, since memcmp below reads the same number of bytes from
        // both buffers.
        ASSERT_EQ ((size_t) size, file.getSize());
        EXPECT_EQ (std::memcmp (data, file.getData(), file.getSize()), 0);

        // The checks above still pass when a preset file and its embedded copy change together.
        // The fixed size catches a changed length in that case.
        if (r.presetBytes > 0)
        {
            EXPECT_EQ (size, r.presetBytes);
        }

        EXPECT_STREQ (BinaryData::namedResourceList[i], r.name);
        // The original filename has no folder part: "presets/Kick Super Tight.vel" must be
        // reported as "Kick Super Tight.vel".
        EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename (r.name)),
                   juce::File::createFileWithoutCheckingPath ("/" + juce::String (r.sourceFile)).getFileName());
    }
}

TEST (Resources, NullEmptyAndUnknownNamesFindNothing)
{
    // Near misses of real names: file names instead of resource names, wrong case, a space before
    // or after, a missing or extra ending and an added prefix. The match must be exact over the
    // whole name.
    const char* names[] = {
        nullptr, "", "ZOLV GRID.png", "ZOLV_BGA.png", "Default.vel", "zolv_bga_png", "ZOLV_BGA_PNG",
        "ZOLV_BGA_png ", " ZOLV_BGA_png", "ZOLV_BGA", "ZOLV_BGA_pngSize", "Kick_Super_Tight", "_Default_vel",
    };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // A non-zero start proves that a failed lookup writes 0 instead of leaving the caller's
        // value.
        int size = 1234;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (nullptr), nullptr);
    // This lookup also takes the resource name as its key, not the filename that it returns.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("ZOLV GRID.png"), nullptr);
}

// The file has a space and a dot in its name where the resource name has underscores, so the two
// cannot be used in place of each other.
TEST (Resources, TheGridIsReachedByItsResourceNameNotItsFileName)
{
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("ZOLV GRID.png", size), nullptr);
    EXPECT_EQ (size, 0);

    EXPECT_EQ (BinaryData::getNamedResource ("ZOLV_GRID_png", size), BinaryData::ZOLV_GRID_png);
    EXPECT_EQ (size, BinaryData::ZOLV_GRID_pngSize);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("ZOLV_GRID_png"), "ZOLV GRID.png");
}

// Raising one character by 1 and lowering the next by 31 leaves h = 31 h + c unchanged,
// so every resource name has neighbours that share its hash. None of them may find it.
TEST (Resources, NamesSharingAResourcesHashFindNothing)
{
    for (const auto& r : resources)
    {
        const std::string name (r.name);
        int collisionsTried = 0;

        // Stops one short of the end because each twin changes a pair of neighbours. For the
        // leading "ZO", Z goes from 90 to 91 and O from 79 to 48: 31 * 90 + 79 and 31 * 91 + 48
        // are both 2869.
        for (size_t i = 0; i + 1 < name.size(); ++i)
        {
            auto twin = name;
            twin[i] = (char) (twin[i] + 1);
            twin[i + 1] = (char) (twin[i + 1] - 31);

            // Leaves out twins with a control character, which arise when the second character is
            // below 63: '0' is 48 and would become 17. A character of 31 would become 0 and end
            // the C string early.
            if (twin[i + 1] < 32)
                continue;

            SCOPED_TRACE (name + " / " + twin);
            // Confirms the collision first. Without an equal hash, a failed lookup would say
            // nothing about the comparison that has to follow a hash match.
            ASSERT_EQ (nameHash (twin), nameHash (name));

            int size = 1234;
            EXPECT_EQ (BinaryData::getNamedResource (twin.c_str(), size), nullptr);
            EXPECT_EQ (size, 0);
            ++collisionsTried;
        }

        // Keeps the test from passing for a name whose pairs were all skipped.
        EXPECT_GT (collisionsTried, 0) << name;
    }
}

TEST (Resources, ImagesDecodeAtTheirPixelSizes)
{
    struct Case { const char* name; int width, height; };
    const Case cases[] = {
        { "ZOLV_BGA_png", 1760, 832 },       { "ZOLV_GRID_png", 2248, 1152 },    { "ZOLV_KNOB_PINK_png", 256, 256 },
        { "ZOLV_KNOB_BLUE_png", 128, 128 },  { "ZOLV_KNOB_WHITE_png", 128, 128 }, { "ZOLV_SLIDER_WHITE_png", 80, 80 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = decodeImage (c.name);

        // Stops on a null image, so the size checks below report a real difference and not a
        // failed decode.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }

    // The background covers the whole editor; the knob and handle images are round
    // shapes on a transparent ground.
    const auto background = decodeImage ("ZOLV_BGA_png");

    // The four corners, the centre and one point near the top left. The image is 1760 by 832, so
    // its last pixel is at 1759, 831.
    const std::pair<int, int> opaquePoints[] = { { 0, 0 }, { 1759, 0 }, { 0, 831 }, { 1759, 831 }, { 880, 416 }, { 100, 60 } };

    for (auto [x, y] : opaquePoints)
        EXPECT_EQ (background.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;

    for (const auto* name : { "ZOLV_KNOB_PINK_png", "ZOLV_KNOB_BLUE_png", "ZOLV_KNOB_WHITE_png", "ZOLV_SLIDER_WHITE_png" })
    {
        const auto image = decodeImage (name);
        // These images are square, so the last column index serves for rows too. For the 80 pixel
        // slider handle it is 79, and the middle sample falls at 39, 39.
        const auto last = image.getWidth() - 1;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << name;
        EXPECT_EQ (image.getPixelAt (last, last).getAlpha(), 0) << name;
        EXPECT_EQ (image.getPixelAt (last / 2, last / 2).getAlpha(), 255) << name;
    }
}

// The knob code turns the whole image, so a face must carry its pointer at 12 o'clock and
// look the same at 3, 6 and 9 o'clock.
TEST (Resources, KnobFacesPointStraightUp)
{
    for (const auto* name : { "ZOLV_KNOB_PINK_png", "ZOLV_KNOB_BLUE_png", "ZOLV_KNOB_WHITE_png" })
    {
        SCOPED_TRACE (name);
        const auto image = decodeImage (name);
        ASSERT_TRUE (image.isValid());

        const auto size = image.getWidth();
        const auto centre = size / 2;
        // Samples lie on a circle inside the face. At 256 pixels the radius is 76 (76.8 cut off)
        // and the centre 128, so the top sample is at 128, 52; at 128 pixels the radius is 38 and
        // the top sample is at 64, 26.
        const auto radius = (int) (0.3f * (float) size);

        auto brightness = [&image] (int x, int y) { return image.getPixelAt (x, y).getPerceivedBrightness(); };

        const auto top = brightness (centre, centre - radius);
        // In the order 3, 6 and 9 o'clock; y grows downwards, so adding the radius to y gives 6
        // o'clock.
        const float others[] = { brightness (centre + radius, centre), brightness (centre, centre + radius),
                                 brightness (centre - radius, centre) };

        for (auto other : others)
        {
            // Measured against the 3 o'clock sample, so that entry passes trivially and the other
            // two may each differ from it by 0.03.
            EXPECT_NEAR (other, others[0], 0.03f);
            // The absolute difference accepts a pointer that is brighter than its face as well as
            // a darker one.
            EXPECT_GT (std::abs (top - other), 0.25f);
        }
    }
}

// What a TrueType file says about itself: a name from its naming table (Windows, Unicode,
// US English; 1 family, 2 subfamily, 16 typographic family) and the weight class.
struct FontFile
{
    const uint8_t* bytes;
    size_t size;

    // Reads count bytes as a big-endian number, with bytes past the end of the file counting as 0.
    // The bytes 0x01 0xF4 give 1 * 256 + 244 = 500. A count above 4 would push the first bytes out
    // of the result.
    uint32_t read (size_t offset, int count) const
    {
        uint32_t value = 0;

        for (int i = 0; i < count; ++i)
            value = (value << 8) | (offset + (size_t) i < size ? bytes[offset + (size_t) i] : 0u);

        return value;
    }

    // Walks the table directory: the number of tables is at byte 4 and the 16-byte records begin
    // at byte 12, so record 2 is at 44. Each record starts with its tag and has the table's
    // position 8 bytes in. Returning 0 can mean "not found" because the directory itself occupies
    // the start of the file.
    size_t tableOffset (const char* tag) const
    {
        const auto tables = read (4, 2);

        for (uint32_t i = 0; i < tables; ++i)
        {
            const auto record = 12 + 16 * (size_t) i;

            if (std::memcmp (bytes + record, tag, 4) == 0)
                return read (record + 8, 4);
        }

        return 0;
    }

    int weightClass() const
    {
        const auto os2 = tableOffset ("OS/2");
        return os2 == 0 ? 0 : (int) read (os2 + 4, 2);
    }

    // Returns an empty string when the table or a matching record is absent, which is what the
    // Bold file must give for name 16.
    std::string name (uint32_t nameId) const
    {
        const auto table = tableOffset ("name");

        if (table == 0)
            return {};

        const auto count = read (table + 2, 2);
        // String positions in the records count from this storage area, not from the start of the
        // table or the file.
        const auto strings = table + read (table + 4, 2);

        for (uint32_t i = 0; i < count; ++i)
        {
            const auto record = table + 6 + 12 * (size_t) i;

            // Records for other platforms or languages may hold the same name in another encoding,
            // so all four fields have to match before the text is decoded.
            if (read (record, 2) == 3 && read (record + 2, 2) == 1 && read (record + 4, 2) == 0x409
                && read (record + 6, 2) == nameId)
            {
                const auto length = read (record + 8, 2);
                const auto start = strings + read (record + 10, 2);
                std::string text;

                // The length is in bytes and each character takes two, so "Jost" has length 8 and
                // gives four passes.
                for (uint32_t c = 0; c < length; c += 2)
                    text += (char) read (start + c, 2);  // these names are plain ASCII

                return text;
            }
        }

        return {};
    }
};

TEST (Resources, FontsCreateTypefacesWithTheirFamilies)
{
    struct Case
    {
        const char* name;
        const char* family;             // name 1
        const char* subfamily;          // name 2
        const char* typographicFamily;  // name 16, empty when the file has none
        int weight;
        const char* typefaceName;       // as JUCE's FreeType typeface reports it
        const char* typefaceStyle;
    };

    // FreeType prefers the typographic family, so JUCE on Linux names all three
    // Montserrat files "Montserrat" and tells them apart by style.
    const Case cases[] = {
        { "MontserratMedium_ttf", "Montserrat Medium", "Regular", "Montserrat", 500, "Montserrat", "Medium" },
        { "MontserratLight_ttf", "Montserrat Light", "Regular", "Montserrat", 300, "Montserrat", "Light" },
        { "MontserratBold_ttf", "Montserrat", "Bold", "", 700, "Montserrat", "Bold" },
        { "JostBlack_ttf", "Jost Black", "Regular", "Jost", 900, "Jost", "Black" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr);

        // Only points at the embedded data, which outlives it.
        const FontFile file { reinterpret_cast<const uint8_t*> (data), (size_t) size };
        EXPECT_EQ (file.name (1), c.family);
        EXPECT_EQ (file.name (2), c.subfamily);
        EXPECT_EQ (file.name (16), c.typographicFamily);
        EXPECT_EQ (file.weightClass(), c.weight);

        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName().toStdString(), c.typefaceName);
        EXPECT_EQ (typeface->getStyle().toStdString(), c.typefaceStyle);
        // A positive width shows that the typeface yields usable glyph metrics and not just names.
        EXPECT_GT (typeface->getStringWidth ("ZOLV 0123 dB"), 0.0f);
    }
}

// The factory presets are the exact text JUCE's XmlElement::writeTo produces for them:
// reading one and writing it again with its own line ends gives the same bytes.
TEST (Resources, FactoryPresetsAreCanonicalPresetFiles)
{
    for (const auto& r : resources)
    {
        if (r.presetBytes == 0)
            continue;

        SCOPED_TRACE (r.name);
        const std::string text (r.data, (size_t) r.size);
        const bool isDefault = std::strcmp (r.name, "Default_vel") == 0;

        // Line ends: LF for "Default", CR LF everywhere in the others.
        size_t lineFeeds = 0, carriageReturns = 0;

        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\n')
            {
                ++lineFeeds;
                // The condition must equal "not Default" at each line feed, so a single line end
                // of the wrong kind fails. The test on i protects the look back at the first byte.
                EXPECT_EQ (i > 0 && text[i - 1] == '\r', ! isDefault) << "line end at byte " << i;
            }

            if (text[i] == '\r')
                ++carriageReturns;
        }

        // Together with the check in the loop, equal counts rule out a carriage return that stands
        // alone in the middle of a line.
        EXPECT_EQ (carriageReturns, isDefault ? 0 : lineFeeds);
        EXPECT_EQ (text.back(), '\n');

        const auto xml = juce::parseXML (juce::String::fromUTF8 (r.data, r.size));
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (xml->hasTagName ("ZOLVParams"));
        // The fifteenth child is the learned profile, which Default lacks.
        EXPECT_EQ (xml->getNumChildElements(), isDefault ? 14 : 15);
        EXPECT_EQ (xml->getChildByName ("LEARN_PROFILE") != nullptr, ! isDefault);

        juce::MemoryOutputStream rewritten;
        juce::XmlElement::TextFormat format;
        // Set for both kinds because the line ends do not survive parsing and have to be supplied
        // again for an exact match.
        format.newLineChars = isDefault ? "\n" : "\r\n";
        xml->writeTo (rewritten, format);

        EXPECT_EQ (rewritten.toString().toStdString(), text);
    }
}

TEST (Resources, FactoryPresetsSelectTheirDrumMode)
{
    struct Case { const char* name; const char* mode; };
    const Case cases[] = {
        { "Default_vel", "0.0" },
        { "Kick_Natural_Decay_vel", "1.0" },  { "Kick_Starting_Point_vel", "1.0" },  { "Kick_Super_Tight_vel", "1.0" },
        { "Snare_Natural_Decay_vel", "2.0" }, { "Snare_Starting_Point_vel", "2.0" }, { "Snare_Super_Tight_vel", "2.0" },
        { "Toms_Natural_Decay_vel", "3.0" },  { "Toms_Starting_Point_vel", "3.0" },  { "Toms_Super_Tight_vel", "3.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr);

        const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr);

        auto value = [&xml] (const char* id)
        {
            // Finds a parameter by its id, not by its position. An absent one yields a text that
            // equals no expected value, so the failure message shows what happened.
            auto* param = xml->getChildByAttribute ("id", id);
            return param == nullptr ? juce::String ("(missing)") : param->getStringAttribute ("value");
        };

        // Values are compared as text, so "1" in place of "1.0" would fail.
        EXPECT_EQ (value ("Mode"), c.mode);
        EXPECT_EQ (value ("Mixing"), "1.0");
        EXPECT_EQ (value ("Bypass"), "0.0");
        EXPECT_EQ (value ("AdvancedPanelVisible"), "0.0");
    }
}

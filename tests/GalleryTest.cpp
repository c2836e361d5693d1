// zolv-gallery run as a child process: it writes every registered picture as a PNG.

#include <juce_graphics/juce_graphics.h>

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>

#ifdef ZOLV_GALLERY_PATH

namespace
{
using zolv::test::TemporaryFolder;

// The defaults describe a run that never started. runGallery returns them untouched when the
// launch fails, so a test that expects 0 or 2 fails on -1.
struct RunResult
{
    bool finished = false;
    int exitCode = -1;
    juce::String out;
};

RunResult runGallery (const juce::StringArray& arguments)
{
    juce::StringArray command { ZOLV_GALLERY_PATH };
    command.addArray (arguments);

    juce::ChildProcess process;
    RunResult result;

    // Only standard output is captured, so text the tool writes to standard error can't be
    // mistaken for a picture line.
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return result;

    // Reading comes before waiting: it blocks until the child closes its output, whereas a child
    // facing a full pipe would stall while we waited for it to exit.
    result.out = process.readAllProcessOutput();
    result.finished = process.waitForProcessToFinish (120000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

juce::Rectangle<int> pngSize (const juce::File& file)
{
    // A file that can't be decoded gives a null image with empty bounds, which matches no real
    // picture size.
    const auto image = juce::ImageFileFormat::loadFrom (file);
    return image.getBounds();
}
} // namespace

TEST (Gallery, WritesEveryRegisteredPictureAsAPng)
{
    const TemporaryFolder temp;
    const auto output = temp.folder.getChildFile ("pictures");   // created by the tool

    const auto run = runGallery ({ output.getFullPathName() });
    ASSERT_TRUE (run.finished);
    ASSERT_EQ (run.exitCode, 0) << run.out;

    // One line per picture: "<name>.png <width> <height>".
    std::map<juce::String, juce::Rectangle<int>> written;
    // The trim drops the final newline, which would otherwise leave an empty last line without
    // three fields.
    for (const auto& line : juce::StringArray::fromLines (run.out.trim()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        ASSERT_EQ (fields.size(), 3) << line;
        // The rectangle sits at the origin, as image bounds do, so the two compare equal when
        // width and height agree.
        written[fields[0]] = { fields[1].getIntValue(), fields[2].getIntValue() };
    }

    for (const auto& [name, size] : written)
    {
        SCOPED_TRACE (name.toStdString());
        const auto file = output.getChildFile (name);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (pngSize (file), size);
        EXPECT_FALSE (size.isEmpty());
    }

    // The look's own pictures.
    const std::map<juce::String, juce::Rectangle<int>> expected {
        { "panel_default.png", { 480, 292 } },
        { "panel_accent.png",  { 480, 292 } },
        { "knobs_pink.png",    { 764, 184 } },
        { "knobs_blue.png",    { 524, 136 } },
        { "knobs_white.png",   { 524, 136 } },
        { "fonts.png",         { 720, 296 } },
    };

    // These are required pictures, not the full set: others may be registered as well.
    for (const auto& [name, size] : expected)
    {
        SCOPED_TRACE (name.toStdString());
        ASSERT_EQ (written.count (name), 1u);
        EXPECT_EQ (pngSize (output.getChildFile (name)), size);
    }

    // --list names the same pictures.
    const auto list = runGallery ({ "--list" });
    ASSERT_TRUE (list.finished);
    EXPECT_EQ (list.exitCode, 0);
    const auto names = juce::StringArray::fromLines (list.out.trim());
    // The count catches a picture that was written but not listed; the lookups below catch the
    // reverse.
    EXPECT_EQ ((size_t) names.size(), written.size());
    for (const auto& name : names)
        EXPECT_EQ (written.count (name + ".png"), 1u) << name;
}

TEST (Gallery, PicturesAreDrawnNotEmpty)
{
    const TemporaryFolder temp;
    const auto run = runGallery ({ temp.folder.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0);

    // The pink strip shows the knob image turned to each value: five pink knobs
    // that differ from one another.
    const auto strip = juce::ImageFileFormat::loadFrom (temp.folder.getChildFile ("knobs_pink.png"));
    ASSERT_TRUE (strip.isValid());
    // A 112-pixel knob plus 36 pixels of spacing. The crops start at x = 30, 178, 326, 474 and
    // 622, and the last ends at 734, inside the 764-pixel strip.
    const int cellWidth = 112 + 36;
    std::vector<juce::Image> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back (strip.getClippedImage ({ 12 + i * cellWidth + 18, 16, 112, 112 }));

    const auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y);
        // More than 50 of the 12544 pixels must differ, so a few stray ones don't count as a
        // turned knob.
        return count > 50;
    };

    for (int i = 0; i < 5; ++i)
    {
        const auto centre = cells[(size_t) i].getPixelAt (56, 56);   // the pink face
        // Grey, white or empty pixels have equal red and green and fail here. The sum is an int,
        // so adding 60 can't wrap.
        EXPECT_GT (centre.getRed(), centre.getGreen() + 60) << i;
        for (int j = i + 1; j < 5; ++j)
            EXPECT_TRUE (differs (cells[(size_t) i], cells[(size_t) j])) << i << " " << j;
    }
}

TEST (Gallery, WrongArgumentsAreRefused)
{
    for (const auto& arguments : { juce::StringArray(), juce::StringArray { "--frobnicate" },
                                   juce::StringArray { "a", "b" } })
    {
        const auto run = runGallery (arguments);
        ASSERT_TRUE (run.finished);
        EXPECT_EQ (run.exitCode, 2) << arguments.joinIntoString (" ");
    }
}

#else

// Reuses the name from the other branch, so a build without the tool reports a skip.
TEST (Gallery, WritesEveryRegisteredPictureAsAPng)
{
    GTEST_SKIP() << "ZOLV_GALLERY_PATH is not defined for this build";
}

#endif

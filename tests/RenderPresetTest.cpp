// zolv-render with presets: --preset by reference, bare name or file, and
// --list-presets, run as a child process with its own temporary HOME.

#include "tools/common/OfflineRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "ChildRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using zolv::test::TemporaryFolder;

using zolv::test::RunResult;

/** A working folder and a HOME of the renderer's own, so that its presets never
    touch the user's. */
struct RenderSandbox
{
    // Both folders have to exist before the first run, since the child starts in work and relative
    // names such as "mine.vel" are looked up there.
    RenderSandbox()
    {
        home.createDirectory();
        work.createDirectory();
    }

    // Only builds the path and creates nothing. A test has to run the renderer once, or create the
    // folders itself, before it writes a preset here.
    juce::File presetRoot() const { return home.getChildFile (".config/Velgar/ZOLV/Presets"); }

    // Repeated calls on one sandbox share the same home, so presets installed or added before one
    // run are seen by the next.
    RunResult run (const juce::StringArray& arguments) const
    {
        return zolv::test::runCaptured (ZOLV_RENDER_PATH, arguments, work, home);
    }

    // Must stay the first member: home and work are built from it, and members are initialised in
    // the order of their declaration.
    TemporaryFolder temp;
    juce::File home = temp / "home";
    juce::File work = temp / "work";
};

/** Half a second of low and high decaying tones with a little noise between them. */
juce::AudioBuffer<float> makeInput (double sampleRate)
{
    const auto length = juce::roundToInt (0.5 * sampleRate);
    juce::AudioBuffer<float> audio (1, length);
    // The fixed seed gives the same noise on each call, so any difference between two renders
    // comes from their settings. The noise stays within 0.005 of zero.
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, 0.01f * (random.nextFloat() - 0.5f));

    // The tones are added on top of the noise and run to the end of the buffer. With exp(-20t) the
    // first has fallen to about 5 % of its level, 0.6 to 0.03, when the second starts 0.15 s
    // later, which leaves quiet gaps for a gate to act on.
    for (const auto& [start, frequency] : { std::pair { 0.05, 60.0 }, std::pair { 0.2, 180.0 }, std::pair { 0.35, 900.0 } })
        for (int i = juce::roundToInt (start * sampleRate); i < length; ++i)
        {
            const auto t = i / sampleRate - start;
            audio.addSample (0, i, (float) (0.6 * std::exp (-t * 20.0) * std::sin (juce::MathConstants<double>::twoPi * frequency * t)));
        }
    return audio;
}

// A file that is missing or unreadable comes back as an empty buffer, which sameAudio refuses to
// call equal to anything.
juce::AudioBuffer<float> readBack (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }
    return audio;
}

// Compares bit-exact sample values with no tolerance, because equal settings must give the same
// render. Two empty buffers count as different, so two failed reads do not pass as a match.
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;
    return true;
}

// The params text brings its own line ends. Another root name gives a well-formed file that is not
// a ZOLV preset.
juce::String presetText (const juce::String& params, const juce::String& root = "ZOLVParams")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<" + root + ">\n" + params + "</" + root + ">\n";
}

// Has to describe the same settings as mySettings below, because renders of the two are compared
// sample for sample. The file stores Mode as the number 3.0 where the command line says Toms.
const juce::String myPreset = presetText ("  <PARAM id=\"Threshold\" value=\"-40.0\"/>\n"
                                          "  <PARAM id=\"Mode\" value=\"3.0\"/>\n"
                                          "  <PARAM id=\"Tail\" value=\"250.0\"/>\n");
const juce::StringArray mySettings { "--set", "Threshold=-40", "--set", "Mode=Toms", "--set", "Tail=250" };

// The order counts, as the listing is compared line by line. The length 10 is written out where
// this array is used, so a new entry means changing it there too.
const char* const factoryReferences[] = {
    "Factory/Default", "Factory/Kick Natural Decay", "Factory/Kick Starting Point", "Factory/Kick Super Tight",
    "Factory/Snare Natural Decay", "Factory/Snare Starting Point", "Factory/Snare Super Tight",
    "Factory/Toms Natural Decay", "Factory/Toms Starting Point", "Factory/Toms Super Tight",
};
} // namespace

//==============================================================================
TEST (RenderPreset, ListPresetsPrintsOneReferencePerLine)
{
    RenderSandbox sandbox;

    auto run = sandbox.run ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.err.isEmpty()) << run.err;
    // The last newline is trimmed first, because fromLines would turn it into an extra empty
    // entry.
    EXPECT_EQ (juce::StringArray::fromLines (run.out.trimEnd()), juce::StringArray (factoryReferences, 10));

    // The user's presets appear in their folders; a file directly in the root does not.
    const auto root = sandbox.presetRoot();
    // create() also makes the missing parent folders User and Drums, which replaceWithText needs
    // in order to write there.
    ASSERT_TRUE (root.getChildFile ("User/Drums/Snare 1.vel").create().wasOk());
    ASSERT_TRUE (root.getChildFile ("User/Drums/Snare 1.vel").replaceWithText (myPreset));
    ASSERT_TRUE (root.getChildFile ("Loose.vel").replaceWithText (myPreset));

    run = sandbox.run ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    auto expected = juce::StringArray (factoryReferences, 10);
    // User presets follow the factory ones and lose their ".vel". The ten factory lines must be
    // unchanged, so a second run may not install duplicates.
    expected.add ("User/Drums/Snare 1");
    EXPECT_EQ (juce::StringArray::fromLines (run.out.trimEnd()), expected);
}

TEST (RenderPreset, PresetLoadsByReferenceNameOrFileAndSetAppliesAfterIt)
{
    RenderSandbox sandbox;
    constexpr double sampleRate = 48000.0;
    const auto input = sandbox.work.getChildFile ("drums.wav");
    ASSERT_TRUE (zolv::tools::writeFloatWav (input, makeInput (sampleRate), sampleRate).wasOk());

    const auto presetFile = sandbox.work.getChildFile ("mine.vel");
    ASSERT_TRUE (presetFile.replaceWithText (myPreset));
    // The first run installs the factory presets and makes the user folder.
    ASSERT_EQ (sandbox.run ({ "--list-presets" }).exitCode, 0);
    ASSERT_TRUE (sandbox.presetRoot().getChildFile ("User/Mine.vel").replaceWithText (myPreset));

    // Numbering the outputs gives each render its own file, so a failed run cannot be mistaken for
    // an earlier result.
    int renders = 0;
    // Uses EXPECT and not ASSERT, because a fatal assertion returns without a value and this
    // lambda returns audio. After a failed run readBack gives an empty buffer and the comparison
    // fails as well.
    const auto render = [&] (const juce::StringArray& options, juce::String* out = nullptr)
    {
        const auto output = sandbox.work.getChildFile ("out" + juce::String (++renders) + ".wav");
        juce::StringArray arguments { input.getFullPathName(), output.getFullPathName() };
        arguments.addArray (options);
        const auto run = sandbox.run (arguments);
        EXPECT_EQ (run.exitCode, 0) << options.joinIntoString (" ") << ": " << run.err;
        if (out != nullptr)
            *out = run.out;
        return readBack (output);
    };

    // These four renders use no preset and serve as the reference for the preset cases further
    // down.
    const auto defaults = render ({});
    const auto kick = render ({ "--set", "Mode=Kick" });
    const auto snare = render ({ "--set", "Mode=Snare" });
    const auto mine = render (mySettings);
    // The comparisons below only mean something if the settings change the sound.
    ASSERT_FALSE (sameAudio (defaults, kick));
    ASSERT_FALSE (sameAudio (defaults, mine));
    ASSERT_FALSE (sameAudio (kick, snare));

    // expected refers to one of the reference renders above, which outlive the table, so no audio
    // is copied.
    struct Case { juce::StringArray options; const juce::AudioBuffer<float>& expected; };
    // The fourth row has a leading slash, a doubled slash and a capital extension, and must still
    // find the preset. In the last two rows --set wins on either side of --preset: Kick Starting
    // Point with Mode=Basic must equal the defaults, so that preset may differ from them in Mode
    // alone.
    const Case cases[] = {
        { { "--preset", "Factory/Default" }, defaults },
        { { "--preset", "Factory/Kick Starting Point" }, kick },
        { { "--preset", "Snare Starting Point" }, snare },                 // a bare name
        { { "--preset", "/Factory//Kick Starting Point.VEL" }, kick },
        { { "--preset", "User/Mine" }, mine },
        { { "--preset", "Mine" }, mine },
        { { "--preset", presetFile.getFullPathName() }, mine },           // a file
        { { "--preset", "mine.vel" }, mine },                              // relative to the working folder
        { { "--preset", "Factory/Kick Starting Point", "--set", "Mode=Basic" }, defaults },
        { { "--set", "Mode=Basic", "--preset", "Kick Starting Point" }, defaults },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" ").toStdString());
        juce::String out;
        EXPECT_TRUE (sameAudio (render (c.options, &out), c.expected));
        EXPECT_TRUE (out.contains ("preset:")) << out;
    }
}

TEST (RenderPreset, BadPresetsFailWithOneLineAndWriteNothing)
{
    RenderSandbox sandbox;
    constexpr double sampleRate = 44100.0;
    const auto input = sandbox.work.getChildFile ("drums.wav");
    ASSERT_TRUE (zolv::tools::writeFloatWav (input, makeInput (sampleRate), sampleRate).wasOk());
    const auto output = sandbox.work.getChildFile ("gated.wav");

    // One preset is XML cut off inside an attribute, the other is well-formed but has a foreign
    // root element. Both must be refused.
    const auto broken = sandbox.work.getChildFile ("broken.vel");
    ASSERT_TRUE (broken.replaceWithText ("<ZOLVParams><PARAM id="));
    const auto foreign = sandbox.work.getChildFile ("foreign.vel");
    ASSERT_TRUE (foreign.replaceWithText (presetText ("  <PARAM id=\"Mode\" value=\"1.0\"/>\n", "OtherParams")));

    // Covers unknown names, references with ".." or a drive letter, a folder without a preset
    // name, an absent file and the two bad files. The last is given relative to the working
    // folder.
    const juce::String references[] = {
        "Factory/Nope", "Nope", "User/../../etc/passwd", "../Factory/Default", "C:/Factory/Default", "Factory/",
        sandbox.work.getChildFile ("missing.vel").getFullPathName(), broken.getFullPathName(), "foreign.vel",
    };

    for (const auto& reference : references)
    {
        SCOPED_TRACE (reference.toStdString());
        // With demo set, just the output is named and the renderer makes its own input. The preset
        // must then be rejected before that demo input is written next to the output.
        for (const auto& demo : { false, true })
        {
            juce::StringArray arguments;
            if (! demo)
                arguments.add (input.getFullPathName());
            arguments.addArray (juce::StringArray { output.getFullPathName(), "--preset", reference });
            const auto run = sandbox.run (arguments);

            EXPECT_NE (run.exitCode, 0);
            EXPECT_TRUE (run.err.startsWith ("zolv-render: ")) << run.err;
            EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1) << run.err;
            EXPECT_FALSE (output.exists());
            EXPECT_FALSE (sandbox.work.getChildFile ("zolv-demo-input.wav").exists());
        }
    }

    // A missing value is a usage error too.
    const auto run = sandbox.run ({ input.getFullPathName(), output.getFullPathName(), "--preset" });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.err.contains ("--preset needs a value")) << run.err;
    EXPECT_FALSE (output.exists());
}

// The built bundles, loaded by zolv-host through JUCE's hosting classes, must sound like the
// processor rendered in process, and the host must see their parameters and latency.

#include "processor/ZOLVAPAudioProcessor.h"
#include "tools/common/OfflineRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
// Runs an external host program on each built bundle and checks its exit code, its printed lines
// and the WAV it writes, mostly against a processor object created in the test. SetUp finds the
// bundle and makes a temporary folder; the tests keep their files there, and runHost starts the
// host with the given arguments and returns its exit code and text. setArguments turns the
// parameter IDs used in process into the names the host takes, so both sides get the same
// settings. Each test runs once per format and is skipped when that bundle is not built.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Bundle
{
    // Also the test's name suffix and the key for format-specific expectations, so the spelling
    // "VST3" or "LV2" matters.
    const char* format;
    const char* path;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failure would show the
// struct's raw bytes.
void PrintTo (const Bundle& bundle, std::ostream* stream)
{
    *stream << bundle.format;
}

using Settings = std::vector<std::pair<const char*, const char*>>; // parameter ID, text

struct ChildResult
{
    // Stays -1 when the child could not start or was killed at the timeout, so neither can pass
    // for success.
    int exitCode = -1;
    juce::String output; // stdout and stderr
};

/** Noise bursts with decaying tones under them, over a low noise floor: a stereo drum-like take. */
juce::AudioBuffer<float> makeInput()
{
    const auto length = (int) (1.2 * sampleRate);
    juce::AudioBuffer<float> audio (2, length);
    // A fixed seed, so every call returns the same samples. Changing the order of the draws below
    // changes the signal.
    juce::Random random (20240611);

    // nextFloat() lies in 0..1, so the floor stays within +-0.001, about -60 dBFS, and differs
    // between the channels.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            audio.setSample (channel, i, 0.002f * (random.nextFloat() - 0.5f));

    const struct { double start, frequency, decaySeconds; float level; } hits[] {
        { 0.05, 62.0, 0.25, 0.9f }, { 0.33, 190.0, 0.12, 0.5f }, { 0.58, 62.0, 0.25, 0.3f }, { 0.81, 330.0, 0.08, 0.7f },
    };

    for (const auto& hit : hits)
    {
        const auto start = (int) (hit.start * sampleRate);
        // A hit rings on to the end of the buffer and adds to the earlier ones. The first tone,
        // 0.28 s old when the second hit starts, is still at exp (-0.28 / 0.25), about a third.
        for (int i = 0; start + i < length; ++i)
        {
            const auto t = i / sampleRate;
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * hit.frequency * t) * std::exp (-t / hit.decaySeconds);
            const auto burst = std::exp (-t / 0.015);
            for (int channel = 0; channel < 2; ++channel)
            {
                // Drawn per channel, so the bursts differ left and right while the tone is the
                // same but for the pan. A single hit peaks below full scale: at most 0.9 * (0.6 +
                // 0.5) = 0.99.
                const auto noise = random.nextFloat() - 0.5f;
                const auto pan = channel == 0 ? 1.0f : 0.7f;
                audio.addSample (channel, start + i, hit.level * pan * (float) (0.6 * tone + burst * noise));
            }
        }
    }

    return audio;
}

/** Sets an environment variable for the scope, so that child processes inherit it. */
struct ScopedEnvironment
{
    ScopedEnvironment (const char* nameIn, const juce::String& value) : name (nameIn)
    {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const auto* old = std::getenv (name))
        {
            previous = juce::String (old);
            hadPrevious = true;
        }
        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        // The flag, not the text, decides: a variable that was set but empty is put back empty,
        // not removed.
        if (hadPrevious)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    // Not copied, so it must outlive the object; a string literal does.
    const char* name;
    juce::String previous;
    bool hadPrevious = false;
};

class HostBundleTest : public ::testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        // A skip leaves SetUp here, before the folder is made. GoogleTest then leaves out the test
        // body but still calls TearDown.
        bundle = juce::File (GetParam().path);
        if (! bundle.exists())
            GTEST_SKIP() << "no " << GetParam().format << " bundle at " << GetParam().path << " (build ZOLV_"
                         << GetParam().format << ")";

        // The random UUID keeps tests running at the same time out of each other's files.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zolv-host-test-" + juce::Uuid().toDashedString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        // Still the default File after a skip, when there is nothing to delete.
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    ChildResult runHost (juce::StringArray arguments) const
    {
        // Must exist before the child starts, as the child takes its environment at that moment.
        // The old value returns when this method does.
        const ScopedEnvironment lv2Path ("LV2_PATH", bundle.getParentDirectory().getFullPathName());
        arguments.insert (0, ZOLV_HOST_PATH);

        juce::ChildProcess child;
        ChildResult result;
        if (! child.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            result.output = "could not start " + arguments[0];
            return result;
        }

        // Read before waiting: a child that fills the pipe would block and never exit. The 60
        // seconds count only once the output has ended.
        result.output = child.readAllProcessOutput();
        if (child.waitForProcessToFinish (60000))
            result.exitCode = (int) child.getExitCode();
        else
            child.kill();
        return result;
    }

    /** Host arguments that set parameters by name, as a user types them. */
    static juce::StringArray setArguments (ZOLVAPAudioProcessor& processor, const Settings& settings)
    {
        juce::StringArray arguments;
        // Each setting becomes two arguments: { "Out", "-6" } gives "--set" and the parameter's
        // name with "=-6". The ID must exist in the processor, as the pointer is used unchecked.
        for (const auto& [id, text] : settings)
            arguments.addArray ({ "--set", processor.getValueTreeState().getParameter (id)->getName (1024) + "=" + text });
        return arguments;
    }

    juce::File bundle, folder;
};

struct RenderCase
{
    // Part of the output file's name, so it must be unique among the cases and fit a file name.
    const char* label;
    Settings settings;
    // -1 means none, as 0 is a valid program index.
    int program = -1; // a program loaded before the settings
};

TEST_P (HostBundleTest, RendersLikeTheProcessorInProcess)
{
    const RenderCase cases[] {
        { "mixing", { { "Out", "-6" }, { "In", "3" } } },
        { "live", { { "Mixing", "Off" }, { "Out", "-6" }, { "In", "3" } } },
        { "kick", { { "Mode", "Kick" }, { "Threshold", "-30" } } },
        { "program", { { "Threshold", "-36" } }, 6 }, // "Snare Super Tight", as a host's program list loads it
    };

    const auto input = makeInput();
    const auto inputFile = folder.getChildFile ("input.wav");
    ASSERT_TRUE (zolv::tools::writeFloatWav (inputFile, input, sampleRate).wasOk());

    for (const auto& renderCase : cases)
    {
        SCOPED_TRACE (renderCase.label);

        // A new processor for each case, so no setting carries over from the one before.
        ZOLVAPAudioProcessor processor;
        // Before the settings, or the program would overwrite them: the "program" case needs its
        // Threshold of -36 to win.
        if (renderCase.program >= 0)
            processor.setCurrentProgram (renderCase.program);
        // An empty string means success; otherwise the text returned shows up in the failure.
        for (const auto& [id, text] : renderCase.settings)
            ASSERT_EQ (zolv::tools::setParameterFromText (processor, id, text), juce::String());
        zolv::tools::RenderOptions options;
        options.blockSize = blockSize;
        const auto reference = zolv::tools::renderOffline (processor, input, sampleRate, options).audio;

        const auto outputFile = folder.getChildFile (juce::String ("output-") + renderCase.label + ".wav");
        auto arguments = juce::StringArray { bundle.getFullPathName(), inputFile.getFullPathName(), outputFile.getFullPathName(),
                                             "--block", juce::String (blockSize) };
        arguments.addArray (setArguments (processor, renderCase.settings));
        // Comes after the --set arguments, yet the output matches only if the host also loads the
        // program first.
        if (renderCase.program >= 0)
            arguments.addArray ({ "--program", processor.getProgramName (renderCase.program) });

        const auto run = runHost (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::AudioBuffer<float> hosted;
        auto hostedRate = 0.0;
        ASSERT_TRUE (zolv::tools::readAudioFile (outputFile, hosted, hostedRate).wasOk());
        EXPECT_EQ (hostedRate, sampleRate);
        // Asserted, not just expected, because the loops below index both buffers by the
        // reference's size. Samples are compared at equal positions, so a shift in time counts as
        // a difference too.
        ASSERT_EQ (hosted.getNumChannels(), reference.getNumChannels());
        ASSERT_EQ (hosted.getNumSamples(), reference.getNumSamples());

        // Both run the same code on the same samples; only the parameter values may differ in
        // the last bit, as LV2 carries them as plain values through a linear 0..1 mapping.
        auto worst = 0.0f;
        // One report with the largest difference and where it first occurs, instead of one for
        // each differing sample.
        auto worstChannel = 0, worstSample = 0;
        for (int channel = 0; channel < reference.getNumChannels(); ++channel)
            for (int i = 0; i < reference.getNumSamples(); ++i)
            {
                const auto difference = std::abs (hosted.getSample (channel, i) - reference.getSample (channel, i));
                if (difference > worst)
                {
                    worst = difference;
                    worstChannel = channel;
                    worstSample = i;
                }
            }

        EXPECT_LE (worst, 1.0e-5f) << "channel " << worstChannel << ", sample " << worstSample;
    }
}

// A session bounced offline (large blocks) and played back (small ones) gives the same
// output in MIXING too: the bundle in a host, at two block sizes, bit for bit.
TEST_P (HostBundleTest, MixingOutputDoesNotDependOnTheHostsBlockSize)
{
    const auto input = makeInput();
    const auto inputFile = folder.getChildFile ("input.wav");
    ASSERT_TRUE (zolv::tools::writeFloatWav (inputFile, input, sampleRate).wasOk());

    std::vector<juce::AudioBuffer<float>> outputs;
    // The order fixes the indices below: outputs[0] is from blocks of 64, outputs[1] from 1024.
    for (const int block : { 64, 1024 })
    {
        const auto outputFile = folder.getChildFile ("mixing-" + juce::String (block) + ".wav");
        const auto run = runHost ({ bundle.getFullPathName(), inputFile.getFullPathName(), outputFile.getFullPathName(),
                                    "--block", juce::String (block), "--set", "Mode=Kick", "--set", "Threshold=-30",
                                    "--set", "Mixing=On" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::AudioBuffer<float> hosted;
        auto hostedRate = 0.0;
        ASSERT_TRUE (zolv::tools::readAudioFile (outputFile, hosted, hostedRate).wasOk());
        outputs.push_back (hosted);
    }

    ASSERT_EQ (outputs[0].getNumSamples(), outputs[1].getNumSamples());
    for (int channel = 0; channel < outputs[0].getNumChannels(); ++channel)
        for (int i = 0; i < outputs[0].getNumSamples(); ++i)
            ASSERT_EQ (outputs[0].getSample (channel, i), outputs[1].getSample (channel, i)) << "channel " << channel << ", sample " << i;
}

TEST_P (HostBundleTest, ListsTheParametersAndTheLatency)
{
    const struct { Settings settings; int latency; } cases[] {
        { {}, 576 },                                        // "Mixing" on by default: round (0.012 * 48000)
        { { { "Mixing", "0" }, { "Mode", "Kick" } }, 0 },
    };

    for (const auto& listCase : cases)
    {
        // Only supplies names and the parameter list; the settings go to the host and are not
        // applied here.
        ZOLVAPAudioProcessor processor;
        auto arguments = juce::StringArray { bundle.getFullPathName(), "--list" };
        arguments.addArray (setArguments (processor, listCase.settings));
        SCOPED_TRACE (arguments.joinIntoString (" "));

        const auto run = runHost (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // "  <index>  <name> = <text>", the host's own bypass marked as such: it must be the
        // plug-in's "Bypass", listed once, not a second switch of the wrapper's or the host's.
        juce::StringArray lines, listed, hostBypasses;
        lines.addLines (run.output);
        juce::String latencyLine, modeText;
        for (const auto& line : lines)
        {
            if (line.startsWith ("latency:"))
                latencyLine = line;
            else if (line.startsWith ("  ") && line.contains (" = "))
            {
                // "  3  Mode = Kick" is trimmed to "3  Mode = Kick", loses its index at the first
                // space and ends before " = ", which leaves "Mode".
                const auto name = line.trim().fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" = ", false, false).trim();
                listed.add (name);
                if (line.endsWith ("(host bypass)"))
                    hostBypasses.add (name);
                if (name == "Mode")
                    modeText = line.fromFirstOccurrenceOf (" = ", false, false).trim();
            }
        }

        // A VST3 has its program list's selector among the parameters as well.
        juce::StringArray expected;
        for (auto* parameter : processor.getParameters())
            expected.add (parameter->getName (1024));
        if (juce::String (GetParam().format) == "VST3")
            expected.add ("Program");
        // Sorting leaves the order out of the comparison, but a missing, extra or doubled name
        // still fails.
        expected.sort (false);
        listed.sort (false);
        EXPECT_EQ (listed.joinIntoString (", "), expected.joinIntoString (", "));
        // A fixed count, since the comparison above would still pass if a parameter vanished from
        // processor and bundle alike.
        EXPECT_EQ (processor.getParameters().size(), 14);
        EXPECT_EQ (hostBypasses, juce::StringArray ("Bypass"));

        // With " samples" included, 576 cannot match a longer number such as 5760.
        EXPECT_TRUE (latencyLine.startsWith ("latency: " + juce::String (listCase.latency) + " samples")) << latencyLine;
        EXPECT_EQ (modeText.toStdString(), listCase.settings.empty() ? "Basic" : "Kick");
    }
}

// Hosts' preset menus: the ten factory presets, by name, the one loaded marked current. On LV2
// they are presets in the bundle's metadata, and the values the plug-in takes reach the host.
TEST_P (HostBundleTest, ListsTheFactoryPresetsAsPrograms)
{
    ZOLVAPAudioProcessor processor;
    juce::StringArray factory;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        factory.add (processor.getProgramName (i));
    ASSERT_EQ (factory.size(), 10);

    const auto run = runHost ({ bundle.getFullPathName(), "--list", "--program", "Kick Super Tight" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::StringArray lines, programs, current;
    lines.addLines (run.output);
    juce::String countLine;
    std::map<juce::String, juce::String> values;
    for (const auto& line : lines)
    {
        // Program lines are tested before parameter lines, so a program name containing " = " is
        // not taken for a parameter.
        if (line.startsWith ("programs:"))
            countLine = line;
        else if (line.startsWith ("  [") && line.contains ("] "))
        {
            // Without the "(current)" mark the whole rest of the line is the name.
            const auto name = line.fromFirstOccurrenceOf ("] ", false, false).upToFirstOccurrenceOf ("  (current)", false, false);
            programs.add (name);
            if (line.endsWith ("(current)"))
                current.add (name);
        }
        else if (line.startsWith ("  ") && line.contains (" = "))
            values[line.trim().fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" = ", false, false).trim()]
                = line.fromFirstOccurrenceOf (" = ", false, false).upToFirstOccurrenceOf ("  (", false, false).trim();
    }

    EXPECT_EQ (countLine, "programs: 10");
    programs.sort (false);
    factory.sort (false);
    EXPECT_EQ (programs, factory);
    EXPECT_EQ (current, juce::StringArray ("Kick Super Tight"));

    if (juce::String (GetParam().format) == "LV2")
    {
        // Looking up a name that was not listed gives an empty string, so a missing parameter
        // fails the check.
        EXPECT_EQ (values["Mode"], "Kick");
        EXPECT_TRUE (values["Tail"].startsWith ("75.29")) << values["Tail"];
        EXPECT_TRUE (values["Debleed"].startsWith ("79.87")) << values["Debleed"];
    }
    else
    {
        // Only the VST3 lists its program as a parameter; for LV2 the values above show that the
        // preset was loaded.
        EXPECT_EQ (values["Program"], "Kick Super Tight");
    }

    const auto unknown = runHost ({ bundle.getFullPathName(), "--list", "--program", "Kick Very Tight" });
    EXPECT_EQ (unknown.exitCode, 1);
    EXPECT_TRUE (unknown.output.startsWith ("zolv-host: no program \"Kick Very Tight\" (the programs: ")) << unknown.output;
}

TEST_P (HostBundleTest, FailsWithOneLineAndAnErrorCode)
{
    const auto input = folder.getChildFile ("input.wav");
    // A valid file of 10 ms, so that each case below has just one thing wrong with it.
    ASSERT_TRUE (zolv::tools::writeFloatWav (input, juce::AudioBuffer<float> (2, 480), sampleRate).wasOk());
    const auto notAudio = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio"));
    // getFileExtension() includes the dot, so substring (1) avoids a double one: "Empty.vst3".
    const auto emptyBundle = folder.getChildFile ("Empty." + bundle.getFileExtension().substring (1));
    ASSERT_TRUE (emptyBundle.createDirectory());
    const auto output = folder.getChildFile ("output.wav");

    const struct { juce::StringArray arguments; const char* message; } cases[] {
        { { emptyBundle.getFullPathName(), input.getFullPathName(), output.getFullPathName() }, "cannot load" },
        { { bundle.getFullPathName(), notAudio.getFullPathName(), output.getFullPathName() }, "cannot read" },
        { { bundle.getFullPathName(), input.getFullPathName(), output.getFullPathName(), "--set", "Loudness=3" }, "unknown parameter" },
    };

    for (const auto& failure : cases)
    {
        SCOPED_TRACE (failure.message);
        const auto run = runHost (failure.arguments);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.startsWith ("zolv-host: ")) << run.output;
        EXPECT_TRUE (run.output.contains (failure.message)) << run.output;
        // trim() drops the final newline, so one found here means a second line.
        EXPECT_FALSE (run.output.trim().containsChar ('\n')) << run.output;
        // All cases share this path, and a failed run must not leave a file there.
        EXPECT_FALSE (output.exists());
    }
}

// With the empty prefix the names read HostBundleTest.<test>/VST3 and /LV2.
INSTANTIATE_TEST_SUITE_P (, HostBundleTest,
                          ::testing::Values (Bundle { "VST3", ZOLV_VST3_BUNDLE }, Bundle { "LV2", ZOLV_LV2_BUNDLE }),
                          [] (const auto& instance) { return std::string (instance.param.format); });
} // namespace

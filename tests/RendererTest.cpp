// zolv-render run as a user runs it: a child process on real files.

#include "tools/common/DrumTrack.h"
#include "tools/common/OfflineRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "ChildRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace zolv::tools;

namespace
{
using zolv::test::TemporaryFolder;

using zolv::test::RunResult;

/** Runs zolv-render in workingFolder with its two output streams captured apart. */
RunResult runRender (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    // Relative names in the arguments, such as "mine/kick.wav" in the demo test, resolve against
    // workingFolder. No HOME is passed.
    return zolv::test::runCaptured (ZOLV_RENDER_PATH, arguments, workingFolder);
}

// The default values describe a file that could not be read: no samples, no rate and no depth, so
// comparisons with a real file fail.
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

// Returns the untouched defaults if no reader accepts the file. Samples are converted to float
// whatever the file holds, while bitsPerSample and isFloat still describe the file itself.
AudioFile readBack (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    AudioFile result;
    if (reader == nullptr)
        return result;

    result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = (int) reader->bitsPerSample;
    result.isFloat = reader->usesFloatingPointData;
    return result;
}

// The file must not exist yet, because FileOutputStream opens an existing file at its end and
// would append to it. Returns false if the file cannot be opened or the format does not support
// the rate, channel count or depth.
bool writePcm (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
               juce::AudioFormat& format, int bitsPerSample)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    // The writer takes over the stream only when it is created successfully. Until then the
    // unique_ptr keeps ownership, so the early return below still frees the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    // From here the writer owns the stream; without this release it would be deleted twice. The
    // writer is destroyed on return, which completes the header, so callers can read the file
    // straight away.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

/** About 1.5 s of drums: a kick mic on the first channel and, for stereo, a snare mic
    on the second, so that a swapped or duplicated channel shows. Without the kit
    installed, decaying tones stand in for the hits. */
juce::AudioBuffer<float> makeDrumInput (int channels, double sampleRate)
{
    const auto length = juce::roundToInt (1.5 * sampleRate);
    juce::AudioBuffer<float> audio (channels, length);
    audio.clear();

    DrumKit kit (defaultKitFolder(), sampleRate);
    if (kit.checkAvailable().wasOk())
    {
        // The channels share one performance seen from two microphones. The last two values of a
        // hit are its delay in seconds and whether it is a target. The microphone's own drum comes
        // in at -3 with no delay, the others lower and a little later: the snare reaches the kick
        // mic at -21 after 1.3 ms.
        const std::vector<DrumHit> kickMic {
            { "Kick", Velocity::hard, 0.10, -3.0f, 0.0, true },
            { "Snare", Velocity::hard, 0.45, -21.0f, 0.0013, false },
            { "Kick", Velocity::soft, 0.80, -3.0f, 0.0, true },
            { "HatClosed", Velocity::medium, 1.15, -25.0f, 0.002, false },
        };
        const std::vector<DrumHit> snareMic {
            { "Kick", Velocity::hard, 0.10, -20.0f, 0.0013, false },
            { "Snare", Velocity::hard, 0.45, -3.0f, 0.0, true },
            { "HatClosed", Velocity::medium, 1.15, -16.0f, 0.0008, false },
        };
        for (int channel = 0; channel < channels; ++channel)
        {
            DrumTrack track;
            // Builds a one-channel track for each microphone and copies it into place. The 1.5 s
            // here must match the length computed above, as copyFrom takes that many samples.
            EXPECT_TRUE (buildDrumTrack (kit, channel == 0 ? kickMic : snareMic, 1, 1.5, track).wasOk());
            audio.copyFrom (channel, 0, track.audio, 0, 0, length);
        }
        return audio;
    }

    // The first tone is 60 Hz on channel 0 and 200 Hz on channel 1, which keeps the channels
    // apart; the second is 55 Hz on both. With exp(-8t) the first has dropped from 0.7 to about
    // 0.003 when the second starts 0.7 s later, so a gate has time to shut between them.
    for (int channel = 0; channel < channels; ++channel)
        for (const auto& [start, frequency] : { std::pair { 0.1, 60.0 + 140.0 * channel }, std::pair { 0.8, 55.0 } })
            for (int i = juce::roundToInt (start * sampleRate); i < length; ++i)
            {
                const auto t = i / sampleRate - start;
                audio.addSample (channel, i, (float) (0.7 * std::exp (-t * 8.0) * std::sin (juce::MathConstants<double>::twoPi * frequency * t)));
            }
    return audio;
}

// Maps relative paths to contents, subfolders included, so comparing two snapshots shows added,
// removed and changed files. A folder is stored with an empty block, which makes a newly created
// empty folder show up as well.
std::map<juce::String, juce::MemoryBlock> snapshotFolder (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock data;
        if (entry.getFile().existsAsFile())
            entry.getFile().loadFileAsData (data);
        contents[entry.getFile().getRelativePathFrom (folder)] = data;
    }
    return contents;
}

// The final newline is trimmed so that it does not count as a further line. Empty text gives 0, so
// a check for one line also fails when nothing was printed.
int lineCount (const juce::String& text)
{
    return juce::StringArray::fromLines (text.trimEnd()).size();
}
} // namespace

//==============================================================================
TEST (RenderCli, OutputKeepsTheInputsLengthChannelsAndRate)
{
    struct Case
    {
        const char* name;
        int channels;
        double sampleRate;
        const char* extension;
        int bitsPerSample;
        int blockSize;
    };
    // The block sizes are chosen against the input length. At 44.1 kHz the input has 66150
    // samples: 129 blocks of 512 leave 102 over, and these must be neither dropped nor padded to a
    // full block. A block of 1 is the smallest the renderer has to accept.
    const Case cases[] {
        { "mono 44.1 kHz 24-bit WAV", 1, 44100.0, ".wav", 24, 512 },
        { "stereo 48 kHz 16-bit FLAC, odd block", 2, 48000.0, ".flac", 16, 100 },
        { "stereo 96 kHz 24-bit AIFF, big block", 2, 96000.0, ".aiff", 24, 8192 },
        { "mono 22.05 kHz 16-bit WAV, single samples", 1, 22050.0, ".wav", 16, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh folder for each case is what lets the file count at the end be exactly 2.
        const TemporaryFolder temp;
        const auto input = temp.folder.getChildFile (juce::String ("drums") + c.extension);
        const auto output = temp / "gated.wav";

        juce::WavAudioFormat wav;
        juce::FlacAudioFormat flac;
        juce::AiffAudioFormat aiff;
        // The casts give the branches one common type, so the conditional yields a reference to a
        // format object and not a copy. Any extension other than .wav and .flac selects AIFF.
        auto& format = juce::String (c.extension) == ".wav" ? static_cast<juce::AudioFormat&> (wav)
                       : juce::String (c.extension) == ".flac" ? static_cast<juce::AudioFormat&> (flac)
                                                               : static_cast<juce::AudioFormat&> (aiff);
        ASSERT_TRUE (writePcm (input, makeDrumInput (c.channels, c.sampleRate), c.sampleRate, format, c.bitsPerSample));
        // The input is read back from disk so that the render is measured against what the
        // renderer was given.
        const auto source = readBack (input);

        const auto run = runRender ({ input.getFullPathName(), output.getFullPathName(), "--block", juce::String (c.blockSize) },
                                    temp.folder);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.err.isEmpty()) << "no progress bar when stderr is not a terminal: " << run.err;

        const auto rendered = readBack (output);
        EXPECT_EQ (rendered.audio.getNumSamples(), source.audio.getNumSamples());
        EXPECT_EQ (rendered.audio.getNumChannels(), c.channels);
        EXPECT_EQ (rendered.sampleRate, c.sampleRate);
        // The output is 32-bit float WAV whatever the type and depth of the input.
        EXPECT_TRUE (rendered.isFloat && rendered.bitsPerSample == 32);

        // The report must state the length and rate of the input file. The rate is rounded because
        // it is printed as a whole number.
        EXPECT_TRUE (run.out.contains (juce::String (source.audio.getNumSamples()) + " samples")) << run.out;
        EXPECT_TRUE (run.out.contains (juce::String (juce::roundToInt (c.sampleRate)) + " Hz")) << run.out;
        EXPECT_TRUE (run.out.contains ("real-time factor")) << run.out;
        EXPECT_EQ (snapshotFolder (temp.folder).size(), 2u) << "nothing but the input and the output";
    }
}

TEST (RenderCli, BypassedOutputIsTheInputSampleForSample)
{
    // Bypass passes the dry signal times Out, delayed by the latency that the render
    // then compensates: any misalignment or channel mix-up breaks exact equality.
    struct Case
    {
        const char* name;
        juce::StringArray settings;
        int blockSize;
        int expectedLatency;
        float outDecibels;
    };
    // The second row leaves Mixing unset and still expects 529, so Mixing has to be on by default.
    // Its block of 37 is far shorter than the latency, which then spans more than 14 blocks. At
    // 44.1 kHz, 529 samples are about 12 ms. The last row also checks that "true" works like "on"
    // and that a value may carry its unit.
    const Case cases[] {
        { "MIXING", { "Bypass=on", "Mixing=on" }, 512, 529, 0.0f },
        { "MIXING, block shorter than the latency", { "Bypass=on" }, 37, 529, 0.0f },
        { "LIVE", { "Bypass=on", "Mixing=off" }, 512, 0, 0.0f },
        { "LIVE, odd block", { "Bypass=on", "Mixing=off" }, 300, 0, 0.0f },
        { "MIXING with Out", { "Bypass=true", "Out=-6 dB" }, 256, 529, -6.0f },
    };

    const TemporaryFolder temp;
    const auto input = temp / "drums.wav";
    juce::WavAudioFormat wav;
    // Two channels with different content are needed here; with equal ones a swap would go
    // unnoticed.
    ASSERT_TRUE (writePcm (input, makeDrumInput (2, 44100.0), 44100.0, wav, 24));
    const auto source = readBack (input);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = temp / "gated.wav";
        juce::StringArray arguments { input.getFullPathName(), output.getFullPathName(), "--block", juce::String (c.blockSize) };
        for (const auto& setting : c.settings)
            arguments.addArray (juce::StringArray { "--set", setting });

        const auto run = runRender (arguments, temp.folder);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        // Matches the report text with its padding spaces, so a change to the column layout of the
        // report needs a change here.
        EXPECT_TRUE (run.out.contains ("latency:          " + juce::String (c.expectedLatency) + " samples")) << run.out;

        const auto rendered = readBack (output);
        ASSERT_EQ (rendered.audio.getNumSamples(), source.audio.getNumSamples());
        ASSERT_EQ (rendered.audio.getNumChannels(), 2);

        // 0 dB gives a gain of exactly 1, so the product below is the input sample itself. -6 dB
        // gives about 0.501.
        const auto gain = juce::Decibels::decibelsToGain (c.outDecibels);
        int mismatches = 0;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < source.audio.getNumSamples(); ++i)
            {
                const auto expected = source.audio.getSample (channel, i) * gain;
                const auto actual = rendered.audio.getSample (channel, i);
                // At 0 dB nothing may touch the samples, so equality is exact. With a gain the
                // renderer's arithmetic may round differently, hence the small tolerance.
                const auto matches = c.outDecibels == 0.0f ? actual == expected
                                                           : std::abs (actual - expected) <= 1.0e-6f;
                // All mismatches are counted but just the first three are printed, since a shift
                // by one sample would otherwise report tens of thousands of lines.
                if (! matches && mismatches++ < 3)
                    ADD_FAILURE() << "channel " << channel << " sample " << i << ": " << actual << " instead of " << expected;
            }
        EXPECT_EQ (mismatches, 0);
    }
}

TEST (RenderCli, GainOutShowsWhatTheGateDid)
{
    // With de-bleed off the gated output is the input times the gate gain, sample for
    // sample, in LIVE and in MIXING; the gain opens to 1 on the hits and shuts to the floor.
    const TemporaryFolder temp;
    const auto input = temp / "drums.wav";
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writePcm (input, makeDrumInput (2, 48000.0), 48000.0, wav, 24));
    const auto source = readBack (input);

    // The same checks run with and without latency, so a gain file that is not shifted along with
    // the audio fails in the "on" pass.
    for (const auto* mixing : { "on", "off" })
    {
        SCOPED_TRACE (juce::String ("Mixing ") + mixing);
        const auto output = temp / "gated.wav";
        const auto gains = temp / "gain.wav";
        // Debleed=0 keeps the output a plain product of input and gain, and Reduction=-40 sets the
        // floor that the range check below relies on.
        const auto run = runRender ({ input.getFullPathName(), output.getFullPathName(), "--gain-out", gains.getFullPathName(),
                                      "--set", "Debleed=0", "--set", "Reduction=-40", "--set", juce::String ("Mixing=") + mixing },
                                    temp.folder);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.out.contains (gains.getFullPathName())) << run.out;

        const auto rendered = readBack (output);
        const auto gain = readBack (gains);
        // One gain curve serves both channels, so the gain file is mono even for stereo input.
        ASSERT_EQ (gain.audio.getNumChannels(), 1);
        ASSERT_EQ (gain.audio.getNumSamples(), source.audio.getNumSamples());
        EXPECT_TRUE (gain.isFloat);

        const auto range = gain.audio.findMinMax (0, 0, gain.audio.getNumSamples());
        // The gate must open fully, to exactly 1, and not merely come close.
        EXPECT_EQ (range.getEnd(), 1.0f);
        // -40 dB is 10^(-40/20) = 0.01, with a little room for float rounding.
        EXPECT_GE (range.getStart(), 0.01f - 1.0e-6f); // "Reduction" -40 dB is the floor
        // Shows that the gate did shut at some point; a gain that stayed at 1 would pass the two
        // checks above.
        EXPECT_LT (range.getStart(), 0.1f);

        // Checking each third sample keeps the loop short and still covers the whole file. Both
        // channels are compared with the same gain, and a misaligned gain file would show on the
        // hits.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < source.audio.getNumSamples(); i += 3)
                ASSERT_NEAR (rendered.audio.getSample (channel, i), source.audio.getSample (channel, i) * gain.audio.getSample (0, i), 1.0e-6f)
                    << "channel " << channel << " sample " << i;
    }
}

TEST (RenderCli, ErrorsExplainThemselvesAndLeaveNoOutput)
{
    const TemporaryFolder temp;
    const auto input = temp / "drums.wav";
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writePcm (input, makeDrumInput (1, 48000.0), 48000.0, wav, 24));
    // Plain text under a .wav name exists and can be opened, so the renderer has to reject it for
    // its content and not for its name.
    ASSERT_TRUE ((temp / "notes.wav").replaceWithText ("kick on one, snare on two\n"));

    const auto in = input.getFullPathName();
    const auto out = (temp / "gated.wav").getFullPathName();

    // messageMentions is the part of the arguments or the option that the error must name.
    // outputFolderExists is false where the case does not write to the usual output, so a pass
    // with an earlier render there would prove nothing.
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* messageMentions;
        bool outputFolderExists = true;
    };
    // IDs are case-sensitive, so "threshold" is as unknown as "Loudness". A block of 1000000000000
    // does not fit in 32 bits and must be refused, not wrapped to some smaller number. A missing
    // folder for the output or the plot is an error; the renderer may not create it.
    const Case cases[] {
        { "unknown parameter ID", { in, out, "--set", "Loudness=3" }, "Loudness" },
        { "parameter ID in the wrong case", { in, out, "--set", "threshold=-20" }, "threshold" },
        { "--set without =", { in, out, "--set", "Threshold" }, "ID=TEXT" },
        { "--set without ID", { in, out, "--set", "=-20" }, "ID=TEXT" },
        { "--set without text", { in, out, "--set", "Hold=" }, "ID=TEXT" },
        { "--set without anything", { in, out, "--set" }, "--set" },
        { "Mode that does not exist", { in, out, "--set", "Mode=Cowbell" }, "Cowbell" },
        { "switch that is neither on nor off", { in, out, "--set", "Bypass=maybe" }, "maybe" },
        { "block of zero", { in, out, "--block", "0" }, "--block" },
        { "block that is not a number", { in, out, "--block", "fast" }, "--block" },
        { "negative block", { in, out, "--block", "-64" }, "--block" },
        { "block too large", { in, out, "--block", "1000000000000" }, "--block" },
        { "block without a value", { in, out, "--block" }, "--block" },
        { "unknown option", { in, out, "--dry-run" }, "--dry-run" },
        { "three file names", { in, out, out + ".2" }, "too many" },
        { "missing input", { (temp / "missing.wav").getFullPathName(), out }, "missing.wav" },
        { "text file named .wav", { (temp / "notes.wav").getFullPathName(), out }, "notes.wav" },
        { "output folder missing", { in, (temp / "renders/gated.wav").getFullPathName() }, "renders", false },
        { "output under a regular file", { in, (temp / "drums.wav/gated.wav").getFullPathName() }, "drums.wav", false },
        { "plot folder missing", { in, out, "--plot", (temp / "pictures/plot.png").getFullPathName() }, "pictures" },
        { "plot size without x", { in, out, "--plot", "plot.png", "--plot-size", "1600" }, "--plot-size" },
        { "plot size too small", { in, out, "--plot", "plot.png", "--plot-size", "20x10" }, "--plot-size" },
        { "demo with an unknown ID", { "--set", "Loudness=3" }, "Loudness", false },
    };

    const auto previous = juce::String ("an earlier render");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Once with no output yet, and once with an earlier output that must survive.
        for (const auto outputExists : { false, true })
        {
            if (outputExists && ! c.outputFolderExists)
                continue;
            const auto outFile = juce::File (out);
            // Each pass starts from a known state, whatever the previous run left behind.
            outFile.deleteFile();
            if (outputExists)
            {
                ASSERT_TRUE (outFile.replaceWithText (previous));
            }
            // Taken after the setup and right before the run, so any difference afterwards comes
            // from the renderer.
            const auto before = snapshotFolder (temp.folder);

            // The working folder is the temporary one, so a demo folder would show up too.
            const auto run = runRender (c.arguments, temp.folder);

            EXPECT_NE (run.exitCode, 0);
            EXPECT_TRUE (run.err.startsWith ("zolv-render: ")) << run.err;
            // One line in total also rules out a usage text or a second message after the error.
            EXPECT_EQ (lineCount (run.err), 1) << run.err;
            EXPECT_TRUE (run.err.contains (c.messageMentions)) << run.err;
            EXPECT_TRUE (snapshotFolder (temp.folder) == before) << "files were added, removed or changed";
            if (outputExists)
            {
                // The snapshot already covers this file; comparing its text makes a failure show
                // what replaced the earlier render.
                EXPECT_EQ (outFile.loadFileAsString(), previous);
            }
        }
    }
}

TEST (RenderCli, HelpPrintsUsage)
{
    const TemporaryFolder temp;
    // No file names are given, which without --help would start the demo. The empty folder below
    // shows that it did not.
    const auto run = runRender ({ "--help" }, temp.folder);
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.out.startsWith ("usage: zolv-render IN OUT")) << run.out;
    EXPECT_TRUE (snapshotFolder (temp.folder).empty()) << "--help renders nothing";
}

//==============================================================================
TEST (RenderDemo, WritesTheDemoInputAndTheGatedTrack)
{
    // The demo is built from the drum kit samples, so without them the test is skipped and not
    // failed.
    if (! defaultKitFolder().isDirectory())
    {
        GTEST_SKIP() << "hydrogen-data is not installed";
    }

    const TemporaryFolder temp;
    // A named output needs its folder to exist, as the error cases above require. For the default
    // place the renderer makes the zolv-demo folder itself.
    ASSERT_TRUE ((temp / "mine").createDirectory());

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        juce::File output;
        juce::File input;
    };
    // The demo input lands next to the output in both cases, also when the output was named with a
    // path relative to the working folder.
    const Case cases[] {
        { "default place", {}, temp / "zolv-demo/zolv-demo-gated.wav", temp / "zolv-demo/zolv-demo-input.wav" },
        { "named output", { "mine/kick.wav", "--set", "Threshold=-30" }, temp / "mine/kick.wav", temp / "mine/zolv-demo-input.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runRender (c.arguments, temp.folder);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.out.contains (c.input.getFullPathName())) << run.out;
        EXPECT_TRUE (run.out.contains (c.output.getFullPathName())) << run.out;

        const auto demoInput = readBack (c.input);
        const auto gated = readBack (c.output);
        EXPECT_EQ (demoInput.sampleRate, 48000.0);
        EXPECT_EQ (gated.sampleRate, 48000.0);
        EXPECT_EQ (gated.audio.getNumSamples(), demoInput.audio.getNumSamples());
        EXPECT_EQ (gated.audio.getNumChannels(), demoInput.audio.getNumChannels());
        // Eight bars of four beats at 110 BPM last 32 * 60 / 110 = 17.5 s, so the limit of 15
        // leaves room for small changes of tempo.
        EXPECT_GT (demoInput.audio.getNumSamples() / 48000.0, 15.0) << "eight bars at about 110 BPM";

        const auto peak = demoInput.audio.getMagnitude (0, demoInput.audio.getNumSamples());
        // The lower limit catches a silent or nearly silent demo input.
        EXPECT_GT (peak, 0.3f);
        EXPECT_LT (peak, 1.0f) << "the demo input does not clip";
    }
}

//==============================================================================
TEST (RenderDrumTrack, OnsetsPointAtTheTargetHitsInTheAudio)
{
    if (! defaultKitFolder().isDirectory())
    {
        GTEST_SKIP() << "hydrogen-data is not installed";
    }

    // Kit samples are 44.1 kHz: 48 kHz resamples them, 44.1 kHz uses them as they are.
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (sampleRate);
        DrumKit kit (defaultKitFolder(), sampleRate);
        // The hits are deliberately not in time order: the kick at 0.25 s stands last but must
        // give the first onset. The snare is no target and may not appear in the list.
        const std::vector<DrumHit> hits {
            { "Snare", Velocity::hard, 0.05, -18.0f, 0.0015, false },
            { "Kick", Velocity::hard, 0.50, 0.0f, 0.0, true },
            { "Kick", Velocity::soft, 0.25, -6.0f, 0.002, true },
        };
        DrumTrack track;
        ASSERT_TRUE (buildDrumTrack (kit, hits, 2, 1.0, track).wasOk());
        EXPECT_EQ (track.sampleRate, sampleRate);
        EXPECT_EQ (track.audio.getNumSamples(), juce::roundToInt (sampleRate));
        // Fatal on purpose, because the checks below index the first two onsets.
        ASSERT_EQ (track.targetOnsets.size(), 2u) << "only the kick hits are listed";

        // Each listed onset is where its kick first reaches 1 % of that kick's peak,
        // found in the kick-only audio between its strike (plus delay) and the next.
        const auto kickOnly = [&] (const DrumHit& hit) {
            DrumTrack single;
            EXPECT_TRUE (buildDrumTrack (kit, { hit }, 1, 1.0, single).wasOk());
            const auto peak = single.audio.getMagnitude (0, 0, single.audio.getNumSamples());
            for (int i = 0; i < single.audio.getNumSamples(); ++i)
                if (std::abs (single.audio.getSample (0, i)) >= 0.01f * peak)
                    return i;
            return -1;
        };
        // Onsets are listed by time, so the first belongs to hits[2] and the second to hits[1].
        EXPECT_EQ (track.targetOnsets[0], kickOnly (hits[2]));
        EXPECT_EQ (track.targetOnsets[1], kickOnly (hits[1]));
        // Checks against the times in the hit list, because the values above come from the same
        // builder and would share its mistakes. The first is 0.25 s plus 2 ms of delay; the 5 ms
        // allow for the attack of the sample.
        EXPECT_NEAR (track.targetOnsets[0] / sampleRate, 0.252, 0.005);
        EXPECT_NEAR (track.targetOnsets[1] / sampleRate, 0.500, 0.005);

        // The snare strikes at 0.05 s and is delayed by 1.5 ms, so at 48 kHz the first 0.0515 *
        // 48000 = 2472 samples must be exactly zero.
        EXPECT_EQ (track.audio.getMagnitude (0, 0, juce::roundToInt (0.0515 * sampleRate)), 0.0f)
            << "nothing sounds before the delayed snare";
        for (int i = 0; i < track.audio.getNumSamples(); ++i)
            ASSERT_EQ (track.audio.getSample (1, i), track.audio.getSample (0, i)) << "one microphone on both channels";
    }
}

TEST (RenderDrumTrack, ResamplingKeepsTimingAndLevel)
{
    if (! defaultKitFolder().isDirectory())
    {
        GTEST_SKIP() << "hydrogen-data is not installed";
    }

    // The samples at their own rate are the reference. This kit stays alive through both loops, as
    // the reference pointer is used in the inner one.
    DrumKit original (defaultKitFolder(), 44100.0);
    for (const auto& [instrument, velocity] : { std::pair { "Kick", Velocity::hardest }, std::pair { "Snare", Velocity::medium },
                                               std::pair { "HatClosed", Velocity::soft } })
    {
        const DrumKit::Sample* reference = nullptr;
        ASSERT_TRUE (original.load (instrument, velocity, reference).wasOk());
        const auto referenceSeconds = reference->audio.getNumSamples() / 44100.0;
        const auto referenceRms = reference->audio.getRMSLevel (0, 0, reference->audio.getNumSamples());

        for (const auto sampleRate : { 22050.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (juce::String (instrument) + " at " + juce::String (sampleRate));
            DrumKit kit (defaultKitFolder(), sampleRate);
            const DrumKit::Sample* sample = nullptr;
            ASSERT_TRUE (kit.load (instrument, velocity, sample).wasOk());

            // One sample at the lowest rate, about 45 microseconds, is the most that rounding the
            // length may cost.
            EXPECT_NEAR (sample->audio.getNumSamples() / sampleRate, referenceSeconds, 1.0 / 22050.0);
            // 0.3 ms is about 6.6 samples at 22.05 kHz, which leaves room for resampling to change
            // the shape of the attack slightly.
            EXPECT_NEAR (sample->onsetOffset / sampleRate, reference->onsetOffset / 44100.0, 0.0003);

            // Power is kept. Going down to 22.05 kHz rightly removes most of the hi-hat,
            // whose energy lies above the new Nyquist frequency.
            if (sampleRate > 44100.0 || juce::String (instrument) != "HatClosed")
            {
                const auto rms = sample->audio.getRMSLevel (0, 0, sample->audio.getNumSamples());
                // Comparing RMS works across rates because it is a mean over the samples, not a
                // sum. 0.25 dB allows a level difference of about 3 %.
                EXPECT_NEAR (juce::Decibels::gainToDecibels (rms / referenceRms), 0.0f, 0.25f);
            }
        }
    }
}

// zolv-render: gates a drum track offline through the plug-in's own processor.

#include "presets/PresetStore.h"
#include "engine/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "tools/common/DrumTrack.h"
#include "tools/common/OfflineRender.h"
#include "tools/common/Utf8Arguments.h"
#include "tools/render/GatePlot.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace
{
using namespace zolv::tools;

constexpr int defaultBlockSize = 512;
constexpr int maximumBlockSize = 65536;
// Compared with the length of the audio, not with the time the render takes.
constexpr double progressBarMinimumSeconds = 20.0;
constexpr int defaultPlotWidth = 1600;
constexpr int defaultPlotHeight = 900;
constexpr int minimumPlotSize = 200;
constexpr int maximumPlotSize = 8000;

// Exit codes: bad command line, and a failure while reading, rendering or writing.
constexpr int usageError = 2;
constexpr int runError = 1;

// The defaults, limits and IDs are typed out in this text, so a change to the constants above or
// to the parameter IDs has to be made here as well.
const char* const usage =
    "usage: zolv-render IN OUT [options]\n"
    "       zolv-render [OUT] [options]\n"
    "       zolv-render --list-presets\n"
    "\n"
    "Gates IN (WAV, FLAC or AIFF; mono or stereo; any sample rate) with ZOLV and writes\n"
    "OUT as a 32-bit float WAV of the same length, aligned with IN: the plug-in's\n"
    "latency is compensated. OUT is replaced only once the render has succeeded.\n"
    "\n"
    "Without IN, renders a demo: a close-mic kick track with snare and hi-hat bleed,\n"
    "built from the GMRockKit samples (apt-get install hydrogen-data), gated in Kick\n"
    "mode. OUT defaults to zolv-demo/zolv-demo-gated.wav; the demo input is written\n"
    "beside it as zolv-demo-input.wav.\n"
    "\n"
    "options:\n"
    "  --preset REF   load a preset first, as the plug-in does: a reference such as\n"
    "                 \"Factory/Kick Super Tight\" or \"User/My Preset\", a bare name\n"
    "                 (a user preset of that name, else a factory one), or the path\n"
    "                 of a .vel file; --set options apply after it\n"
    "  --list-presets print the references of the installed presets, one a line\n"
    "  --set ID=TEXT  set a parameter before rendering, as its text form, e.g.\n"
    "                 --set Threshold=-30  --set Mode=Snare  --set Mixing=off\n"
    "                 IDs: Bypass In Out Threshold Tail Reduction Debleed Hold Mode\n"
    "                      Mixing ScHpfFreq ScLpfFreq ScTransientDesigner\n"
    "                 Mode: Basic, Kick, Snare, Toms; switches: on, off\n"
    "  --block N      host block size in samples (default 512, 1 to 65536)\n"
    "  --gain-out FILE\n"
    "                 also write the gate's gain for every output sample as a mono\n"
    "                 32-bit float WAV (1 = open, the Reduction floor = shut)\n"
    "  --hits FILE    also write the gate's openings as CSV: time in seconds and\n"
    "                 sample in the input, and the instrument score that accepted it\n"
    "  --plot FILE    also draw a PNG of what the gate did: input, output, gate gain\n"
    "                 in dB and the accepted hits on one time axis, with the settings\n"
    "  --plot-size WxH\n"
    "                 size of the --plot picture in pixels (default 1600x900)\n"
    "  --learn        first run LEARN over the whole file in the selected drum mode,\n"
    "                 report the learned profile, then render with it applied\n"
    "  --help         show this text\n";

// Returned inside an optional, where an empty one means success. The exit code travels with the
// message up to run, which prints the one and returns the other.
struct Failure
{
    juce::String message;
    int exitCode;
};

// The command line after parsing. An empty file name or preset means that the option was not
// given.
struct Options
{
    // Two names are IN and OUT; a single one is the OUT of the demo.
    juce::StringArray positional;
    // Kept in command-line order and applied in that order, so a repeated ID ends with its last
    // value.
    std::vector<std::pair<juce::String, juce::String>> settings;
    int blockSize = defaultBlockSize;
    juce::String gainOut;
    juce::String hitsOut;
    juce::String plotOut;
    int plotWidth = defaultPlotWidth;
    int plotHeight = defaultPlotHeight;
    juce::String preset;
    bool learnFirst = false;
    bool listPresets = false;
};

// Checks the form of the arguments without looking at files, presets or parameter IDs. On failure
// options may be partly filled, and run does not use it then.
std::optional<Failure> parseArguments (const juce::StringArray& arguments, Options& options)
{
    const auto usageFailure = [] (const juce::String& message) {
        return Failure { message + " (see zolv-render --help)", usageError };
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (argument == "--learn")
        {
            options.learnFirst = true;
        }
        else if (argument == "--list-presets")
        {
            options.listPresets = true;
        }
        else if (argument == "--set" || argument == "--block" || argument == "--gain-out" || argument == "--hits"
                 || argument == "--preset" || argument == "--plot" || argument == "--plot-size")
        {
            if (i + 1 >= arguments.size())
                return usageFailure (argument + " needs a value");
            // Stepping i takes the value out of the loop's way; argument still refers to the
            // option's name. The value is accepted even if it starts with a dash.
            const auto value = arguments[++i];

            if (argument == "--set")
            {
                // The split is at the first "=", so the text may hold more of them: "A=b=c" sets A
                // to "b=c".
                const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto text = value.fromFirstOccurrenceOf ("=", false, false).trim();
                if (! value.contains ("=") || id.isEmpty() || text.isEmpty())
                    return usageFailure ("--set needs ID=TEXT, not \"" + value + "\"");
                options.settings.emplace_back (id, text);
            }
            else if (argument == "--preset")
            {
                if (value.trim().isEmpty())
                    return usageFailure ("--preset needs a preset name or file");
                options.preset = value;
            }
            else if (argument == "--gain-out" || argument == "--hits" || argument == "--plot")
            {
                if (value.trim().isEmpty())
                    return usageFailure (argument + " needs a file name");
                (argument == "--hits" ? options.hitsOut : argument == "--plot" ? options.plotOut : options.gainOut) = value;
            }
            else if (argument == "--plot-size")
            {
                // The separator is matched without regard to case, so 1600X900 works too. In
                // "1600x900x2" the height becomes "900x2" and is refused as not all digits.
                const auto widthText = value.upToFirstOccurrenceOf ("x", false, true).trim();
                const auto heightText = value.fromFirstOccurrenceOf ("x", false, true).trim();
                const auto isSize = [] (const juce::String& digits) {
                    // Read as 64 bits and paired with a limit on the number of digits, so that a
                    // very long number cannot wrap round into the accepted range.
                    const auto size = digits.getLargeIntValue();
                    return digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() <= 5
                           && size >= minimumPlotSize && size <= maximumPlotSize;
                };
                if (! value.containsIgnoreCase ("x") || ! isSize (widthText) || ! isSize (heightText))
                    return usageFailure ("--plot-size needs WIDTHxHEIGHT, each from " + juce::String (minimumPlotSize) + " to "
                                         + juce::String (maximumPlotSize) + ", not \"" + value + "\"");
                options.plotWidth = widthText.getIntValue();
                options.plotHeight = heightText.getIntValue();
            }
            else
            {
                // Signs and decimals fail the digits-only test. Six digits leave room for the
                // largest block, 65536, plus a leading zero.
                const auto digits = value.trim();
                const auto size = digits.getLargeIntValue();
                if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 6
                    || size < 1 || size > maximumBlockSize)
                    return usageFailure ("--block needs a whole number from 1 to " + juce::String (maximumBlockSize)
                                         + ", not \"" + value + "\"");
                options.blockSize = (int) size;
            }
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            return usageFailure ("unknown option " + argument);
        }
        else
        {
            // A lone "-" also arrives here, because the test for unknown options asks for more
            // than one character.
            options.positional.add (argument);
        }
    }

    if (options.positional.size() > 2)
        return usageFailure ("too many file names: " + options.positional.joinIntoString (" "));

    return std::nullopt;
}

// getChildFile returns an absolute path as it is, so both relative and absolute arguments work.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** A bar that redraws itself in place on the terminal. */
class ProgressBar
{
public:
    // Goes to stderr, which keeps the bar out of the summary when stdout is redirected. The
    // carriage return without a newline is what makes the next call overwrite the line.
    void update (double fraction)
    {
        constexpr int width = 40;
        // The limit matters for the string lengths below: a negative count cast to size_t would be
        // enormous. A fraction of 0.5 fills 20 of the 40 places.
        const auto filled = juce::jlimit (0, width, (int) (fraction * width));
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), (int) (fraction * 100.0));
        std::fflush (stderr);
        drawn = true;
    }

    // Ends the bar's line so that later output starts on a fresh one. Without a drawn bar it
    // prints nothing.
    void finish()
    {
        if (drawn)
            std::fprintf (stderr, "\n");
    }

private:
    bool drawn = false;
};

// Stops at the first setting that fails; those before it stay applied. Failures count as usage
// errors, since the values come from the command line.
std::optional<Failure> applySettings (juce::AudioProcessor& processor,
                                      const std::vector<std::pair<juce::String, juce::String>>& settings)
{
    for (const auto& [id, text] : settings)
    {
        // An empty string means that the parameter was set.
        auto error = setParameterFromText (processor, id, text);
        if (error.isEmpty())
            continue;

        // A mistyped ID is the likely slip; show the right spellings.
        if (std::none_of (zolv::ids::all.begin(), zolv::ids::all.end(), [&id = id] (const char* known) { return id == known; }))
        {
            juce::StringArray known;
            for (const auto* knownId : zolv::ids::all)
                known.add (knownId);
            error << " (IDs: " << known.joinIntoString (", ") << ")";
        }
        return Failure { error, usageError };
    }
    return std::nullopt;
}

/** The user's presets, as the plug-in keeps them; loading one also loads its learn profile. */
class RenderPresets
{
public:
    // Holds references to the processor and its store, so the processor must outlive this object.
    explicit RenderPresets (ZOLVAPAudioProcessor& processorToUse)
        : processor (processorToUse),
          store (processor.getPresetStore())
    {
    }

    /** Loads a preset named by reference or by the path of a .vel file. */
    std::optional<Failure> load (const juce::String& reference)
    {
        // The argument is a path only if it has the preset extension and the file exists. Anything
        // else goes to the store as a reference, including a path with that extension that leads
        // nowhere.
        auto file = fileFromArgument (reference);
        if (! (reference.trim().endsWithIgnoreCase (zolv::PresetStore::presetExtension) && file.existsAsFile()))
            file = store.resolvePreset (reference);

        // An unknown name is a mistake on the command line and exits with 2, while a file that
        // exists but does not load exits with 1.
        if (! file.existsAsFile())
            return Failure { "no preset \"" + reference + "\" (zolv-render --list-presets lists them)", usageError };
        if (! store.loadPresetFile (file))
            return Failure { "cannot load preset " + file.getFullPathName() + ": not a ZOLV preset", runError };

        std::cout << "preset:           " << reference << " (" << file.getFullPathName() << ")\n";
        return std::nullopt;
    }

    juce::StringArray list() const { return store.listPresets(); }

private:
    ZOLVAPAudioProcessor& processor;
    zolv::PresetStore& store;
};

/** The preset first, then the settings, which override it. */
std::optional<Failure> applyPresetAndSettings (ZOLVAPAudioProcessor& processor, const Options& options)
{
    // This order lets --set change single values of a preset; the other way round, loading the
    // preset could overwrite them.
    if (options.preset.isNotEmpty())
        if (auto failure = RenderPresets (processor).load (options.preset))
            return failure;
    return applySettings (processor, options.settings);
}

// The text goes to a temporary file first and takes the target's place once it is complete, so a
// failed write leaves an earlier file as it was.
juce::Result writeTextFile (const juce::File& file, const juce::String& text)
{
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithText (text, false, false, "\n") || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}

/** Writes a PNG through a temporary file beside the target, as the audio is written. */
juce::Result writePng (const juce::File& file, const juce::Image& image)
{
    juce::TemporaryFile temporary (file);
    {
        // The inner block closes the stream before the temporary file is moved over the target; an
        // open file cannot be replaced on some systems.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return juce::Result::fail ("cannot write " + file.getFullPathName());
        // Flushing pushes out the buffered bytes, so a full disk shows up in the status checked
        // next and not after the target has been replaced.
        stream.flush();
        if (stream.getStatus().failed())
            return juce::Result::fail ("cannot write " + file.getFullPathName());
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}

/** The mode and main settings as the plot's corner shows them, each as its parameter's text. */
juce::StringArray plotSettingLines (ZOLVAPAudioProcessor& processor, const Options& options)
{
    auto& state = processor.getValueTreeState();
    // The parameters' text carries no unit, so the corner adds it.
    const auto setting = [&state] (const char* id, const char* unit = "") {
        // The trim removes the space left behind when there is no unit. The id must be one of the
        // processor's parameters, since the result is dereferenced directly.
        return (juce::String (id) + " " + state.getParameter (id)->getCurrentValueAsText() + " " + unit).trimEnd();
    };
    const juce::String separator = "     ";
    juce::StringArray lines;
    // drawGatePlot sets the first line larger and in bold, so the mode has to stay at the front.
    lines.add (setting (zolv::ids::mode) + separator + setting (zolv::ids::mixing));
    lines.add (setting (zolv::ids::threshold, "dB") + separator + setting (zolv::ids::reduction, "dB") + separator
               + setting (zolv::ids::debleed, "%") + separator + setting (zolv::ids::hold, "ms") + separator
               + setting (zolv::ids::tail, "ms"));
    if (options.preset.isNotEmpty())
        lines.add ("Preset " + options.preset);
    return lines;
}

/** Runs LEARN over the whole input, reports the profile, and leaves it applied. */
std::optional<Failure> learnFrom (ZOLVAPAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                  double sampleRate, int blockSize)
{
    // Checked before the pass over the audio, so that an unsuitable mode is reported without
    // waiting for it.
    const auto mode = zolv::gateModeFromRaw (processor.getValueTreeState().getRawParameterValue ("Mode")->load());
    if (! zolv::isDrumMode (mode))
        return Failure { "--learn needs a drum mode: add --set Mode=Kick, Snare or Toms", usageError };

    // The request has to come before the render, because the audio that follows is what gets
    // learned from.
    processor.requestLearnStart();
    // Options of its own, with just the block size: this pass draws no progress bar and adds
    // nothing to the hits or the gain trace. Its audio is dropped.
    RenderOptions learnOptions;
    learnOptions.blockSize = blockSize;
    renderOffline (processor, input, sampleRate, learnOptions);

    const auto profile = processor.getLearnProfileForSaving();
    const auto confidence = zolv::learnConfidencePercent (profile, profile.hits);
    std::cout << "learned profile:  " << profile.hits << " hits, " << (profile.valid ? "valid" : "not valid (fewer than 3 hits)")
              << ", confidence " << juce::String (confidence, 1) << " %\n";
    const auto names = zolv::learnFeatureNames();
    // Names and statistics share the index f. With no hits there is nothing to average, so the
    // table is left out.
    for (size_t f = 0; f < profile.stats.size() && profile.hits > 0; ++f)
        std::cout << "  " << juce::String (names[f]).paddedRight (' ', 9) << " mean " << juce::String (profile.stats[f].mean, 4)
                  << "  sd " << juce::String (profile.stats[f].standardDeviation (0.0), 4) << "\n";

    // A profile with too few hits is switched off here, but that is no failure: the render goes
    // ahead without it.
    processor.getTuningValues().setLearnApply (profile.valid);
    if (! profile.valid)
        std::cout << "  (not applied)\n";
    return std::nullopt;
}

/** Renders input through the processor, whose settings are applied already, writes
    the output (whose target has been checked) and prints the summary. */
std::optional<Failure> renderAndWrite (ZOLVAPAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                       double sampleRate, const Options& options, const juce::File& output)
{
    const auto blockSize = options.blockSize;
    // The sample rate is a double, so this is not an integer division.
    const auto lengthSeconds = input.getNumSamples() / sampleRate;
    ProgressBar progress;
    RenderOptions renderOptions;
    renderOptions.blockSize = blockSize;
    // The bar appears just for long audio and when stderr is a terminal, so logs and pipes are not
    // filled with carriage returns.
    if (isatty (STDERR_FILENO) && lengthSeconds > progressBarMinimumSeconds)
        renderOptions.onProgress = [&progress] (double fraction) { progress.update (fraction); };
    // Gains are collected if the gain file or the plot asks for them, the two places below that
    // read result.gateGain.
    if (options.gainOut.isNotEmpty() || options.plotOut.isNotEmpty())
        renderOptions.gateGainsOfLastBlock = [&processor] { return processor.getLastGateGains(); };

    // Learning comes first so that the render below runs with the profile already in place.
    if (options.learnFirst)
        if (auto failure = learnFrom (processor, input, sampleRate, blockSize))
            return failure;

    // Openings of the gate, placed on the input's timeline.
    juce::String hitsCsv = "time_s,sample,score\n";
    // Filled together with the CSV text, so the count printed later matches the rows in the file.
    std::vector<int> hitSamples;
    if (options.hitsOut.isNotEmpty() || options.plotOut.isNotEmpty())
        renderOptions.afterBlock = [&] (int position, int)
        {
            // Hits are fetched after each block, while the processor still holds those of that
            // block.
            for (int h = 0; h < processor.getNumLastHits(); ++h)
            {
                const auto& hit = processor.getLastHits()[h];
                // A hit's sample counts from the start of its block and includes the latency. At
                // position 1024, a hit at 100 with a latency of 64 belongs to input sample 1060.
                const auto sample = position + hit.sample - processor.getLatencySamples();
                // Subtracting the latency can place a hit before the start, and one found while
                // the latency is flushed out can lie past the end. Neither has a place on the
                // input's timeline.
                if (sample < 0 || sample >= input.getNumSamples())
                    continue;
                // Six decimals resolve a microsecond, finer than the 20.8 microseconds between
                // samples at 48 kHz, so neighbouring samples stay distinct.
                hitsCsv << juce::String (sample / sampleRate, 6) << "," << sample << "," << juce::String (hit.score, 4) << "\n";
                hitSamples.push_back (sample);
            }
        };

    // The callbacks set above refer to local variables here, all of which live until this call has
    // returned.
    const auto result = renderOffline (processor, input, sampleRate, renderOptions);
    progress.finish();

    // The main output is written first. If one of the extra files fails after it, the audio stays
    // on disk although the exit code reports an error.
    if (auto written = writeFloatWav (output, result.audio, sampleRate); written.failed())
        return Failure { written.getErrorMessage(), runError };
    if (options.gainOut.isNotEmpty())
    {
        const auto gainFile = fileFromArgument (options.gainOut);
        if (auto written = writeFloatWav (gainFile, result.gateGain, sampleRate); written.failed())
            return Failure { written.getErrorMessage(), runError };
        std::cout << "gate gain:        " << gainFile.getFullPathName() << "\n";
    }
    if (options.hitsOut.isNotEmpty())
    {
        const auto hitsFile = fileFromArgument (options.hitsOut);
        if (auto written = writeTextFile (hitsFile, hitsCsv); written.failed())
            return Failure { written.getErrorMessage(), runError };
        std::cout << "gate openings:    " << hitSamples.size() << " in " << hitsFile.getFullPathName() << "\n";
    }

    if (options.plotOut.isNotEmpty())
    {
        const auto plotFile = fileFromArgument (options.plotOut);
        // The plot data refers to the audio buffers without copying them, so input and result must
        // stay alive until the picture is drawn.
        const GatePlotData plotData { input, result.audio, result.gateGain, sampleRate, hitSamples,
                                      plotSettingLines (processor, options) };
        const auto image = drawGatePlot (plotData, options.plotWidth, options.plotHeight);
        if (auto written = writePng (plotFile, image); written.failed())
            return Failure { written.getErrorMessage(), runError };
        std::cout << "plot:             " << plotFile.getFullPathName() << "\n";
    }

    // Processing time over audio time: below 1 is faster than real time.
    const auto realTimeFactor = lengthSeconds > 0.0 ? result.processingSeconds / lengthSeconds : 0.0;
    char speed[96];
    // Shows the factor and its inverse: 0.05 prints as "0.05 (20x real-time speed)", while from
    // 0.1 upwards the speed gets two decimals, as in 2.00x. The other branch keeps a factor of
    // zero out of the division.
    if (realTimeFactor > 0.0)
        std::snprintf (speed, sizeof (speed), "%.3g (%.*fx real-time speed)", realTimeFactor,
                       realTimeFactor < 0.1 ? 0 : 2, 1.0 / realTimeFactor);
    else
        std::snprintf (speed, sizeof (speed), "0");

    std::cout << "length:           " << juce::String (lengthSeconds, 3) << " s (" << input.getNumSamples() << " samples)\n"
              << "sample rate:      " << juce::roundToInt (sampleRate) << " Hz\n"
              << "channels:         " << result.audio.getNumChannels() << "\n"
              << "latency:          " << result.latencySamples << " samples ("
              << juce::String (1000.0 * result.latencySamples / sampleRate, 2) << " ms) compensated\n"
              << "real-time factor: " << speed << "\n";
    return std::nullopt;
}

/** Every file a render will write besides the demo input. */
juce::Array<juce::File> targetsOf (const Options& options, const juce::File& outputFile)
{
    // Has to follow renderAndWrite: an output added there but not here would miss the check made
    // before the render.
    juce::Array<juce::File> targets { outputFile };
    if (options.gainOut.isNotEmpty())
        targets.add (fileFromArgument (options.gainOut));
    if (options.hitsOut.isNotEmpty())
        targets.add (fileFromArgument (options.hitsOut));
    if (options.plotOut.isNotEmpty())
        targets.add (fileFromArgument (options.plotOut));
    return targets;
}

// Gates one file. The order puts cheap checks first: settings, then targets, then reading the
// input, and the render last.
std::optional<Failure> renderFile (const Options& options)
{
    const auto inputFile = fileFromArgument (options.positional[0]);
    const auto outputFile = fileFromArgument (options.positional[1]);

    // A wrong preset, ID or value is reported before any file is touched.
    ZOLVAPAudioProcessor processor;
    if (auto failure = applyPresetAndSettings (processor, options))
        return failure;
    // A target that cannot be written is reported now, before time is spent on the render.
    for (const auto& target : targetsOf (options, outputFile))
        if (auto writable = checkWritableTarget (target); writable.failed())
            return Failure { writable.getErrorMessage(), runError };

    juce::AudioBuffer<float> input;
    double sampleRate = 0.0;
    // The input is in memory before any output is written.
    if (auto read = readAudioFile (inputFile, input, sampleRate); read.failed())
        return Failure { read.getErrorMessage(), runError };

    std::cout << inputFile.getFullPathName() << " -> " << outputFile.getFullPathName() << "\n";
    return renderAndWrite (processor, input, sampleRate, options, outputFile);
}

// Builds the drum track, saves it as the demo input and gates it. From the settings on it follows
// the same path as renderFile.
std::optional<Failure> renderDemo (const Options& options)
{
    constexpr double demoSampleRate = 48000.0;

    // Kick mode first, so that a preset or a --set Mode=... still wins.
    ZOLVAPAudioProcessor processor;
    if (auto failure = applySettings (processor, { { "Mode", "Kick" } }))
        return failure;
    if (auto failure = applyPresetAndSettings (processor, options))
        return failure;

    DrumKit kit (defaultKitFolder(), demoSampleRate);
    // Missing kit samples are reported before a folder is made or a target is checked.
    if (auto available = kit.checkAvailable(); available.failed())
        return Failure { available.getErrorMessage(), runError };

    // With a single name on the command line, position 0 is the output, whereas renderFile reads
    // its input from there.
    const auto outputFile = options.positional.isEmpty()
                                ? juce::File::getCurrentWorkingDirectory().getChildFile ("zolv-demo/zolv-demo-gated.wav")
                                : fileFromArgument (options.positional[0]);
    auto inputFile = outputFile.getSiblingFile ("zolv-demo-input.wav");
    // The two files must differ or the render would overwrite its own source. An OUT named
    // zolv-demo-input.wav moves the input to zolv-demo-input-source.wav.
    if (inputFile == outputFile)
        inputFile = outputFile.getSiblingFile (outputFile.getFileNameWithoutExtension() + "-source.wav");

    // The folder is created just for the default location; for an OUT given by the user, the
    // target check below decides.
    if (options.positional.isEmpty())
    {
        const auto folder = outputFile.getParentDirectory();
        if (auto created = folder.createDirectory(); created.failed())
            return Failure { "cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage(), runError };
    }

    auto targets = targetsOf (options, outputFile);
    // targetsOf leaves the demo input out, so it is added here to get the same check.
    targets.add (inputFile);
    for (const auto& target : targets)
        if (auto writable = checkWritableTarget (target); writable.failed())
            return Failure { writable.getErrorMessage(), runError };

    DrumTrack track;
    if (auto built = buildDrumTrack (kit, kickMicRockPattern(), 1, 0.0, track); built.failed())
        return Failure { built.getErrorMessage(), runError };

    // Written before the render starts, so the demo input remains available even if the render
    // fails.
    if (auto written = writeFloatWav (inputFile, track.audio, track.sampleRate); written.failed())
        return Failure { written.getErrorMessage(), runError };

    std::cout << "demo input:       " << inputFile.getFullPathName() << " (kick mic with snare and hi-hat bleed)\n"
              << "gated output:     " << outputFile.getFullPathName() << " (Mode "
              << processor.getValueTreeState().getParameter (zolv::ids::mode)->getCurrentValueAsText() << ")\n";
    return renderAndWrite (processor, track.audio, track.sampleRate, options, outputFile);
}

// Turns the arguments into an exit code. Help is looked for first, so it works anywhere on the
// line, even next to arguments that would not parse.
int run (const juce::StringArray& arguments)
{
    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    Options options;
    auto failure = parseArguments (arguments, options);
    // Listing takes precedence over rendering: file names and settings given with it are parsed
    // but not used.
    if (! failure && options.listPresets)
    {
        // A processor is created here merely to reach its preset store.
        ZOLVAPAudioProcessor processor;
        for (const auto& reference : RenderPresets (processor).list())
            std::cout << reference << "\n";
        return 0;
    }
    // Two names gate a file; none or one renders the demo. A parse failure skips both and is
    // reported below.
    if (! failure)
        failure = options.positional.size() == 2 ? renderFile (options) : renderDemo (options);

    if (failure)
    {
        // One line, whatever the underlying message held.
        std::cerr << "zolv-render: " << failure->message.replaceCharacters ("\r\n", "  ") << std::endl;
        return failure->exitCode;
    }
    return 0;
}
} // namespace

// The initialiser must exist before the first processor is created and outlive the last one. All
// processors live inside run, so holding it here covers them.
int main (int argc, char** argv)
{
    // The processor posts its latency through the message manager.
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto arguments = zolv::tools::utf8Arguments (argc, argv, "zolv-render");
    // Without usable arguments the exit code is the one for a bad command line.
    if (! arguments.has_value())
        return 2;

    return run (*arguments);
}

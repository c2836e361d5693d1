/*
 * Loads the plug-ins named on a command line, runs them on the same looped noise bursts and prints
 * the CPU time each needs per second of audio. parseBenchArguments turns the arguments into
 * BenchOptions; runBench then starts one Contender per plug-in, warms them up, times them in short
 * turns and prints a table. The contenders share one input but keep their own position in it, so
 * they must be given equal block counts to hear the same audio. The warm-up comes first because
 * only there is the output measured and checked for finite values. Errors leave as HostError
 * exceptions.
 */
#include "Bench.h"

#include "HostParameters.h"
#include "Hosting.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace zolv::host
{
using namespace juce;

namespace
{
// One plug-in of the command line with the settings that follow it. The text as typed is kept
// beside the resolved reference because error messages name the plug-in the way the user wrote it.
struct BenchPlugin
{
    String argument;  // as given on the command line
    String reference; // what loadPlugin takes
    Settings settings;
};

// The defaults here apply to options left off the command line. The plug-ins keep their
// command-line order, which is also their numbering in the results.
struct BenchOptions
{
    std::vector<BenchPlugin> plugins;
    double seconds = 10.0; // of audio per round
    double warmupSeconds = 2.0;
    int rounds = 10;
    int blockSize = 256;
    double sampleRate = 48000.0;
};

// Reads a decimal number and throws a usage error unless it lies from lowest to highest, both
// included. A sign, an exponent or a unit is refused: "1e3" and "10s" fail although getDoubleValue
// would read a number from either. Text without a digit, such as ".", would read as 0 and has to
// be refused separately, which matters where lowest is 0.
double positiveNumber (const String& option, const String& text, double lowest, double highest)
{
    const auto value = text.getDoubleValue();
    if (! text.containsOnly ("0123456789.") || ! text.containsAnyOf ("0123456789") || value < lowest || value > highest)
        throw HostError { option + " takes a number from " + String (lowest) + " to " + String (highest) + ", not \"" + text + "\"", exitUsage };
    return value;
}

BenchOptions parseBenchArguments (const StringArray& args)
{
    BenchOptions options;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the argument after the option and moves the loop index onto it, so the loop does
        // not see it again as a plug-in. It must be called once per option; a second call would
        // swallow the next argument.
        const auto value = [&]
        {
            if (i + 1 >= args.size())
                throw HostError { arg + " needs a value", exitUsage };
            return args[++i];
        };

        if (arg == "--set")
        {
            const auto setting = parseSetting (value());
            if (options.plugins.empty())
                throw HostError { "--set goes after the plug-in it sets", exitUsage };
            // A setting belongs to the plug-in named last before it, so "A --set x=1 B" sets x on
            // A and leaves B alone.
            options.plugins.back().settings.push_back (setting);
        }
        else if (arg == "--seconds")
        {
            options.seconds = positiveNumber (arg, value(), 0.01, 3600.0);
        }
        else if (arg == "--warmup")
        {
            options.warmupSeconds = positiveNumber (arg, value(), 0.0, 3600.0);
        }
        else if (arg == "--rounds")
        {
            const auto text = value();
            // The range is checked on the number, then the text is checked for digits alone: "2.5"
            // passes the first test, and the second refuses it instead of letting the cast cut it
            // to 2.
            options.rounds = (int) positiveNumber (arg, text, 1.0, 1000.0);
            if (! text.containsOnly ("0123456789"))
                throw HostError { "--rounds takes a whole number, not \"" + text + "\"", exitUsage };
        }
        else if (arg == "--block")
        {
            const auto text = value();
            options.blockSize = (int) positiveNumber (arg, text, 1.0, 65536.0);
            if (! text.containsOnly ("0123456789"))
                throw HostError { "--block takes a whole number of samples, not \"" + text + "\"", exitUsage };
        }
        else if (arg == "--rate")
        {
            options.sampleRate = positiveNumber (arg, value(), 8000.0, 768000.0);
        }
        else if (arg.startsWith ("--"))
        {
            // Stands after the known options, so that a mistyped one is reported rather than taken
            // for a plug-in.
            throw HostError { "unknown option " + arg + " with --bench", exitUsage };
        }
        else
        {
            options.plugins.push_back ({ arg, resolvePluginReference (arg), {} });
        }
    }

    if (options.plugins.empty())
        throw HostError { "--bench needs at least one plug-in", exitUsage };

    return options;
}

//==============================================================================
/** The bench input: white noise, bursts at burstLevel over a floor at floorLevel (peak levels),
    the same two channels of it (left and right differ) for every plug-in. */
struct BurstPattern
{
    static constexpr double period = 0.25, burstLength = 0.05; // seconds
    static constexpr float burstLevel = -6.0f, floorLevel = -40.0f; // dBFS

    /** Where a sample falls in the pattern: 0 at a burst's start, up to period. */
    static double phase (int64 sample, double sampleRate)
    {
        // The period is rounded to whole samples exactly as in make, so that phase and audio agree
        // after a wrap. At 48000 Hz it is 12000 samples: sample 14400 leaves 2400, which gives
        // 0.05 s, the first moment after the burst.
        const auto periodSamples = (int64) std::llround (period * sampleRate);
        return (double) (sample % periodSamples) / sampleRate;
    }

    static AudioBuffer<float> make (double sampleRate, double seconds)
    {
        // Whole periods, so that a longer run can loop it without a seam in the pattern.
        const auto periodSamples = (int) std::llround (period * sampleRate);
        // Rounded up and at least one, so the buffer is never empty: 0.3 s gives two periods, 0.5
        // s of audio.
        const auto periods = jmax (1, (int) std::ceil (seconds / period));
        AudioBuffer<float> audio (2, periods * periodSamples);
        // The fixed seed makes the noise the same from run to run, which keeps results comparable.
        Random random (5150);

        const auto burst = Decibels::decibelsToGain (burstLevel);
        const auto floor = Decibels::decibelsToGain (floorLevel);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto level = phase (i, sampleRate) < burstLength ? burst : floor;
            for (int channel = 0; channel < 2; ++channel)
                audio.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));
        }

        return audio;
    }
};

/** The input looped without end, copied into blocks from any position. */
struct LoopedInput
{
    AudioBuffer<float> audio;

    void copyInto (AudioBuffer<float>& block, int64 position) const
    {
        // A block that crosses the end of the loop is copied in pieces. With 480000 samples of
        // audio, position 479900 and a block of 256, the first pass copies 100 samples from 479900
        // and the second 156 from 0. The audio must not be empty, and the block needs at least two
        // channels.
        const auto length = audio.getNumSamples();
        for (int done = 0; done < block.getNumSamples();)
        {
            const auto from = (int) ((position + done) % length);
            const auto count = jmin (block.getNumSamples() - done, length - from);
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, done, audio, channel, from, count);
            done += count;
        }

        // processBlock leaves its output in this same block, so without clearing, further input
        // channels would be fed what the plug-in wrote last time.
        for (int channel = 2; channel < block.getNumChannels(); ++channel)
            block.clear (channel, 0, block.getNumSamples());
    }

    float sample (int channel, int64 position) const
    {
        return audio.getSample (channel, (int) (position % audio.getNumSamples()));
    }
};

/** Output against input level in the bursts (past their first 10 ms) and in the last 50 ms
    before the next one, in the output's time (input position + latency): shows whether a gate
    opens for the bursts and closes after them. */
struct GatingMeter
{
    // Sums of squared samples, over both channels. Input and output are added for the same
    // samples, so their ratio is a power ratio without dividing by a count.
    double inBursts = 0.0, outBursts = 0.0, inFloor = 0.0, outFloor = 0.0;

    void add (const AudioBuffer<float>& block, int64 position, int latency, const LoopedInput& input, double sampleRate)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // Output is compared with the input sample that lies latency earlier. At 48000 Hz with
            // a latency of 64, output sample 12064 belongs to input sample 12000, the start of the
            // second burst.
            const auto source = position + i - latency;
            // This also keeps out the negative positions at the start, where the output comes
            // before any input and sample would be given an index below zero.
            if (source < (int64) (BurstPattern::period * sampleRate)) // the first burst lets settings arrive
                continue;

            // At 48000 Hz the burst window is samples 480 to 2399 of each 12000, and the floor
            // window 9600 to 11999. What lies between is left out, so a gate's opening and release
            // do not blur either figure.
            const auto phase = BurstPattern::phase (source, sampleRate);
            const auto inBurst = phase >= 0.01 && phase < BurstPattern::burstLength;
            const auto inFloorWindow = phase >= 0.2;
            if (! inBurst && ! inFloorWindow)
                continue;

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto in = (double) input.sample (channel, source);
                const auto out = (double) block.getSample (channel, i);
                (inBurst ? inBursts : inFloor) += in * in;
                (inBurst ? outBursts : outFloor) += out * out;
            }
        }
    }

    static String gain (double out, double in)
    {
        // No input power means that nothing was measured, for example when the warm-up ended
        // within the first period. Zero output gets its own text because its logarithm is
        // infinite. An output with a quarter of the input's power gives -6.0 dB.
        if (in <= 0.0)
            return "-";
        return out <= 0.0 ? String ("-inf dB") : String (10.0 * std::log10 (out / in), 1) + " dB";
    }

    String describe() const
    {
        return "level in bursts " + gain (outBursts, inBursts) + ", 150 to 200 ms after them " + gain (outFloor, inFloor);
    }
};

// CPU time of the calling thread alone, so waiting and other threads do not count, nor does work a
// plug-in hands to threads of its own. Only differences between two calls on one thread have a
// meaning.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// A running plug-in with its own buffers and its own place in the input. The position runs on from
// the warm-up through all rounds, so the plug-in hears one continuous signal.
struct Contender
{
    BenchPlugin plugin;
    StartedPlugin started;
    AudioBuffer<float> block;
    MidiBuffer midi;
    int64 position = 0; // samples processed
    GatingMeter gating;
    std::vector<double> msPerSecond; // one a round

    /** Runs the next count blocks; returns the first non-finite output found, if any. */
    String process (const LoopedInput& input, int count, GatingMeter* meter, double sampleRate)
    {
        auto& instance = *started.plugin.instance;
        for (int n = 0; n < count; ++n)
        {
            input.copyInto (block, position);
            midi.clear();
            instance.processBlock (block, midi);

            // Without a meter, nothing is measured or checked, so a timed turn covers the input
            // copy and processBlock but no analysis. An empty result then says nothing about the
            // output.
            if (meter != nullptr)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        if (! std::isfinite (block.getSample (channel, i)))
                            return "sample " + String (position + i) + " of channel " + String (channel) + " is " + String (block.getSample (channel, i));
                meter->add (block, position, started.latency, input, sampleRate);
            }

            // Moves on only after the measuring, which needs the position of the block's first
            // sample.
            position += block.getNumSamples();
        }
        return {};
    }
};

// Works on a copy, so the caller's order of rounds stays. An even count averages the middle two:
// 1, 2, 3, 10 gives 2.5. The list must not be empty, which holds because there is at least one
// round.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

String settingsText (const Settings& settings)
{
    StringArray texts;
    for (const auto& [name, text] : settings)
        texts.add (name + "=" + text);
    return texts.joinIntoString (" ");
}

// Formats in a stream of its own, so the precision and fixed notation do not stick to std::cout.
String fixed (double value, int width, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision (decimals) << std::setw (width) << value;
    return text.str();
}

int runBench (const BenchOptions& options)
{
    const auto sampleRate = options.sampleRate;
    const auto blockSize = options.blockSize;

    std::vector<std::unique_ptr<Contender>> contenders;
    for (const auto& plugin : options.plugins)
    {
        auto contender = std::make_unique<Contender>();
        contender->plugin = plugin;
        try
        {
            contender->started = startPlugin (plugin.reference, sampleRate, blockSize, 2, plugin.settings, { false, true, true });
        }
        catch (const HostError& error)
        {
            // Say which plug-in a setting was for; a failure to load names it already.
            if (error.message.startsWith ("cannot load "))
                throw;
            // The exit code is carried over, so a bad setting still ends the program with the code
            // its error was thrown with.
            throw HostError { plugin.argument + ": " + error.message, error.exitCode };
        }
        const auto& instance = *contender->started.plugin.instance;
        // The plug-in reads its inputs from this buffer and writes its outputs to it, so it needs
        // the larger of the two counts, and at least the two channels the input and the meter use.
        contender->block.setSize (jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        contenders.push_back (std::move (contender));
    }

    // Whole blocks: a round's audio is a whole number of them, and so is a turn.
    const auto blocksPerRound = jmax (1, (int) std::ceil (options.seconds * sampleRate / blockSize));
    // With the defaults this is 375 blocks, a round is 1875, and a turn of about 0.1 s rounds
    // 18.75 to 19. The warm-up may be zero blocks; a turn may not, since the loops below advance
    // by it.
    const auto warmupBlocks = (int) std::ceil (options.warmupSeconds * sampleRate / blockSize);
    const auto blocksPerTurn = jmax (1, (int) std::lround (0.1 * sampleRate / blockSize));
    // The length really played, which the CPU time must be divided by: 0.01 s at 48000 Hz asks for
    // 1.875 blocks of 256, so 2 are run and the round lasts about 0.0107 s.
    const auto secondsPerRound = blocksPerRound * blockSize / sampleRate;
    // Capped at 60 s to bound the memory; longer runs loop it.
    const LoopedInput input { BurstPattern::make (sampleRate, jmin (60.0, jmax (options.seconds, options.warmupSeconds))) };
    const auto count = (int) contenders.size();

    std::cout << "bench: " << count << (count == 1 ? " plug-in" : " plug-ins") << ", stereo at " << sampleRate << " Hz, block " << blockSize
              << "; " << options.rounds << " rounds of " << String (secondsPerRound, 2) << " s of audio each, after "
              << String (warmupBlocks * blockSize / sampleRate, 2) << " s of warm-up\n"
              << "input: white noise, " << roundToInt (1000 * BurstPattern::burstLength) << " ms bursts at " << BurstPattern::burstLevel
              << " dBFS every " << roundToInt (1000 * BurstPattern::period) << " ms over a " << BurstPattern::floorLevel << " dBFS floor (peak levels)\n";

    // Warm-up, untimed, in the same turns as the rounds. It also shows what each plug-in does
    // to the input, and stops at a plug-in whose output is not finite.
    for (int done = 0; done < warmupBlocks; done += blocksPerTurn)
        for (auto& contender : contenders)
            if (const auto failure = contender->process (input, jmin (blocksPerTurn, warmupBlocks - done), &contender->gating, sampleRate);
                failure.isNotEmpty())
                throw HostError { contender->plugin.argument + ": " + failure };

    for (int i = 0; i < count; ++i)
    {
        const auto& contender = *contenders[(size_t) i];
        const auto& plugin = contender.started.plugin;
        String name;
        onMessageThread ([&] { name = plugin.instance->getName(); });
        const auto settings = settingsText (contender.plugin.settings);
        std::cout << "  " << i + 1 << "  " << name << " (" << plugin.formatName << ", latency " << contender.started.latency << ")"
                  << (settings.isNotEmpty() ? " " + settings : String()) << ": "
                  << (warmupBlocks > 0 ? contender.gating.describe() : String ("no warm-up")) << "\n";
    }
    std::cout << std::flush;

    // The rounds: each plug-in in turn runs a short stretch of blocks, timed on this thread's CPU
    // clock; the order turns round every stretch so that none always follows another.
    for (int round = 0; round < options.rounds; ++round)
    {
        std::vector<double> cpuSeconds ((size_t) count, 0.0);

        for (int done = 0, turn = 0; done < blocksPerRound; done += blocksPerTurn, ++turn)
        {
            // The last turn takes what is left: 1875 blocks make 98 turns of 19 and one of 13.
            const auto blocks = jmin (blocksPerTurn, blocksPerRound - done);
            for (int k = 0; k < count; ++k)
            {
                // Each turn starts one plug-in further on: with three, turn 0 runs 0, 1, 2 and
                // turn 1 runs 1, 2, 0. Times are stored by plug-in index, so the order does not
                // affect the table.
                const auto index = (size_t) ((turn + k) % count);
                const auto before = threadCpuSeconds();
                contenders[index]->process (input, blocks, nullptr, sampleRate);
                cpuSeconds[index] += threadCpuSeconds() - before;
            }
        }

        // 0.05 s of CPU time over a round of 10 s becomes 5 ms per second of audio.
        for (size_t index = 0; index < (size_t) count; ++index)
            contenders[index]->msPerSecond.push_back (1000.0 * cpuSeconds[index] / secondsPerRound);
    }

    std::cout << "CPU time on the processing thread, ms per second of audio (median, min and max of the rounds; ratio of medians to 1):\n"
              << "  #    median       min       max   ratio\n";
    // The first plug-in on the command line is the yardstick, so its own ratio is 1.00. If the
    // clock saw no time for it, the ratios print as 0.00 instead of dividing by zero.
    const auto first = median (contenders.front()->msPerSecond);
    for (int i = 0; i < count; ++i)
    {
        const auto& times = contenders[(size_t) i]->msPerSecond;
        const auto middle = median (times);
        std::cout << "  " << i + 1 << fixed (middle, 10, 3) << fixed (*std::min_element (times.begin(), times.end()), 10, 3)
                  << fixed (*std::max_element (times.begin(), times.end()), 10, 3) << fixed (first > 0.0 ? middle / first : 0.0, 8, 2) << "\n";
    }
    std::cout << std::flush;

    return 0;
}
} // namespace

int bench (const StringArray& args)
{
    return runBench (parseBenchArguments (args));
}
} // namespace zolv::host

// zolv-host: loads a built VST3 or LV2 bundle, or an installed LV2 plug-in by its URI, through
// JUCE's hosting classes, with no window. It renders a file through the plug-in, lists what the
// host sees of it, validates it as a host would, or times it against other plug-ins.

#include "Bench.h"
#include "HostOptions.h"
#include "HostParameters.h"
#include "Hosting.h"
#include "Validate.h"
#include "tools/common/Utf8Arguments.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <thread>

namespace
{
using namespace juce;
using namespace zolv::host;

// Printed after a usage error. It states option names, ranges and defaults that the parsers hold
// separately, so a change there has to be made here as well.
constexpr const char* usage =
    "usage: zolv-host PLUGIN IN.wav OUT.wav [--program P] [--set NAME=TEXT ...] [--block N] [--rate R]\n"
    "       zolv-host PLUGIN --list [--program P] [--set NAME=TEXT ...] [--block N] [--rate R]\n"
    "       zolv-host PLUGIN --validate [--check NAME ...] [--seed N] [--set NAME=TEXT ...] [--block N] [--rate R]\n"
    "       zolv-host --bench PLUGIN [--set NAME=TEXT ...] [PLUGIN [--set NAME=TEXT ...] ...]\n"
    "                 [--seconds S] [--rounds N] [--warmup S] [--block N] [--rate R]\n"
    "  PLUGIN   a .vst3 or .lv2 bundle, or the URI of an installed LV2 plug-in\n"
    "  --program  loads one of the plug-in's programs, by name or number, before the settings\n"
    "  --set    a parameter, by name or ID, from its text (repeatable; with --bench, for the\n"
    "           plug-in it follows)\n"
    "  --block  samples per processing block (default 512; 256 with --bench)\n"
    "  --rate   sample rate the plug-in runs at (default: the input's, or 48000 with --list and --bench)\n"
    "  --validate  checks a host makes: blocks, automation, state, state-values, state-after,\n"
    "              prepare-twice, latency, host-bypass, in an order and with random values drawn from\n"
    "              --seed (a new one each run unless given; the first line shows it); --check picks\n"
    "              some; --rate and --block narrow the rates and block sizes\n"
    "  --bench  times the plug-ins in turn on the same stereo noise bursts and reports the CPU time\n"
    "           each takes per second of audio: --rounds (default 10) of --seconds of audio (default 10)\n"
    "           each, after --warmup seconds (default 2)\n";

//==============================================================================
Options parseArguments (const StringArray& args)
{
    // Reads a command line other than --bench, with the plug-in first and options and files in any
    // order after it. Options are gathered first and their combinations checked after the loop, so
    // "--seed 5 --validate" works as well as the reverse. Violations are thrown as usage errors.
    if (args.isEmpty())
        throw HostError { "no plug-in given", exitUsage };

    const auto cwd = File::getCurrentWorkingDirectory();
    Options options;
    options.plugin = resolvePluginReference (args[0]);

    StringArray positional;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the argument after the option and advances the loop index past it, so a file name
        // is not mistaken for a positional argument. The reference arg still names the option,
        // which the message needs.
        const auto value = [&]
        {
            if (i + 1 >= args.size())
                throw HostError { arg + " needs a value", exitUsage };
            return args[++i];
        };

        if (arg == "--list")
        {
            options.list = true;
        }
        else if (arg == "--validate")
        {
            options.validate = true;
        }
        else if (arg == "--check")
        {
            options.checks.add (value());
        }
        else if (arg == "--seed")
        {
            const auto text = value();
            // The limit of 18 digits keeps the number within a signed 64-bit integer, whose
            // largest value has 19 digits. The empty text needs its own test because containsOnly
            // accepts it.
            if (! text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 18)
                throw HostError { "--seed takes a whole number, not \"" + text + "\"", exitUsage };
            options.seed = text.getLargeIntValue();
            options.seedGiven = true;
        }
        else if (arg == "--program")
        {
            options.program = value();
        }
        else if (arg == "--set")
        {
            // Settings are kept in the order given, repeats included.
            options.settings.push_back (parseSetting (value()));
        }
        else if (arg == "--block")
        {
            const auto text = value();
            options.blockSize = text.getIntValue();
            // Records that the size came from the user, since the value alone cannot tell a given
            // size from the default.
            options.blockSizeGiven = true;
            if (! text.containsOnly ("0123456789") || options.blockSize < 1 || options.blockSize > 65536)
                throw HostError { "--block takes a whole number of samples from 1 to 65536, not \"" + text + "\"", exitUsage };
        }
        else if (arg == "--rate")
        {
            const auto text = value();
            options.sampleRate = text.getDoubleValue();
            // A rate that passes is at least 8000, so run can take a value of zero or below as
            // "not given" and choose one itself.
            if (! text.containsOnly ("0123456789.") || options.sampleRate < 8000.0 || options.sampleRate > 768000.0)
                throw HostError { "--rate takes a sample rate from 8000 to 768000 Hz, not \"" + text + "\"", exitUsage };
        }
        else if (arg.startsWith ("--"))
        {
            // Has to come after the known options and before the positional case, or a mistyped
            // option would be taken for a file name.
            throw HostError { "unknown option " + arg, exitUsage };
        }
        else
        {
            positional.add (arg);
        }
    }

    // Returns before the file checks, so input and output stay unset here; run has to branch to
    // validate before it touches them.
    if (options.validate)
    {
        if (options.list || ! positional.isEmpty())
            throw HostError { "--validate takes no files and no --list", exitUsage };
        return options;
    }

    // If both were given, the message names --seed.
    if (! options.checks.isEmpty() || options.seedGiven)
        throw HostError { juce::String (options.seedGiven ? "--seed" : "--check") + " goes with --validate", exitUsage };

    // The two sides must agree: --list goes with no files, and no --list goes with some. "--list
    // in.wav" compares true with false and fails, and neither a file nor --list compares false
    // with true and fails as well.
    if (options.list != positional.isEmpty())
        throw HostError { options.list ? "--list takes no files" : "give IN.wav and OUT.wav, or --list", exitUsage };

    if (! options.list)
    {
        if (positional.size() != 2)
            throw HostError { "give exactly one input and one output file", exitUsage };
        // A relative path is resolved against the directory the program was started in; an
        // absolute path is taken as it is.
        options.input = cwd.getChildFile (positional[0]);
        options.output = cwd.getChildFile (positional[1]);
    }

    return options;
}

//==============================================================================
AudioBuffer<float> readInput (const File& file, double& sampleRate)
{
    // Builds the exception without throwing it, so each check below can throw it with its own
    // reason.
    const auto fail = [&] (const String& why) { return HostError { "cannot read " + file.getFullPathName() + ": " + why }; };

    // Reads a whole mono or stereo file into memory. The caller's sampleRate is written only at
    // the end, so a failure leaves it unchanged.
    if (! file.existsAsFile())
        throw fail ("no such file");

    AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw fail ("not a WAV, FLAC or AIFF file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw fail (String (reader->numChannels) + " channels (mono or stereo only)");
    // Buffer lengths are int. Half the int range is the limit so that render has room to add the
    // latency to the length.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2 || reader->sampleRate <= 0.0)
        throw fail ("unsupported length or sample rate");

    AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        throw fail ("the audio data is damaged");

    sampleRate = reader->sampleRate;
    return audio;
}

// Looks for an unwritable target before the plug-in is started and the audio rendered, so that the
// work is not done in vain. It creates nothing, and things can change before the write, so
// writeFloatWav still checks each of its own steps.
void checkWritable (const File& file)
{
    if (! file.getParentDirectory().isDirectory() || file.isDirectory()
        || ! file.getParentDirectory().hasWriteAccess() || (file.existsAsFile() && ! file.hasWriteAccess()))
        throw HostError { "cannot write " + file.getFullPathName() };
}

// Writes 32-bit samples, which JUCE's WAV writer stores as floating point, so levels above full
// scale are not clipped.
void writeFloatWav (const File& file, const AudioBuffer<float>& audio, double sampleRate)
{
    const auto fail = HostError { "cannot write " + file.getFullPathName() };

    // Through a temporary file, so that a failure leaves no half-written output.
    TemporaryFile temporary (file);
    {
        // The inner scope ends the writer's life before the file is moved: its destructor closes
        // the stream, and the temporary file should be complete and closed before it replaces the
        // target. A throw in here leaves the target as it was.
        auto stream = std::make_unique<FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            throw fail;

        std::unique_ptr<AudioFormatWriter> writer (
            WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        // A null writer has not taken the stream, so the unique_ptr must still own it at this
        // point. Releasing it before this test would leak it on failure.
        if (writer == nullptr)
            throw fail;
        stream.release(); // owned by the writer now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            throw fail;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        throw fail;
}

/** Feeds the input and then latency samples of silence, dropping the first latency samples
    of output, as a host's delay compensation does: the result lines up with the input. */
AudioBuffer<float> render (AudioPluginInstance& plugin, const AudioBuffer<float>& input, int blockSize, int latency)
{
    // Example for the loop below, with 1000 samples of input, a latency of 100 and blocks of 512:
    // 1100 samples are processed at positions 0, 512 and 1024, the last block being 76 long. They
    // yield 412, 512 and 76 kept samples, which together fill the 1000 of the output.
    const auto channels = input.getNumChannels();
    const auto pluginChannels = plugin.getMainBusNumInputChannels();
    const auto inputLength = input.getNumSamples();
    const auto totalLength = inputLength + latency;

    AudioBuffer<float> output (channels, inputLength);
    output.clear();

    // Wide enough for the file's channels and for the plug-in's inputs and outputs, since one
    // buffer serves as both input and output.
    AudioBuffer<float> block (jmax (channels, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    MidiBuffer midi;

    for (int position = 0; position < totalLength; position += blockSize)
    {
        const auto length = jmin (blockSize, totalLength - position);
        // Only the last block can be shorter. The memory is reused, and old contents need not be
        // kept because the block is cleared next; that removes the previous output and gives
        // silence past the end of the input.
        block.setSize (block.getNumChannels(), length, false, false, true);
        block.clear();

        // The samples of this block that still lie in the input. In the example that is 512, then
        // 488, then 0, because 1000 - 1024 is limited to zero. The last file channel is repeated
        // for further plug-in channels, so mono reaches both sides. Channels outside the main
        // input bus stay silent.
        const auto fromInput = jlimit (0, length, inputLength - position);
        for (int channel = 0; channel < pluginChannels && fromInput > 0; ++channel)
            block.copyFrom (channel, 0, input, jmin (channel, channels - 1), position, fromInput);

        midi.clear();
        plugin.processBlock (block, midi);

        // Output sample k belongs to input sample k - latency.
        const auto firstKept = jmax (0, latency - position);
        // Where the first kept sample goes. At position 0 with a latency of 100, sample 100 of the
        // block goes to 0; at position 512 the whole block goes to 412.
        const auto destination = position + firstKept - latency;
        // Zero or negative while a block lies wholly within the latency: with a latency of 600 and
        // a first block of 512 it is -88. The loop condition then skips the copy.
        const auto kept = jmin (length - firstKept, inputLength - destination);
        for (int channel = 0; channel < channels && kept > 0; ++channel)
            output.copyFrom (channel, destination, block, channel, firstKept, kept);
    }

    return output;
}

//==============================================================================
/** The whole job, on a thread of its own: the message thread stays free to deliver what
    plug-ins post to it (VST3 latency changes among them). */
int run (const StringArray& args)
{
    // An empty argument list gets past this test, since a StringArray returns an empty string for
    // an index out of range, and parseArguments then reports the missing plug-in.
    if (args[0] == "--bench")
        return bench (args);

    const auto options = parseArguments (args);

    if (options.validate)
        return validate (options);

    // For a listing there is no file, so the plug-in is started with two channels.
    AudioBuffer<float> input;
    auto sampleRate = options.sampleRate;
    auto channels = 2;

    if (! options.list)
    {
        auto fileRate = 0.0;
        input = readInput (options.input, fileRate);
        checkWritable (options.output);
        channels = input.getNumChannels();
        // A rate from the command line wins over the file's. A listing without one gets 48000 Hz
        // below.
        if (sampleRate <= 0.0)
            sampleRate = fileRate;
    }

    if (sampleRate <= 0.0)
        sampleRate = 48000.0;

    auto started = startPlugin (options.plugin, sampleRate, options.blockSize, channels, options.settings,
                                { ! options.list, true, false, options.program });
    auto& plugin = started.plugin;
    const auto pluginChannels = started.channels;
    const auto latency = started.latency;

    auto& instance = *plugin.instance;

    if (options.list)
    {
        // The names and texts are read on the message thread. The lambda uses local variables by
        // reference, so it must have finished before this function goes on.
        onMessageThread ([&]
        {
            std::cout << "name: " << instance.getName() << "\n"
                      << "format: " << plugin.formatName << "\n"
                      << "latency: " << latency << " samples at " << sampleRate << " Hz\n"
                      << "channels: " << describeLayout (instance) << "\n"
                      << "parameters: " << instance.getParameters().size() << "\n";

            for (auto* parameter : instance.getParameters())
                std::cout << "  " << parameter->getParameterIndex() << "  " << parameter->getName (1024)
                          << " = " << currentText (*parameter)
                          << (parameter == instance.getBypassParameter() ? "  (host bypass)" : "") << "\n";

            std::cout << "programs: " << instance.getNumPrograms() << "\n";
            for (int i = 0; i < instance.getNumPrograms(); ++i)
                std::cout << "  [" << i << "] " << instance.getProgramName (i) << (i == instance.getCurrentProgram() ? "  (current)" : "") << "\n";
        });
    }
    else
    {
        // Rendering stays on this job thread, so the message thread is free while blocks are
        // processed.
        const auto output = render (instance, input, options.blockSize, latency);
        writeFloatWav (options.output, output, sampleRate);
        std::cout << instance.getName() << " (" << plugin.formatName << "): " << output.getNumSamples() << " samples, "
                  << channels << (channels == 1 ? " channel" : " channels") << (channels < pluginChannels ? " (fed to both sides)" : "") << " at " << sampleRate << " Hz, block " << options.blockSize
                  << ", latency " << latency << " compensated; wrote " << options.output.getFullPathName() << "\n";
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // zolv-host shows no window. Without a DISPLAY, JUCE connects to ":0.0" all the same, and a
    // virtual display there that another program starts and stops would end this process with
    // it; ":" names no display at all.
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":", 1);

    // Makes this thread JUCE's message thread, so it has to stand before the job starts and
    // outlive it. As a local declared before the thread, it is destroyed after the join.
    const ScopedJuceInitialiser_GUI juceRuntime;

    const auto arguments = zolv::tools::utf8Arguments (argc, argv, "zolv-host");
    if (! arguments.has_value())
        return exitUsage;
    // Refers into the optional above, which stays alive until the job has been joined.
    const auto& args = *arguments;

    // Starts as failure, so the two handlers below that set no code still end the program with
    // one. Only a completed run or a HostError replaces it.
    std::atomic<int> exitCode { exitFailure };

    // Every exception has to be caught inside this thread, because one that leaves a thread
    // function ends the process through std::terminate.
    std::thread job ([&]
    {
        try
        {
            exitCode = run (args);
        }
        catch (const HostError& error)
        {
            std::cerr << "zolv-host: " << error.message << "\n";
            // The usage text follows only mistakes on the command line; after a missing file or a
            // failed write it would bury the message.
            if (error.exitCode == exitUsage)
                std::cerr << usage;
            exitCode = error.exitCode;
        }
        catch (const std::exception& error)
        {
            std::cerr << "zolv-host: " << error.what() << "\n";
        }
        catch (...)
        {
            std::cerr << "zolv-host: unexpected failure\n";
        }

        // Reached after success and after each handler. Without it the main thread would stay in
        // its dispatch loop and the program would not end.
        MessageManager::getInstance()->stopDispatchLoop();
    });

    MessageManager::getInstance()->runDispatchLoop();
    // The job uses local variables of main by reference, and destroying a thread that was not
    // joined would terminate the process. After the join the exit code is final.
    job.join();
    return exitCode;
}

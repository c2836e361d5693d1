// zolv-host: loads a built VST3 or LV2 bundle through JUCE's hosting classes, with no
// window, and renders a file through it or lists what the host sees of it.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace juce;

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

constexpr const char* usage =
    "usage: zolv-host BUNDLE IN.wav OUT.wav [--set NAME=TEXT ...] [--block N] [--rate R]\n"
    "       zolv-host BUNDLE --list [--set NAME=TEXT ...] [--block N] [--rate R]\n"
    "  BUNDLE   a .vst3 or .lv2 bundle\n"
    "  --set    a parameter, by name or ID, from its text (repeatable)\n"
    "  --block  samples per processing block (default 512)\n"
    "  --rate   sample rate the plug-in runs at (default: the input's, or 48000 with --list)\n";

struct HostError
{
    String message;
    int exitCode = exitFailure;
};

struct Options
{
    File bundle, input, output;
    bool list = false;
    std::vector<std::pair<String, String>> settings;
    int blockSize = 512;
    double sampleRate = 0.0; // 0: the input's
};

//==============================================================================
Options parseArguments (const StringArray& args)
{
    if (args.isEmpty())
        throw HostError { "no bundle given", exitUsage };

    const auto cwd = File::getCurrentWorkingDirectory();
    Options options;
    options.bundle = cwd.getChildFile (args[0]);

    StringArray positional;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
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
        else if (arg == "--set")
        {
            const auto setting = value();
            const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
            if (! setting.contains ("=") || name.isEmpty())
                throw HostError { "--set takes NAME=TEXT, not \"" + setting + "\"", exitUsage };
            options.settings.emplace_back (name, setting.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--block")
        {
            const auto text = value();
            options.blockSize = text.getIntValue();
            if (! text.containsOnly ("0123456789") || options.blockSize < 1 || options.blockSize > 65536)
                throw HostError { "--block takes a whole number of samples from 1 to 65536, not \"" + text + "\"", exitUsage };
        }
        else if (arg == "--rate")
        {
            const auto text = value();
            options.sampleRate = text.getDoubleValue();
            if (! text.containsOnly ("0123456789.") || options.sampleRate < 8000.0 || options.sampleRate > 768000.0)
                throw HostError { "--rate takes a sample rate from 8000 to 768000 Hz, not \"" + text + "\"", exitUsage };
        }
        else if (arg.startsWith ("--"))
        {
            throw HostError { "unknown option " + arg, exitUsage };
        }
        else
        {
            positional.add (arg);
        }
    }

    if (options.list != positional.isEmpty())
        throw HostError { options.list ? "--list takes no files" : "give IN.wav and OUT.wav, or --list", exitUsage };

    if (! options.list)
    {
        if (positional.size() != 2)
            throw HostError { "give exactly one input and one output file", exitUsage };
        options.input = cwd.getChildFile (positional[0]);
        options.output = cwd.getChildFile (positional[1]);
    }

    return options;
}

//==============================================================================
/** Runs fn on the message thread and waits for it; exceptions come back to the caller. */
void onMessageThread (const std::function<void()>& fn)
{
    std::exception_ptr error;
    std::function<void()> call = [&]
    {
        try
        {
            fn();
        }
        catch (...)
        {
            error = std::current_exception();
        }
    };

    MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* f) -> void*
        {
            (*static_cast<std::function<void()>*> (f))();
            return nullptr;
        },
        &call);

    if (error != nullptr)
        std::rethrow_exception (error);
}

//==============================================================================
AudioBuffer<float> readInput (const File& file, double& sampleRate)
{
    const auto fail = [&] (const String& why) { return HostError { "cannot read " + file.getFullPathName() + ": " + why }; };

    if (! file.existsAsFile())
        throw fail ("no such file");

    AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw fail ("not a WAV, FLAC or AIFF file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw fail (String (reader->numChannels) + " channels (mono or stereo only)");
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2 || reader->sampleRate <= 0.0)
        throw fail ("unsupported length or sample rate");

    AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        throw fail ("the audio data is damaged");

    sampleRate = reader->sampleRate;
    return audio;
}

void checkWritable (const File& file)
{
    if (! file.getParentDirectory().isDirectory() || file.isDirectory()
        || ! file.getParentDirectory().hasWriteAccess() || (file.existsAsFile() && ! file.hasWriteAccess()))
        throw HostError { "cannot write " + file.getFullPathName() };
}

void writeFloatWav (const File& file, const AudioBuffer<float>& audio, double sampleRate)
{
    const auto fail = HostError { "cannot write " + file.getFullPathName() };

    // Through a temporary file, so that a failure leaves no half-written output.
    TemporaryFile temporary (file);
    {
        auto stream = std::make_unique<FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            throw fail;

        std::unique_ptr<AudioFormatWriter> writer (
            WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            throw fail;
        stream.release(); // owned by the writer now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            throw fail;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        throw fail;
}

//==============================================================================
/** The plug-in URI an LV2 bundle's manifest declares: the subject typed "a lv2:Plugin". */
String readLv2PluginUri (const File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    if (! manifest.existsAsFile())
        throw HostError { "cannot load " + bundle.getFullPathName() + ": no manifest.ttl in the bundle" };

    StringArray lines;
    lines.addLines (manifest.loadFileAsString());
    String subject;

    for (const auto& line : lines)
    {
        if (line.startsWith ("<"))
            subject = line.fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false);

        if (subject.isNotEmpty() && (line.contains ("a lv2:Plugin") || line.contains ("lv2core#Plugin>")))
            return subject;
    }

    throw HostError { "cannot load " + bundle.getFullPathName() + ": its manifest.ttl declares no plug-in" };
}

/** The instance and its format, deleted on the message thread whichever thread lets them go. */
struct LoadedPlugin
{
    LoadedPlugin() = default;
    LoadedPlugin (LoadedPlugin&&) = default;
    LoadedPlugin& operator= (LoadedPlugin&&) = default;

    ~LoadedPlugin()
    {
        if (instance != nullptr || formats != nullptr)
            onMessageThread ([this]
            {
                if (instance != nullptr)
                    instance->releaseResources();
                instance.reset();
                formats.reset();
            });
    }

    std::unique_ptr<AudioPluginFormatManager> formats;
    std::unique_ptr<AudioPluginInstance> instance;
    String formatName;
};

/** Call on the message thread. */
LoadedPlugin loadPlugin (const File& bundle, double sampleRate, int blockSize)
{
    const auto fail = [&] (const String& why) { return HostError { "cannot load " + bundle.getFullPathName() + ": " + why }; };

    if (! bundle.exists())
        throw fail ("no such bundle");

    LoadedPlugin loaded;
    loaded.formats = std::make_unique<AudioPluginFormatManager>();
    OwnedArray<PluginDescription> types;

    if (bundle.hasFileExtension ("vst3"))
    {
        auto* format = new VST3PluginFormat();
        loaded.formats->addFormat (format);
        format->findAllTypesForFile (types, bundle.getFullPathName());
    }
    else if (bundle.hasFileExtension ("lv2"))
    {
        const auto uri = readLv2PluginUri (bundle);

        // lilv reads LV2_PATH in preference to the folders it is given, and an installed copy
        // of the same URI must not stand in for this bundle: search this bundle's folder only.
        const auto folder = bundle.getParentDirectory().getFullPathName();
        setenv ("LV2_PATH", folder.toRawUTF8(), 1);

        auto* format = new LV2PluginFormat();
        loaded.formats->addFormat (format);
        if (! format->searchPathsForPlugins (FileSearchPath (folder), false).contains (uri))
            throw fail ("the plug-in " + uri + " in its manifest did not load");
        format->findAllTypesForFile (types, uri);
    }
    else
    {
        throw fail ("not a .vst3 or .lv2 bundle");
    }

    if (types.isEmpty())
        throw fail ("no plug-in found in it");

    String error;
    loaded.instance = loaded.formats->createPluginInstance (*types[0], sampleRate, blockSize, error);
    if (loaded.instance == nullptr)
        throw fail (error.isNotEmpty() ? error : "the plug-in failed to instantiate");

    loaded.formatName = types[0]->pluginFormatName;
    return loaded;
}

/** Sets the main buses to the input's channel count; a plug-in that only takes stereo gets
    mono input on both sides. Returns the channels it runs with. Call on the message thread. */
int setChannelLayout (AudioPluginInstance& plugin, int channels)
{
    auto layout = plugin.getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        throw HostError { "the plug-in has no audio input or output" };

    const auto tryChannels = [&] (int count)
    {
        const auto set = AudioChannelSet::canonicalChannelSet (count);
        layout.inputBuses.getReference (0) = set;
        layout.outputBuses.getReference (0) = set;
        return plugin.setBusesLayout (layout);
    };

    if (tryChannels (channels))
        return channels;
    if (channels == 1 && tryChannels (2))
        return 2;

    throw HostError { "the plug-in does not take " + AudioChannelSet::canonicalChannelSet (channels).getDescription().toLowerCase() + " audio" };
}

//==============================================================================
bool isNumber (const String& text)
{
    // A decimal number, optionally followed by a unit ("-6", "+3.5 dB", "20%").
    return text.trim().initialSectionContainingOnly ("+-0123456789.eE").containsAnyOf ("0123456789");
}

bool isPlainInteger (const String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

/** The labels of a discrete parameter's steps, lowest value first; empty for continuous ones. */
StringArray stepLabels (const AudioProcessorParameter& parameter)
{
    const auto steps = parameter.getNumSteps();
    if (! parameter.isDiscrete() || steps < 2 || steps > 1000)
        return {};

    const auto positionOf = [steps] (int step) { return (float) step / (float) (steps - 1); };

    StringArray labels;
    for (int step = 0; step < steps; ++step)
        labels.add (parameter.getText (positionOf (step), 1024));

    StringArray distinct (labels);
    distinct.removeDuplicates (false);
    if (distinct.size() == steps)
        return labels;

    // JUCE's LV2 wrapper writes a choice's scale points at 0..1 while the parameter ranges over
    // 0..steps-1, so JUCE's LV2 host names every step but the first after the last label. All the
    // labels are there low in the range: collect them in order.
    StringArray probed;
    const auto probes = jmin (1 << 16, 16 * steps * steps);
    for (int i = 0; i <= probes; ++i)
    {
        const auto label = parameter.getText ((float) i / (float) probes, 1024);
        if (probed.isEmpty() || probed[probed.size() - 1] != label)
            probed.add (label);
    }

    return probed.size() == steps ? probed : labels;
}

int switchPosition (const String& text)
{
    for (auto* word : { "off", "false", "no", "0" })
        if (text.equalsIgnoreCase (word))
            return 0;
    for (auto* word : { "on", "true", "yes", "1" })
        if (text.equalsIgnoreCase (word))
            return 1;
    return -1;
}

/** The normalised value for a parameter's text. Steps (switches, choices) are matched here
    by label, switch word or index, and set to step / (steps - 1) as both wrappers read them;
    numbers go through the hosted parameter's own conversion. */
float valueForText (const AudioProcessorParameter& parameter, const String& name, const String& text)
{
    const auto labels = stepLabels (parameter);

    if (! labels.isEmpty())
    {
        const auto isChoice = ! std::all_of (labels.begin(), labels.end(), [] (const String& l) { return isNumber (l); });
        auto step = labels.indexOf (text, true);

        if (step < 0 && labels.size() == 2)
            step = switchPosition (text);
        if (step < 0 && isChoice && isPlainInteger (text) && text.getIntValue() < labels.size())
            step = text.getIntValue();

        if (step >= 0)
            return (float) step / (float) (labels.size() - 1);

        if (isChoice)
            throw HostError { "\"" + text + "\" is not one of " + labels.joinIntoString (", ") + " for " + name };
    }

    if (! isNumber (text))
        throw HostError { "\"" + text + "\" is not a number for " + name };

    return parameter.getValueForText (text);
}

String currentText (const AudioProcessorParameter& parameter)
{
    const auto labels = stepLabels (parameter);
    if (labels.size() >= 2)
        return labels[roundToInt (parameter.getValue() * (float) (labels.size() - 1))];

    return parameter.getText (parameter.getValue(), 1024);
}

bool idMatches (const String& id, const String& key)
{
    if (id.equalsIgnoreCase (key))
        return true;

    // JUCE's LV2 parameters are URIs that end in the plug-in's own ID.
    const auto tailStart = jmax (id.lastIndexOfChar (':'), id.lastIndexOfChar ('#'), id.lastIndexOfChar ('/'));
    if (tailStart >= 0 && id.substring (tailStart + 1) == key)
        return true;

    // JUCE's VST3 parameters are numbers: the hash of the ID, top bit cleared by default.
    const auto hash = (uint32) key.hashCode();
    return id == String (hash) || id == String (hash & 0x7fffffffu);
}

AudioProcessorParameter* findParameter (AudioPluginInstance& plugin, const String& key)
{
    const auto& parameters = plugin.getParameters();

    // The host's bypass (VST3's wrapper parameter, LV2's "enabled" port) may share its name
    // with the plug-in's own bypass parameter: the plug-in's wins.
    for (auto* parameter : parameters)
        if (parameter != plugin.getBypassParameter() && parameter->getName (1024).trim().equalsIgnoreCase (key))
            return parameter;

    if (auto* hostBypass = plugin.getBypassParameter())
        if (hostBypass->getName (1024).trim().equalsIgnoreCase (key))
            return hostBypass;

    for (auto* parameter : parameters)
        if (auto* hosted = dynamic_cast<HostedAudioProcessorParameter*> (parameter))
            if (idMatches (hosted->getParameterID(), key))
                return parameter;

    return nullptr;
}

struct ParameterSetting
{
    AudioProcessorParameter* parameter = nullptr;
    float value = 0.0f;
};

/** Call on the message thread. */
std::vector<ParameterSetting> resolveSettings (AudioPluginInstance& plugin, const Options& options)
{
    std::vector<ParameterSetting> resolved;

    for (const auto& [name, text] : options.settings)
    {
        auto* parameter = findParameter (plugin, name);
        if (parameter == nullptr)
            throw HostError { "unknown parameter \"" + name + "\" (--list shows them)" };

        resolved.push_back ({ parameter, valueForText (*parameter, name, text) });
    }

    return resolved;
}

void applySettings (const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
        setting.parameter->setValueNotifyingHost (setting.value);
}

//==============================================================================
/** The latency the host reports once it has stayed put for a while. Runs on the processing
    thread while the message thread delivers what the plug-in posts to it. */
int waitForLatency (AudioPluginInstance& plugin, int channels, bool refreshWithEmptyRuns)
{
    MidiBuffer midi;
    AudioBuffer<float> empty (channels, 0);
    auto latency = plugin.getLatencySamples();

    for (int poll = 0, steady = 0; poll < 300 && steady < 20; ++poll)
    {
        Thread::sleep (10);
        if (refreshWithEmptyRuns)
            plugin.processBlock (empty, midi);

        const auto now = plugin.getLatencySamples();
        steady = now == latency ? steady + 1 : 0;
        latency = now;
    }

    return jmax (0, latency);
}

/** Feeds the input and then latency samples of silence, dropping the first latency samples
    of output, as a host's delay compensation does: the result lines up with the input. */
AudioBuffer<float> render (AudioPluginInstance& plugin, const AudioBuffer<float>& input, int blockSize, int latency)
{
    const auto channels = input.getNumChannels();
    const auto pluginChannels = plugin.getMainBusNumInputChannels();
    const auto inputLength = input.getNumSamples();
    const auto totalLength = inputLength + latency;

    AudioBuffer<float> output (channels, inputLength);
    output.clear();

    AudioBuffer<float> block (jmax (channels, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    MidiBuffer midi;

    for (int position = 0; position < totalLength; position += blockSize)
    {
        const auto length = jmin (blockSize, totalLength - position);
        block.setSize (block.getNumChannels(), length, false, false, true);
        block.clear();

        const auto fromInput = jlimit (0, length, inputLength - position);
        for (int channel = 0; channel < pluginChannels && fromInput > 0; ++channel)
            block.copyFrom (channel, 0, input, jmin (channel, channels - 1), position, fromInput);

        midi.clear();
        plugin.processBlock (block, midi);

        // Output sample k belongs to input sample k - latency.
        const auto firstKept = jmax (0, latency - position);
        const auto destination = position + firstKept - latency;
        const auto kept = jmin (length - firstKept, inputLength - destination);
        for (int channel = 0; channel < channels && kept > 0; ++channel)
            output.copyFrom (channel, destination, block, channel, firstKept, kept);
    }

    return output;
}

String describeLayout (const AudioPluginInstance& plugin)
{
    const auto describe = [] (const AudioChannelSet& set) { return set.isDisabled() ? String ("none") : set.getDescription(); };
    return describe (plugin.getBusesLayout().getMainInputChannelSet()) + " in, "
           + describe (plugin.getBusesLayout().getMainOutputChannelSet()) + " out";
}

//==============================================================================
/** The whole job, on a thread of its own: the message thread stays free to deliver what
    plug-ins post to it (VST3 latency changes among them). */
int run (const StringArray& args)
{
    const auto options = parseArguments (args);

    AudioBuffer<float> input;
    auto sampleRate = options.sampleRate;
    auto channels = 2;

    if (! options.list)
    {
        auto fileRate = 0.0;
        input = readInput (options.input, fileRate);
        checkWritable (options.output);
        channels = input.getNumChannels();
        if (sampleRate <= 0.0)
            sampleRate = fileRate;
    }

    if (sampleRate <= 0.0)
        sampleRate = 48000.0;

    LoadedPlugin plugin;
    std::vector<ParameterSetting> settings;
    auto pluginChannels = channels;

    onMessageThread ([&]
    {
        plugin = loadPlugin (options.bundle, sampleRate, options.blockSize);
        pluginChannels = setChannelLayout (*plugin.instance, channels);
        settings = resolveSettings (*plugin.instance, options);

        // Before prepareToPlay, so that a plug-in that takes them at once starts from them; again
        // after it, because JUCE's LV2 host rebuilds the instance there and drops earlier changes.
        applySettings (settings);
        plugin.instance->prepareToPlay (sampleRate, options.blockSize);
        applySettings (settings);
    });

    const auto isLv2 = plugin.formatName == LV2PluginFormat::getFormatName();
    auto latency = 0;

    if (isLv2)
    {
        // JUCE's LV2 host hands parameter changes over inside run(), and the latency port is
        // only written by run(): one sample of silence delivers the settings, empty runs then
        // bring the latency in.
        AudioBuffer<float> silence (pluginChannels, 1);
        silence.clear();
        MidiBuffer midi;
        plugin.instance->processBlock (silence, midi);
        latency = waitForLatency (*plugin.instance, pluginChannels, true);

        // That sample moved the plug-in on from its freshly prepared state. prepareToPlay makes
        // JUCE's LV2 host rebuild the instance from its saved state, settings included, so the
        // input starts on a fresh one, as it does on a VST3 and in a host restoring a session.
        if (! options.list)
            onMessageThread ([&]
            {
                plugin.instance->releaseResources();
                plugin.instance->prepareToPlay (sampleRate, options.blockSize);
            });
    }
    else
    {
        // A VST3 has its settings from before it was activated (or with the first block), and
        // reports a changed latency through a restart request on the message thread.
        latency = waitForLatency (*plugin.instance, pluginChannels, false);
    }

    auto& instance = *plugin.instance;

    if (options.list)
    {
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
        });
    }
    else
    {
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
    const ScopedJuceInitialiser_GUI juceRuntime;

    StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (String::fromUTF8 (argv[i]));

    std::atomic<int> exitCode { exitFailure };

    std::thread job ([&]
    {
        try
        {
            exitCode = run (args);
        }
        catch (const HostError& error)
        {
            std::cerr << "zolv-host: " << error.message << "\n";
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

        MessageManager::getInstance()->stopDispatchLoop();
    });

    MessageManager::getInstance()->runDispatchLoop();
    job.join();
    return exitCode;
}

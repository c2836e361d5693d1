// zolv-host: loads a built VST3 or LV2 bundle through JUCE's hosting classes, with no
// window, and renders a file through it or lists what the host sees of it.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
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
    "       zolv-host BUNDLE --validate [--check NAME ...] [--set NAME=TEXT ...] [--block N] [--rate R]\n"
    "  BUNDLE   a .vst3 or .lv2 bundle\n"
    "  --set    a parameter, by name or ID, from its text (repeatable)\n"
    "  --block  samples per processing block (default 512)\n"
    "  --rate   sample rate the plug-in runs at (default: the input's, or 48000 with --list)\n"
    "  --validate  checks a host makes: blocks, automation, state, state-values, prepare-twice, latency\n"
    "              (--check picks some; --rate and --block narrow the rates and block sizes)\n";

struct HostError
{
    String message;
    int exitCode = exitFailure;
};

using Settings = std::vector<std::pair<String, String>>; // parameter name or ID, text

struct Options
{
    File bundle, input, output;
    bool list = false;
    bool validate = false;
    StringArray checks; // for --validate: all when empty
    Settings settings;
    int blockSize = 512;
    bool blockSizeGiven = false;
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
        else if (arg == "--validate")
        {
            options.validate = true;
        }
        else if (arg == "--check")
        {
            options.checks.add (value());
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
            options.blockSizeGiven = true;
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

    if (options.validate)
    {
        if (options.list || ! positional.isEmpty())
            throw HostError { "--validate takes no files and no --list", exitUsage };
        return options;
    }

    if (! options.checks.isEmpty())
        throw HostError { "--check goes with --validate", exitUsage };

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
std::vector<ParameterSetting> resolveSettings (AudioPluginInstance& plugin, const Settings& settings)
{
    std::vector<ParameterSetting> resolved;

    for (const auto& [name, text] : settings)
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

/** A loaded instance, prepared with its settings, and the latency its host reports. */
struct StartedPlugin
{
    LoadedPlugin plugin;
    int channels = 0;
    int latency = 0;
};

/** Loads the bundle with main buses of the given channel count, applies the settings, prepares
    it and (unless told not to) waits for the latency to reach the host. With freshStart, the
    instance has processed nothing yet when this returns; on an LV2 the settings then arrive with
    the first block. Call on the processing thread. */
StartedPlugin startPlugin (const File& bundle, double sampleRate, int blockSize, int channels, const Settings& settingTexts,
                           bool freshStart, bool waitForTheLatency = true)
{
    StartedPlugin started;
    auto& plugin = started.plugin;
    std::vector<ParameterSetting> settings;

    onMessageThread ([&]
    {
        plugin = loadPlugin (bundle, sampleRate, blockSize);
        started.channels = setChannelLayout (*plugin.instance, channels);
        settings = resolveSettings (*plugin.instance, settingTexts);

        // Before prepareToPlay, so that a plug-in that takes them at once starts from them; again
        // after it, because JUCE's LV2 host rebuilds the instance there and drops earlier changes.
        applySettings (settings);
        plugin.instance->prepareToPlay (sampleRate, blockSize);
        applySettings (settings);
    });

    if (plugin.formatName == LV2PluginFormat::getFormatName())
    {
        // JUCE's LV2 host hands parameter changes over inside run(), and the latency port is
        // only written by run(): one sample of silence delivers the settings, empty runs then
        // bring the latency in.
        AudioBuffer<float> silence (started.channels, 1);
        silence.clear();
        MidiBuffer midi;
        plugin.instance->processBlock (silence, midi);
        started.latency = waitForTheLatency ? waitForLatency (*plugin.instance, started.channels, true) : plugin.instance->getLatencySamples();

        // That sample moved the plug-in on from its freshly prepared state. prepareToPlay makes
        // JUCE's LV2 host rebuild the instance from its saved state, settings included, so the
        // input starts on a fresh one, as it does on a VST3 and in a host restoring a session.
        // A setting the plug-in leaves out of its saved state (a bypass, say) would not survive
        // the rebuild: all of them go again, and arrive with the first block.
        if (freshStart)
            onMessageThread ([&]
            {
                plugin.instance->releaseResources();
                plugin.instance->prepareToPlay (sampleRate, blockSize);
                applySettings (settings);
            });
    }
    else
    {
        // A VST3 has its settings from before it was activated (or with the first block), and
        // reports a changed latency through a restart request on the message thread.
        started.latency = waitForTheLatency ? waitForLatency (*plugin.instance, started.channels, false) : plugin.instance->getLatencySamples();
    }

    return started;
}

//==============================================================================
// --validate: a host's view of the plug-in under stress. Each check prints one line per case,
// "ok" or "FAIL" first; any failure makes the exit code non-zero.

struct Validation
{
    const Options& options;
    int passed = 0, failed = 0;

    void report (const String& check, const String& detail, const String& failure)
    {
        std::cout << (failure.isEmpty() ? "ok   " : "FAIL ") << check << " " << detail
                  << (failure.isEmpty() ? String() : ": " + failure) << std::endl;
        ++(failure.isEmpty() ? passed : failed);
    }

    std::vector<double> rates() const
    {
        return options.sampleRate > 0.0 ? std::vector<double> { options.sampleRate } : std::vector<double> { 44100.0, 48000.0, 96000.0 };
    }

    std::vector<int> blockSizes() const
    {
        return options.blockSizeGiven ? std::vector<int> { options.blockSize } : std::vector<int> { 1, 7, 64, 333, 1024 };
    }

    StartedPlugin start (double sampleRate, int blockSize, bool waitForTheLatency = false) const
    {
        return startPlugin (options.bundle, sampleRate, blockSize, 2, options.settings, true, waitForTheLatency);
    }
};

String rateText (double sampleRate)
{
    return String (sampleRate, 0) + " Hz";
}

/** Decaying noise bursts over a quiet floor, stereo and deterministic. */
AudioBuffer<float> makeBursts (double sampleRate, double seconds)
{
    AudioBuffer<float> audio (2, (int) (seconds * sampleRate));
    Random random (4242);
    const auto spacing = (int) (0.09 * sampleRate);

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto sinceHit = i % spacing;
        const auto level = 0.001f + 0.8f * std::exp (-(float) sinceHit / (float) (0.02 * sampleRate));
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, i, level * (random.nextFloat() * 2.0f - 1.0f));
    }

    return audio;
}

/** Runs the input through in blocks whose lengths nextLength chooses, calling beforeBlock with
    each block's start. Returns the output, or a description of the first non-finite sample. */
String process (AudioPluginInstance& plugin, const AudioBuffer<float>& input, AudioBuffer<float>& output,
                const std::function<int()>& nextLength, const std::function<void (int)>& beforeBlock = {})
{
    const auto channels = input.getNumChannels();
    output.setSize (channels, input.getNumSamples());
    output.clear();

    const auto blockChannels = jmax (channels, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    AudioBuffer<float> block (blockChannels, 65536);
    MidiBuffer midi;

    for (int position = 0; position < input.getNumSamples();)
    {
        const auto length = jmin (nextLength(), input.getNumSamples() - position);
        block.setSize (blockChannels, length, false, false, true);
        block.clear();
        for (int channel = 0; channel < jmin (channels, plugin.getMainBusNumInputChannels()); ++channel)
            block.copyFrom (channel, 0, input, channel, position, length);

        if (beforeBlock)
            beforeBlock (position);

        midi.clear();
        plugin.processBlock (block, midi);

        for (int channel = 0; channel < channels; ++channel)
        {
            for (int i = 0; i < length; ++i)
                if (! std::isfinite (block.getSample (channel, i)))
                    return "sample " + String (position + i) + " of channel " + String (channel) + " is " + String (block.getSample (channel, i));
            output.copyFrom (channel, position, block, channel, 0, length);
        }

        position += length;
    }

    return {};
}

void checkBlockSizes (Validation& validation)
{
    for (const auto sampleRate : validation.rates())
    {
        const auto input = makeBursts (sampleRate, 0.25);
        for (const auto blockSize : validation.blockSizes())
        {
            auto started = validation.start (sampleRate, blockSize);
            AudioBuffer<float> output;
            const auto failure = process (*started.plugin.instance, input, output, [blockSize] { return blockSize; });
            validation.report ("blocks", rateText (sampleRate) + ", block " + String (blockSize), failure);
        }
    }
}

void checkAutomation (Validation& validation)
{
    constexpr int blockSize = 512;

    for (const auto sampleRate : validation.rates())
    {
        auto started = validation.start (sampleRate, blockSize);
        auto& instance = *started.plugin.instance;
        const auto& parameters = instance.getParameters();
        Random random (1234 + (int64) sampleRate);
        int changes = 0;

        AudioBuffer<float> output;
        const auto failure = process (instance, makeBursts (sampleRate, 1.0), output,
                                      [&] { return random.nextInt ({ 1, 65 }); },
                                      [&] (int)
                                      {
                                          for (int n = random.nextInt ({ 1, 4 }); --n >= 0; ++changes)
                                              parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
                                      });

        validation.report ("automation", rateText (sampleRate) + ", " + String (changes) + " changes in sub-blocks of 1 to 64", failure);
    }
}

/** Where two states first differ, or nothing when they are the same bytes. */
String compareStates (const MemoryBlock& expected, const MemoryBlock& actual)
{
    if (expected == actual)
        return {};

    const auto length = jmin (expected.getSize(), actual.getSize());
    size_t at = 0;
    while (at < length && expected[at] == actual[at])
        ++at;

    const auto excerpt = [at] (const MemoryBlock& data)
    {
        const auto from = at > 40 ? at - 40 : 0;
        return String::fromUTF8 (static_cast<const char*> (data.getData()) + from, (int) (jmin (data.getSize(), at + 40) - from))
            .replaceCharacters ("\r\n\t", "   ").quoted();
    };

    return String ((int) expected.getSize()) + " and " + String ((int) actual.getSize()) + " bytes, first differing at byte "
           + String ((int) at) + ": " + excerpt (expected) + " then " + excerpt (actual);
}

/** An instance with its parameters moved, its state, and that state restored into a fresh one. */
struct StateRoundTrip
{
    StartedPlugin original, restored;
    MemoryBlock saved, savedAtOnce, savedAfterProcessing;
    String failure;
};

StateRoundTrip saveAndRestore (const Validation& validation)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const auto input = makeBursts (sampleRate, 0.2);
    const auto inBlocks = [] { return blockSize; };

    StateRoundTrip trip;
    trip.original = validation.start (sampleRate, blockSize);
    auto& first = *trip.original.plugin.instance;
    Random random (99);
    AudioBuffer<float> output;

    // Switches and choices land on a step, switches away from their defaults so that one the
    // state drops shows; the host's own bypass stays as it is.
    onMessageThread ([&]
    {
        for (auto* parameter : first.getParameters())
        {
            if (parameter == first.getBypassParameter())
                continue;

            auto value = random.nextFloat();
            const auto steps = stepLabels (*parameter).size();
            if (steps == 2)
                value = parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f;
            else if (steps > 2)
                value = (float) random.nextInt (steps) / (float) (steps - 1);
            parameter->setValueNotifyingHost (value);
        }
    });
    trip.failure = process (first, input, output, inBlocks);
    onMessageThread ([&] { first.getStateInformation (trip.saved); });

    if (trip.failure.isEmpty() && trip.saved.isEmpty())
        trip.failure = "the plug-in saved no state";

    // Restored into a fresh instance and saved again, at once and after processing.
    trip.restored = validation.start (sampleRate, blockSize);
    auto& second = *trip.restored.plugin.instance;
    onMessageThread ([&]
    {
        second.setStateInformation (trip.saved.getData(), (int) trip.saved.getSize());
        second.getStateInformation (trip.savedAtOnce);
    });

    if (trip.failure.isEmpty())
        trip.failure = process (second, input, output, inBlocks);
    onMessageThread ([&] { second.getStateInformation (trip.savedAfterProcessing); });
    return trip;
}

void checkState (Validation& validation)
{
    const auto trip = saveAndRestore (validation);
    validation.report ("state", "saved again straight after restoring", trip.failure.isNotEmpty() ? trip.failure : compareStates (trip.saved, trip.savedAtOnce));
    validation.report ("state", "saved again after processing", trip.failure.isNotEmpty() ? trip.failure : compareStates (trip.saved, trip.savedAfterProcessing));
}

void checkStateValues (Validation& validation)
{
    const auto trip = saveAndRestore (validation);

    // The restored instance shows the host the values the saved one had.
    StringArray differing;
    onMessageThread ([&]
    {
        const auto& a = trip.original.plugin.instance->getParameters();
        const auto& b = trip.restored.plugin.instance->getParameters();
        for (int i = 0; i < jmin (a.size(), b.size()); ++i)
            // "Bypass" is kept out of the session on purpose: the plug-in's slots never
            // store it, so a reopened session starts processing. Everything else must return.
            // A continuous value may come back snapped to the plug-in's interval; a lost one
            // comes back at its default, far off.
            if (! a[i]->getName (64).equalsIgnoreCase ("Bypass")
                && std::abs (a[i]->getValue() - b[i]->getValue()) > (stepLabels (*a[i]).isEmpty() ? 1.0e-2f : 1.0e-5f))
                differing.add (a[i]->getName (64) + " " + String (a[i]->getValue(), 5) + " restored as " + String (b[i]->getValue(), 5));
        if (a.size() != b.size())
            differing.add (String (a.size()) + " parameters restored as " + String (b.size()));
    });

    validation.report ("state-values", "parameter values restored", trip.failure.isNotEmpty() ? trip.failure : differing.joinIntoString ("; "));
}

void checkPrepareTwice (Validation& validation)
{
    constexpr double firstRate = 44100.0, secondRate = 96000.0;
    constexpr int firstBlock = 512, secondBlock = 64;

    const auto expectedLatency = validation.start (secondRate, secondBlock, true).latency;

    auto started = validation.start (firstRate, firstBlock);
    auto& instance = *started.plugin.instance;
    const auto isLv2 = started.plugin.formatName == LV2PluginFormat::getFormatName();

    onMessageThread ([&]
    {
        instance.prepareToPlay (firstRate, firstBlock);
        instance.prepareToPlay (secondRate, secondBlock);
    });

    AudioBuffer<float> output;
    const auto failure = process (instance, makeBursts (secondRate, 0.25), output, [] { return secondBlock; });
    const auto latency = waitForLatency (instance, started.channels, isLv2);

    validation.report ("prepare-twice", rateText (firstRate) + " block " + String (firstBlock) + ", again, then " + rateText (secondRate) + " block "
                           + String (secondBlock) + " without releasing; latency " + String (latency),
                       failure.isNotEmpty() ? failure
                       : latency != expectedLatency ? "a fresh instance at " + rateText (secondRate) + " reports " + String (expectedLatency)
                                                    : String());
}

/** Impulses through the plug-in as it starts and once it has settled: the delay of each must be
    the latency the host reports, and with the settings the check is run with (a bypass) the
    impulse must come out whole. */
void checkLatency (Validation& validation)
{
    constexpr int blockSize = 512;

    for (const auto sampleRate : validation.rates())
    {
        auto started = validation.start (sampleRate, blockSize, true);
        auto& instance = *started.plugin.instance;

        const auto spacing = started.latency + (int) (0.25 * sampleRate);
        const int impulses[] { 0, spacing };
        AudioBuffer<float> input (2, 2 * spacing);
        input.clear();
        for (const auto at : impulses)
            for (int channel = 0; channel < 2; ++channel)
                input.setSample (channel, at, 1.0f);

        AudioBuffer<float> output;
        const auto failure = process (instance, input, output, [] { return blockSize; });

        for (const auto at : impulses)
        {
            // The loudest sample of both channels in the impulse's stretch of output.
            auto measured = -1;
            auto peak = 0.0f;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = at; i < at + spacing; ++i)
                    if (std::abs (output.getSample (channel, i)) > peak)
                    {
                        peak = std::abs (output.getSample (channel, i));
                        measured = i - at;
                    }

            const auto detail = rateText (sampleRate) + (at == 0 ? ", first sample" : ", settled") + ": reported "
                                + String (started.latency) + ", measured " + String (measured);
            validation.report ("latency", detail,
                               failure.isNotEmpty() ? failure
                               : peak < 0.5f        ? "the impulse came out at " + String (Decibels::gainToDecibels (peak), 1) + " dB"
                               : measured != started.latency ? String ("the delay is not the latency")
                                                             : String());
        }
    }
}

int validate (const Options& options)
{
    const std::pair<const char*, std::function<void (Validation&)>> checks[] {
        { "blocks", checkBlockSizes }, { "automation", checkAutomation }, { "state", checkState },
        { "state-values", checkStateValues }, { "prepare-twice", checkPrepareTwice }, { "latency", checkLatency },
    };

    for (const auto& name : options.checks)
        if (std::none_of (std::begin (checks), std::end (checks), [&] (const auto& check) { return name == check.first; }))
            throw HostError { "unknown check \"" + name + "\"", exitUsage };

    Validation validation { options };

    for (const auto& [name, check] : checks)
        if (options.checks.isEmpty() || options.checks.contains (name))
            check (validation);

    std::cout << validation.passed + validation.failed << " cases, " << validation.failed << " failed" << std::endl;
    return validation.failed == 0 ? 0 : exitFailure;
}

//==============================================================================
/** The whole job, on a thread of its own: the message thread stays free to deliver what
    plug-ins post to it (VST3 latency changes among them). */
int run (const StringArray& args)
{
    const auto options = parseArguments (args);

    if (options.validate)
        return validate (options);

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

    auto started = startPlugin (options.bundle, sampleRate, options.blockSize, channels, options.settings, ! options.list);
    auto& plugin = started.plugin;
    const auto pluginChannels = started.channels;
    const auto latency = started.latency;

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

#include "Hosting.h"

#include "HostParameters.h"
#include "Lv2Complaints.h"

#include <cstdlib>
#include <exception>
#include <optional>

namespace zolv::host
{
using namespace juce;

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

bool isPluginUri (const String& reference)
{
    // A scheme, then a colon: "http://...", "https://...", "urn:...". A path has none (and a
    // relative one that happens to contain a colon is taken as a path when it exists).
    const auto scheme = reference.upToFirstOccurrenceOf (":", false, false);
    return reference.contains (":") && scheme.length() >= 2
           && scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.")
           && ! File::getCurrentWorkingDirectory().getChildFile (reference).exists();
}

String resolvePluginReference (const String& argument)
{
    return isPluginUri (argument) ? argument : File::getCurrentWorkingDirectory().getChildFile (argument).getFullPathName();
}

namespace
{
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

/** Another bundle in the folders JUCE's LV2 host always searches that declares the same URI.
    lilv keeps the first bundle it finds for a URI, and JUCE's host searches those folders before
    any it is given: such a copy would be loaded in place of the bundle asked for. */
File installedCopyOf (const File& bundle, const String& uri, LV2PluginFormat& format)
{
    const auto defaults = format.getDefaultLocationsToSearch();

    for (int i = 0; i < defaults.getNumPaths(); ++i)
    {
        for (const auto& other : defaults[i].findChildFiles (File::findDirectories, false, "*.lv2"))
            if (other != bundle && other.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" + uri + ">"))
                return other;
    }

    return {};
}
} // namespace

LoadedPlugin::~LoadedPlugin()
{
    if (instance != nullptr || formats != nullptr)
        onMessageThread ([this]
        {
            if (instance != nullptr)
                instance->releaseResources();
            instance.reset();
            formats.reset();
        });

    // Removes the link, never what it points at.
    if (privateLv2Folder != File())
        privateLv2Folder.deleteRecursively (false);
}

LoadedPlugin loadPlugin (const String& reference, double sampleRate, int blockSize)
{
    const auto fail = [&] (const String& why) { return HostError { "cannot load " + reference + ": " + why }; };

    LoadedPlugin loaded;
    loaded.formats = std::make_unique<AudioPluginFormatManager>();
    OwnedArray<PluginDescription> types;

    // What lilv says about other bundles on the machine is not the plug-in's business.
    std::optional<ScopedLv2Complaints> lv2Complaints;
    const auto startLv2World = [&] (const String& uri, const Array<File>& extraFolders)
    {
        Array<File> folders (extraFolders);
        const auto defaults = FileSearchPath ("~/.lv2;/usr/lib/lv2;/usr/local/lib/lv2;/usr/lib64/lv2;/usr/local/lib64/lv2");
        for (int i = 0; i < defaults.getNumPaths(); ++i)
            folders.add (defaults[i]);
        lv2Complaints.emplace (uri, folders);
    };

    if (isPluginUri (reference))
    {
        // An installed LV2 plug-in: JUCE's host has read ~/.lv2, /usr/lib/lv2 and
        // /usr/local/lib/lv2 when it starts; LV2_PATH adds folders to those.
        Array<File> lv2PathFolders;
        if (const auto* lv2Path = std::getenv ("LV2_PATH"))
            for (const auto& folder : StringArray::fromTokens (lv2Path, ":", ""))
                if (folder.isNotEmpty())
                    lv2PathFolders.add (File::getCurrentWorkingDirectory().getChildFile (folder));
        startLv2World (reference, lv2PathFolders);

        auto* format = new LV2PluginFormat();
        loaded.formats->addFormat (format);
        if (const auto* lv2Path = std::getenv ("LV2_PATH"))
            format->searchPathsForPlugins (FileSearchPath (String (lv2Path).replaceCharacter (':', ';')), false);
        format->findAllTypesForFile (types, reference);
        if (types.isEmpty())
            throw fail ("no LV2 plug-in with that URI in " + format->getDefaultLocationsToSearch().toString()
                        + (std::getenv ("LV2_PATH") != nullptr ? " or LV2_PATH" : ""));
    }
    else
    {
        const File bundle (reference);
        if (! bundle.exists())
            throw fail ("no such bundle");

        if (bundle.hasFileExtension ("vst3"))
        {
            auto* format = new VST3PluginFormat();
            loaded.formats->addFormat (format);
            format->findAllTypesForFile (types, bundle.getFullPathName());
        }
        else if (bundle.hasFileExtension ("lv2"))
        {
            const auto uri = readLv2PluginUri (bundle);

            // The bundle alone, not whatever else lies in its folder: lilv reads every bundle in a
            // folder it is given, and keeps the first it finds for a URI.
            loaded.privateLv2Folder = File::createTempFile ("zolv-host-lv2");
            if (! loaded.privateLv2Folder.createDirectory()
                || ! bundle.createSymbolicLink (loaded.privateLv2Folder.getChildFile (bundle.getFileName()), false))
                throw fail ("cannot make a folder for it in " + loaded.privateLv2Folder.getParentDirectory().getFullPathName());
            startLv2World (uri, { loaded.privateLv2Folder });
            lv2Complaints->showLinkAs (loaded.privateLv2Folder.getChildFile (bundle.getFileName()), bundle);

            auto* format = new LV2PluginFormat();
            loaded.formats->addFormat (format);

            if (const auto copy = installedCopyOf (bundle, uri, *format); copy != File())
                throw fail ("the installed " + copy.getFullPathName() + " has the same URI (" + uri
                            + ") and would be loaded in its place; load that by its URI, or move it away");

            if (! format->searchPathsForPlugins (FileSearchPath (loaded.privateLv2Folder.getFullPathName()), false).contains (uri))
                throw fail ("the plug-in " + uri + " in its manifest did not load");
            format->findAllTypesForFile (types, uri);
        }
        else
        {
            throw fail ("not a .vst3 or .lv2 bundle, nor an LV2 URI");
        }
    }

    if (types.isEmpty())
        throw fail ("no plug-in found in it");

    String error;
    loaded.instance = loaded.formats->createPluginInstance (*types[0], sampleRate, blockSize, error);
    if (loaded.instance == nullptr)
        throw fail (error.isNotEmpty() ? error : "the plug-in failed to instantiate");

    loaded.formatName = types[0]->pluginFormatName;
    lv2Complaints.reset();
    return loaded;
}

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

String describeLayout (const AudioPluginInstance& plugin)
{
    const auto describe = [] (const AudioChannelSet& set) { return set.isDisabled() ? String ("none") : set.getDescription(); };
    return describe (plugin.getBusesLayout().getMainInputChannelSet()) + " in, "
           + describe (plugin.getBusesLayout().getMainOutputChannelSet()) + " out";
}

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

int findProgram (AudioPluginInstance& plugin, const String& nameOrNumber)
{
    StringArray names;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add (plugin.getProgramName (i));

    const auto key = nameOrNumber.trim();
    if (const auto byName = names.indexOf (key, true); byName >= 0)
        return byName;
    if (key.isNotEmpty() && key.containsOnly ("0123456789") && key.getIntValue() < names.size())
        return key.getIntValue();

    throw HostError { "no program \"" + nameOrNumber + "\" (the programs: " + names.joinIntoString (", ") + ")" };
}

StartedPlugin startPlugin (const String& reference, double sampleRate, int blockSize, int channels, const Settings& settingTexts,
                           StartOptions startOptions)
{
    const auto freshStart = startOptions.freshStart;
    const auto waitForTheLatency = startOptions.waitForTheLatency;
    const auto hostBypassOff = startOptions.hostBypassOff;
    StartedPlugin started;
    auto& plugin = started.plugin;
    std::vector<ParameterSetting> settings;

    onMessageThread ([&]
    {
        plugin = loadPlugin (reference, sampleRate, blockSize);
        started.channels = setChannelLayout (*plugin.instance, channels);
        if (auto* hostBypass = plugin.instance->getBypassParameter(); hostBypass != nullptr && hostBypassOff)
            settings.push_back ({ hostBypass, 0.0f });
        for (const auto& setting : resolveSettings (*plugin.instance, settingTexts))
            settings.push_back (setting);

        // The program first, so that the settings apply to it.
        if (startOptions.program.isNotEmpty())
            plugin.instance->setCurrentProgram (findProgram (*plugin.instance, startOptions.program));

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
} // namespace zolv::host

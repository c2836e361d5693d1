#pragma once

// Loading a plug-in through JUCE's hosting classes with no window: by bundle path (.vst3 or
// .lv2) or by LV2 URI, preparing it with parameter settings and reading the latency its host
// reports. Shared by every mode of zolv-host.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zolv::host
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

struct HostError
{
    juce::String message;
    int exitCode = exitFailure;
};

using Settings = std::vector<std::pair<juce::String, juce::String>>; // parameter name or ID, text

/** Runs fn on the message thread and waits for it; exceptions come back to the caller. */
void onMessageThread (const std::function<void()>& fn);

/** True for an LV2 URI ("http://...", "urn:..."), false for a file path. */
bool isPluginUri (const juce::String& reference);

/** A command-line plug-in argument as loadPlugin takes it: a URI as given, a path made absolute. */
juce::String resolvePluginReference (const juce::String& argument);

/** The instance and its format, deleted on the message thread whichever thread lets them go. */
struct LoadedPlugin
{
    LoadedPlugin() = default;
    LoadedPlugin (LoadedPlugin&&) = default;
    LoadedPlugin& operator= (LoadedPlugin&&) = default;
    ~LoadedPlugin();

    std::unique_ptr<juce::AudioPluginFormatManager> formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String formatName;
    juce::File privateLv2Folder; // an LV2 bundle is read from a folder holding only a link to it
};

/** Loads a .vst3 or .lv2 bundle (an absolute path) or an installed LV2 plug-in (its URI).
    Call on the message thread. */
LoadedPlugin loadPlugin (const juce::String& reference, double sampleRate, int blockSize);

/** Sets the main buses to the input's channel count; a plug-in that only takes stereo gets
    mono input on both sides. Returns the channels it runs with. Call on the message thread. */
int setChannelLayout (juce::AudioPluginInstance& plugin, int channels);

juce::String describeLayout (const juce::AudioPluginInstance& plugin);

/** The latency the host reports once it has stayed put for a while. Runs on the processing
    thread while the message thread delivers what the plug-in posts to it. */
int waitForLatency (juce::AudioPluginInstance& plugin, int channels, bool refreshWithEmptyRuns);

/** A loaded instance, prepared with its settings, and the latency its host reports. */
struct StartedPlugin
{
    LoadedPlugin plugin;
    int channels = 0;
    int latency = 0;
};

struct StartOptions
{
    bool freshStart = true;        // nothing processed yet when startPlugin returns
    bool waitForTheLatency = true; // wait until the reported latency has settled
    bool hostBypassOff = false;    // the host's bypass switched off before the settings apply
    juce::String program;          // a program to load, by name or number, before the settings
};

/** The program a name (ignoring case) or a number names; a usage error listing the names when
    there is none. Call on the message thread. */
int findProgram (juce::AudioPluginInstance& plugin, const juce::String& nameOrNumber);

/** Loads the plug-in with main buses of the given channel count, applies the settings, prepares
    it and (unless told not to) waits for the latency to reach the host. With freshStart, the
    instance has processed nothing yet when this returns; on an LV2 the settings then arrive with
    the first block. Call on the processing thread. */
StartedPlugin startPlugin (const juce::String& reference, double sampleRate, int blockSize, int channels,
                           const Settings& settingTexts, StartOptions startOptions);
} // namespace zolv::host

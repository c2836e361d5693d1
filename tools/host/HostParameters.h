#pragma once

// Parameters of a hosted plug-in as a user names and types them: found by name or ID, set
// from text, shown as text. Works the same on JUCE's VST3 and LV2 hosts.

#include "Hosting.h"

#include <vector>

namespace zolv::host
{
/** The labels of a discrete parameter's steps, lowest value first; empty for continuous ones. */
juce::StringArray stepLabels (const juce::AudioProcessorParameter& parameter);

/** The normalised value for a parameter's text. Steps (switches, choices) are matched here
    by label, switch word or index, and set to step / (steps - 1) as both wrappers read them;
    numbers go through the hosted parameter's own conversion. */
float valueForText (const juce::AudioProcessorParameter& parameter, const juce::String& name, const juce::String& text);

juce::String currentText (const juce::AudioProcessorParameter& parameter);

/** A --set argument, NAME=TEXT, split at its first "=" and trimmed; a usage error otherwise. */
std::pair<juce::String, juce::String> parseSetting (const juce::String& setting);

/** The parameter with this name or ID, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& key);

struct ParameterSetting
{
    juce::AudioProcessorParameter* parameter = nullptr;
    float value = 0.0f;
};

/** Call on the message thread. */
std::vector<ParameterSetting> resolveSettings (juce::AudioPluginInstance& plugin, const Settings& settings);

void applySettings (const std::vector<ParameterSetting>& settings);
} // namespace zolv::host

#include "HostParameters.h"

#include <algorithm>

namespace zolv::host
{
using namespace juce;

namespace
{
bool isNumber (const String& text)
{
    // A decimal number, optionally followed by a unit ("-6", "+3.5 dB", "20%").
    return text.trim().initialSectionContainingOnly ("+-0123456789.eE").containsAnyOf ("0123456789");
}

bool isPlainInteger (const String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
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
} // namespace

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
    // 0..steps-1 (ZOLV's build corrects its own, other JUCE plug-ins keep them), so JUCE's LV2
    // host names every step but the first after the last label. All the labels are there low in
    // the range: collect them in order.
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

std::pair<String, String> parseSetting (const String& setting)
{
    const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    if (! setting.contains ("=") || name.isEmpty())
        throw HostError { "--set takes NAME=TEXT, not \"" + setting + "\"", exitUsage };
    return { name, setting.fromFirstOccurrenceOf ("=", false, false).trim() };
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
} // namespace zolv::host

/*
 * Converts between the live parameter tree, a learn profile and the XML of a preset. Writing
 * copies the live tree, drops the legacy flag, turns the copy into XML and appends the profile as
 * one more child element. Reading checks the root type, hands the unchanged XML to a callback for
 * the profile, then strips and normalises its own tree before that replaces the live one. The
 * profile functions touch just their own child element, so other children of the parent stay as
 * they are.
 */
#include "PresetXml.h"

#include "presets/ParameterTree.h"

#include <cmath>

namespace zolv
{
namespace
{
/** A double attribute as the framework reads one; absent or not finite reads 0. */
double readDoubleAttribute (const juce::XmlElement& element, const char* name)
{
    const auto value = element.getDoubleAttribute (name, 0.0);
    // NaN and infinity spread through sums and products, so they are stopped here before they
    // reach the profile's statistics.
    return std::isfinite (value) ? value : 0.0;
}
} // namespace

void writeLearnProfileXml (juce::XmlElement& parent, const LearnProfile& profile)
{
    // Loops because a parent may hold several. New children are appended and reading takes the
    // first match, so a leftover would hide the profile written below.
    while (auto* old = parent.getChildByName (learnProfileTag))
        parent.removeChildElement (old, true);

    auto* element = parent.createNewChildElement (learnProfileTag);
    element->setAttribute ("mode", (int) profile.mode);
    element->setAttribute ("hits", (int) profile.hits);
    element->setAttribute ("valid", profile.valid ? 1 : 0);

    // The names and the statistics share one index: name i labels stats[i] here and in the reader,
    // so both orders must stay in step.
    const auto& names = learnFeatureNames();
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto& stats = profile.stats[i];
        auto* feature = element->createNewChildElement (names[i]);
        feature->setAttribute ("count", (int) stats.count);
        feature->setAttribute ("mean", stats.mean);
        feature->setAttribute ("m2", stats.m2);
    }
}

bool hasLearnProfileXml (const juce::XmlElement& parent)
{
    return parent.getChildByName (learnProfileTag) != nullptr;
}

LearnProfile readLearnProfileXml (const juce::XmlElement& parent)
{
    LearnProfile profile;

    const auto* element = parent.getChildByName (learnProfileTag);
    if (element == nullptr)
        return profile;

    profile.mode = leadingInteger (element->getStringAttribute ("mode"));
    profile.hits = leadingInteger (element->getStringAttribute ("hits"));

    const auto& names = learnFeatureNames();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (const auto* feature = element->getChildByName (names[i]))
        {
            auto& stats = profile.stats[i];
            stats.count = leadingInteger (feature->getStringAttribute ("count"));
            stats.mean = readDoubleAttribute (*feature, "mean");
            stats.m2 = readDoubleAttribute (*feature, "m2");
        }
    }

    // "valid" as stored is ignored: it follows from hits and mode.
    profile.normalise();
    return profile;
}

std::unique_ptr<juce::XmlElement> createParameterTreeXml (juce::AudioProcessorValueTreeState& parameters)
{
    auto tree = copyLiveTree (parameters);
    removeLegacyStateFlag (tree);
    return tree.createXml();
}

std::unique_ptr<juce::XmlElement> writePresetXml (juce::AudioProcessorValueTreeState& parameters,
                                                  const LearnProfile& profile)
{
    auto xml = createParameterTreeXml (parameters);
    if (xml != nullptr)
        writeLearnProfileXml (*xml, profile);
    return xml;
}

bool readPresetXml (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters,
                    const std::function<void (const juce::XmlElement&)>& afterLoad)
{
    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return false;

    removeLegacyStateFlag (tree);

    if (afterLoad != nullptr)
        afterLoad (xml);

    // Left in, the profile would become part of the live tree and turn up again in later copies of
    // it.
    removeChildrenOfType (tree, learnProfileTag);
    normaliseParameterValues (tree, parameters);
    replaceLiveTree (parameters, tree);
    return true;
}
} // namespace zolv

/*
 * Builds, reads back and compares plugin state for tests. State travels as a binary block: a
 * processor can be saved to one, the block unpacked to XML, altered, packed again and restored.
 * Slot states and learn profiles can also be made from scratch, without a processor. The manual
 * clock stands in for real time in the slots' dirty tracking, so a test decides when time passes.
 */
#pragma once

#include "ProcessorTestSupport.h"
#include "presets/PresetXml.h"
#include "presets/ParameterTree.h"
#include "state/StateDocument.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace zolv::test
{
/** The live (denormalised) value of a parameter. */
inline float valueOf (ZOLVAPAudioProcessor& processor, const char* id)
{
    // The id must name an existing parameter: the lookup gives null for an unknown one, and the
    // result is dereferenced unchecked.
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

inline juce::MemoryBlock documentOf (ZOLVAPAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    // Null when the block does not hold JUCE's binary XML, so check before use.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline void restore (ZOLVAPAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

inline void restore (ZOLVAPAudioProcessor& processor, const juce::XmlElement& document)
{
    restore (processor, binaryOf (document));
}

/** A slot state as a host's document carries it: a ZOLVParams tree with the given
    "value" texts, optionally with a learn profile, as binary XML. */
inline juce::MemoryBlock slotBlock (const std::map<std::string, juce::String>& values,
                                    const LearnProfile* profile = nullptr,
                                    const std::function<void (juce::XmlElement&)>& edit = {})
{
    // The map yields its ids sorted, so PARAM children follow id order, not the order a test lists
    // them in.
    juce::XmlElement xml ("ZOLVParams");
    for (const auto& [id, text] : values)
    {
        auto* param = xml.createNewChildElement ("PARAM");
        param->setAttribute ("id", juce::String (id));
        param->setAttribute ("value", text);
    }
    if (profile != nullptr)
        writeLearnProfileXml (xml, *profile);
    // Runs last, so it can change or remove anything written above.
    if (edit)
        edit (xml);
    return binaryOf (xml);
}

/** A learn profile with distinct statistics, so that a mix-up shows. */
inline LearnProfile sampleProfile (int mode, int hits, double offset = 0.0)
{
    LearnProfile profile;
    profile.mode = mode;
    profile.hits = hits;
    // With offset 0, the first entry gets mean 0.25 and m2 0, the second 0.5 and 0.125; offset
    // shifts both.
    for (size_t i = 0; i < profile.stats.size(); ++i)
        profile.stats[i] = { hits, 0.25 * (double) (i + 1) + offset, 0.125 * (double) i + offset };
    profile.normalise();
    return profile;
}

inline void expectSameProfile (const LearnProfile& actual, const LearnProfile& expected)
{
    EXPECT_EQ (actual.valid, expected.valid);
    EXPECT_EQ (actual.mode, expected.mode);
    EXPECT_EQ (actual.hits, expected.hits);
    for (size_t i = 0; i < expected.stats.size(); ++i)
    {
        EXPECT_EQ (actual.stats[i].count, expected.stats[i].count) << learnFeatureNames()[i];
        EXPECT_DOUBLE_EQ (actual.stats[i].mean, expected.stats[i].mean) << learnFeatureNames()[i];
        EXPECT_DOUBLE_EQ (actual.stats[i].m2, expected.stats[i].m2) << learnFeatureNames()[i];
    }
}

/** A clock the test moves by hand. */
struct ManualClock
{
    juce::uint32 now = 1000000;

    void install (ZOLVAPAudioProcessor& processor)
    {
        // Captures this clock by pointer: later changes to now are seen at once, but the clock
        // must stay in place and outlive the tracker's use of it.
        processor.getSlots().getDirtyTracker().setClock ([this] { return now; });
    }
};
} // namespace zolv::test

#pragma once

#include "engine/LearnProfile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zolv
{
/** The learn profile's element in presets, slot states and the session document. */
inline constexpr const char* learnProfileTag = "LEARN_PROFILE";

/** Replaces parent's `LEARN_PROFILE` children with one holding `profile`: "mode",
    "hits", "valid", then the six feature children with "count", "mean", "m2". */
void writeLearnProfileXml (juce::XmlElement& parent, const LearnProfile& profile);

/** Whether parent has a `LEARN_PROFILE` child. */
bool hasLearnProfileXml (const juce::XmlElement& parent);

/** The profile of parent's first `LEARN_PROFILE` child, read leniently: integers are
    the leading integer of their text, hits are clamped to 0..10, validity is
    recomputed, a missing feature child or attribute reads as zero, and anything
    unknown is ignored. Without such a child: the empty profile. */
LearnProfile readLearnProfileXml (const juce::XmlElement& parent);

/** The live parameter tree as a preset's XML without a learn profile: the flushed copy
    of the tree with the legacy "isStateA" removed ("Bypass" stays). nullptr if the
    tree cannot be converted (the caller reports a serialisation error). */
std::unique_ptr<juce::XmlElement> createParameterTreeXml (juce::AudioProcessorValueTreeState& parameters);

/** A whole preset: createParameterTreeXml followed by the learn profile. */
std::unique_ptr<juce::XmlElement> writePresetXml (juce::AudioProcessorValueTreeState& parameters,
                                                  const LearnProfile& profile);

/** Applies a preset's XML to the live tree. Unless its root is a `ZOLVParams` tree,
    returns false and changes nothing. Otherwise `afterLoad` receives the XML first
    (it loads the learn profile with readLearnProfileXml and tells the editor), then
    the tree, without "isStateA" and `LEARN_PROFILE`, replaces the live tree. Every
    parameter in the file is applied, "Bypass" included; values that are out of
    range or not numbers are clamped by the parameters (not a number reads as 0). */
bool readPresetXml (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters,
                    const std::function<void (const juce::XmlElement&)>& afterLoad);
} // namespace zolv

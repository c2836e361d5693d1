#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zolv
{
/** The names of the parameter tree's XML, exactly as presets and sessions spell them. */
namespace treeIds
{
inline constexpr const char* params = "ZOLVParams";
inline constexpr const char* param = "PARAM";
inline constexpr const char* id = "id";
inline constexpr const char* value = "value";
inline constexpr const char* isStateA = "isStateA";
} // namespace treeIds

/** A flushed deep copy of the live parameter tree, taken under the tree's lock. Every
    `PARAM` of a parameter carries the value that parameter holds. */
juce::ValueTree copyLiveTree (juce::AudioProcessorValueTreeState& parameters);

/** Makes `newTree` the live tree under its lock: the parameters take its values,
    telling the host and the listeners synchronously, and any undo history is cleared. */
void replaceLiveTree (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& newTree);

/** Rewrites every `PARAM` "value" of a known parameter as the value that parameter
    would actually take: a number read as the framework reads one (text that is not a
    number, and a non-finite number, read as 0), clamped to the range and snapped to a
    legal value; a missing "value" becomes the default. Unknown ids are left alone. */
void normaliseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters);

/** The number a stored "value" stands for: the framework's reading of a double
    property (leading number of a text), 0 for anything non-finite. */
double readStoredValue (const juce::var& value);

/** Removes the legacy root property "isStateA" and every "Bypass" `PARAM`. */
void stripSlotTree (juce::ValueTree& tree);

/** Removes the root property "isStateA" if present. */
void removeLegacyStateFlag (juce::ValueTree& tree);

/** Replaces newTree's "Bypass" `PARAM`s with a copy of oldTree's first one, so the live
    bypass survives a slot change and is never taken from a slot. */
void carryBypass (const juce::ValueTree& oldTree, juce::ValueTree& newTree);

/** Removes every child of the given type, last to first. */
void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type);

/** The first `PARAM` child with this "id", or an invalid tree. */
juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& parameterId);

/** Whether XML text is safe to hand to the framework's parser: valid UTF-8, and every
    numeric character reference ("&#...;") names a real Unicode character. The
    framework's strings assume both; text that breaks them can corrupt memory later. */
bool isWellFormedXmlText (const void* data, size_t sizeInBytes);

/** Binary XML as `AudioProcessor::copyXmlToBinary` writes it, parsed without ever reading
    outside the given bytes. Only complete, well-formed text is accepted: as long as its
    header says, closing its root element, and isWellFormedXmlText. */
std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, size_t sizeInBytes);
std::unique_ptr<juce::XmlElement> parseBinaryXml (const juce::MemoryBlock& block);

/** The tree as binary XML; an empty block if it cannot be converted. */
juce::MemoryBlock treeToBinary (const juce::ValueTree& tree);

/** The leading integer of a text ("12abc" reads 12, "abc" 0), saturated to the int range. */
int leadingInteger (const juce::String& text);
} // namespace zolv

#pragma once

#include "SlotState.h"

#include <juce_core/juce_core.h>

namespace zolv
{
/** The names of the session document, exactly as hosts have stored them. */
namespace stateIds
{
inline constexpr const char* root = "ZOLVStateV3_RESET";
inline constexpr const char* legacyRoot = "BZQStateV3_RESET";
inline constexpr const char* stateA = "STATE_A";
inline constexpr const char* stateB = "STATE_B";
inline constexpr const char* ui = "UI";
inline constexpr const char* pluginVersion = "1.0.0";
inline constexpr const char* bypass = "bypass";
} // namespace stateIds

/** The document the host saves with its session: both slots (the active one captured
    now), the preset references, the shortcut flag, the dirty flags and baselines, the
    plug-in version, the live "Bypass" and the learn profile, in the framework's binary
    XML envelope. */
void writeStateDocument (SlotState& slots, juce::MemoryBlock& destData);

/** Restores a session document, including the forms older versions wrote (the legacy
    root, "presetA" without "presetAPath", slot trees with "isStateA", no `UI`, no
    `LEARN_PROFILE`, no "bypass": the live "Bypass" then stays as it is). Returns false and changes nothing at all when the data is not such
    a document or one of its slots is damaged (text that does not decode exactly, or a
    block that is not a parameter tree). Values out of range or not numeric are clamped
    by the parameters (a text that is not a number reads as 0). */
bool readStateDocument (SlotState& slots, const void* data, int sizeInBytes);

/** A slot's text in the document (byte count, ".", the framework's 6-bit alphabet),
    decoded only if it is exactly what MemoryBlock::toBase64Encoding writes for some
    block: a plain byte count that matches the number of characters, and nothing but
    the alphabet and white space after the dot. */
bool decodeSlotText (const juce::String& text, juce::MemoryBlock& result);
} // namespace zolv

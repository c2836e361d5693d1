#pragma once

#include <array>

namespace zolv::ids
{
// Parameter identifiers exactly as hosts, presets and saved sessions spell them.
inline constexpr const char* bypass = "Bypass";
inline constexpr const char* in = "In";
inline constexpr const char* out = "Out";
inline constexpr const char* threshold = "Threshold";
inline constexpr const char* tail = "Tail";
inline constexpr const char* reduction = "Reduction";
inline constexpr const char* debleed = "Debleed";
inline constexpr const char* hold = "Hold";
inline constexpr const char* mode = "Mode";
inline constexpr const char* advancedPanelVisible = "AdvancedPanelVisible";
inline constexpr const char* mixing = "Mixing";
inline constexpr const char* scHpfFreq = "ScHpfFreq";
inline constexpr const char* scLpfFreq = "ScLpfFreq";
inline constexpr const char* scTransientDesigner = "ScTransientDesigner";

/** The host's parameter order. */
inline constexpr std::array<const char*, 14> all {
    bypass, in, out, threshold, tail, reduction, debleed, hold,
    mode, advancedPanelVisible, mixing, scHpfFreq, scLpfFreq, scTransientDesigner
};

/** The parameters whose changes are watched: everything but the advanced panel's
    visibility, in the order the A/B slot comparison indexes them. */
inline constexpr std::array<const char*, 13> tracked {
    in, out, threshold, tail, reduction, debleed, hold,
    mode, mixing, scHpfFreq, scTransientDesigner, scLpfFreq, bypass
};

inline constexpr std::array<const char*, 4> modeNames { "Basic", "Kick", "Snare", "Toms" };
} // namespace zolv::ids

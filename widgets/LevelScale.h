#pragma once

#include <algorithm>
#include <cmath>

namespace zolv
{
/** The level scale shared by the waveform display and the threshold handle: 0 dB at
    `top`, -20 dB at 70 % of the span and -60 dB at `bottom` (y grows downward). The
    upper 70 % gives the loud end of the range, where thresholds are set, most room. */
namespace levelScale
{
    inline constexpr float floorDb = -60.0f;
    inline constexpr float kneeDb = -20.0f;
    inline constexpr float upperShare = 0.7f;
} // namespace levelScale

/** Height of a level in dB between top and bottom; levels outside -60..0 dB are
    pinned to the ends. */
inline float dbToY (float dB, float top, float bottom) noexcept
{
    const auto span = std::max (1.0f, bottom - top);
    const auto upper = levelScale::upperShare * span;
    dB = std::clamp (dB, levelScale::floorDb, 0.0f);

    if (dB >= levelScale::kneeDb)
        return top + (-dB / -levelScale::kneeDb) * upper;

    return top + upper + ((levelScale::kneeDb - dB) / (levelScale::kneeDb - levelScale::floorDb)) * (span - upper);
}

/** The level in dB at height y; heights outside top..bottom count as the nearer end. */
inline float yToDb (float y, float top, float bottom) noexcept
{
    const auto span = std::max (1.0f, bottom - top);
    const auto upper = levelScale::upperShare * span;
    y = std::clamp (y, top, std::max (top, bottom));

    if (y <= top + upper)
        return std::clamp (-(y - top) / std::max (upper, 1.0e-6f) * -levelScale::kneeDb, levelScale::kneeDb, 0.0f);

    return std::clamp (levelScale::kneeDb - (y - top - upper) / std::max (span - upper, 1.0e-6f) * (levelScale::kneeDb - levelScale::floorDb),
                       levelScale::floorDb, levelScale::kneeDb);
}

/** The level in dB of a linear peak, never below -60 dB (silence included). */
inline float peakToDb (float peak) noexcept
{
    return std::max (levelScale::floorDb, 20.0f * std::log10 (std::max (peak, 1.0e-9f)));
}
} // namespace zolv

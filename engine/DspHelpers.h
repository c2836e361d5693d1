#pragma once

#include <cmath>

namespace zolv::dsp
{
/** Decibels to linear gain; -100 dB and below is silence. */
inline float decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

/** Rounds half away from zero, as every sample count derived from a time does. */
inline int roundToSamples (double value) noexcept
{
    return (int) std::lround (value);
}

/** The look-ahead used in MIXING: 12 ms at the current sample rate. */
inline int mixingLatencySamples (double sampleRate) noexcept
{
    return roundToSamples (0.012 * sampleRate);
}
} // namespace zolv::dsp

#pragma once

#include <cmath>

namespace zolv::dsp
{
/** One-pole level follower with separate attack and release times. */
struct EnvelopeFollower
{
    float attack = 0.0f, release = 0.0f, value = 0.0f;

    void prepare (double sampleRate, double attackSeconds, double releaseSeconds) noexcept
    {
        attack = coefficientFor (attackSeconds, sampleRate);
        release = coefficientFor (releaseSeconds, sampleRate);
        value = 0.0f;
    }

    float process (float level) noexcept
    {
        const auto k = level > value ? attack : release;
        value = (1.0f - k) * level + k * value;
        return value;
    }

    static float coefficientFor (double seconds, double sampleRate) noexcept
    {
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }
};
} // namespace zolv::dsp

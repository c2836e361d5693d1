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
        const auto k = pick (level > value, attack, release);
        value = (1.0f - k) * level + k * value;
        return value;
    }

    /** a where the condition holds, else b, read from a pair rather than branched to:
        whether a level is above its follower flips at random on audio, and a branch the
        processor guesses wrong on every other sample costs more than the follower itself. */
    static float pick (bool condition, float a, float b) noexcept
    {
        const float pair[2] = { b, a };
        return pair[condition ? 1 : 0];
    }

    static float coefficientFor (double seconds, double sampleRate) noexcept
    {
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }
};
} // namespace zolv::dsp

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
        // One lane of the arithmetic below: both outcomes, then a mask picks one. On audio
        // whether the level is above the follower flips at random, and a branch guessed
        // wrong on every other sample costs more than the follower itself.
        using Lanes = float __attribute__ ((vector_size (16)));
        const Lanes l { level }, v { value }, a { attack }, r { release };
        const auto rising = (1.0f - a) * l + a * v;
        const auto falling = (1.0f - r) * l + r * v;
        value = (l > v ? rising : falling)[0];
        return value;
    }

    static float coefficientFor (double seconds, double sampleRate) noexcept
    {
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }
};

/** Up to four followers side by side in the lanes of one register, each lane with
    exactly the arithmetic of EnvelopeFollower::process. Both outcomes are worked out
    from the same state and the comparison only picks one per lane: no branch to guess,
    and no wait on the comparison before the arithmetic starts. */
struct EnvelopeFollowerLanes
{
    using Lanes = float __attribute__ ((vector_size (16)));

    Lanes attack {}, release {}, value {};

    void prepare (int lane, double sampleRate, double attackSeconds, double releaseSeconds) noexcept
    {
        attack[lane] = EnvelopeFollower::coefficientFor (attackSeconds, sampleRate);
        release[lane] = EnvelopeFollower::coefficientFor (releaseSeconds, sampleRate);
        value[lane] = 0.0f;
    }

    inline __attribute__ ((always_inline)) Lanes process (Lanes level) noexcept
    {
        const auto rising = (1.0f - attack) * level + attack * value;
        const auto falling = (1.0f - release) * level + release * value;
        value = level > value ? rising : falling;
        return value;
    }
};
} // namespace zolv::dsp

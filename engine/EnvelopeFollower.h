#pragma once

#include <cmath>

namespace zolv::dsp
{
using FollowerLanes = float __attribute__ ((vector_size (16)));

/** One step of a one-pole follower in every lane: both outcomes, then the comparison
    picks one per lane. On audio whether the level is above the follower flips at random,
    and a branch guessed wrong on every other sample costs more than the follower itself. */
inline __attribute__ ((always_inline)) FollowerLanes followerStep (FollowerLanes level, FollowerLanes value,
                                                                   FollowerLanes attack, FollowerLanes release) noexcept
{
    const auto rising = (1.0f - attack) * level + attack * value;
    const auto falling = (1.0f - release) * level + release * value;
    return level > value ? rising : falling;
}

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
        value = followerStep (FollowerLanes { level }, FollowerLanes { value }, FollowerLanes { attack },
                              FollowerLanes { release })[0];
        return value;
    }

    static float coefficientFor (double seconds, double sampleRate) noexcept
    {
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }
};

/** Up to four followers side by side in the lanes of one register, each lane with
    exactly the arithmetic of EnvelopeFollower::process. */
struct EnvelopeFollowerLanes
{
    using Lanes = FollowerLanes;

    Lanes attack {}, release {}, value {};

    void prepare (int lane, double sampleRate, double attackSeconds, double releaseSeconds) noexcept
    {
        attack[lane] = EnvelopeFollower::coefficientFor (attackSeconds, sampleRate);
        release[lane] = EnvelopeFollower::coefficientFor (releaseSeconds, sampleRate);
        value[lane] = 0.0f;
    }

    inline __attribute__ ((always_inline)) Lanes process (Lanes level) noexcept
    {
        value = followerStep (level, value, attack, release);
        return value;
    }
};
} // namespace zolv::dsp

#include "DebleedGain.h"

#include "Curves.h"
#include "DspHelpers.h"
#include "EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
namespace
{
    // Cymbals ringing dip the upper band by up to 2 dB (a factor of about 0.206 off).
    const float cymbalDipDepth = 1.0f - decibelsToGain (-2.0f);
} // namespace

void DebleedGain::prepare (double sampleRate) noexcept
{
    upperBandHighPass = biquad::highPass (std::min (2000.0, 0.49 * sampleRate), sampleRate);
    reset();
}

void DebleedGain::reset() noexcept
{
    for (auto& state : upperBandState)
        state.reset();
    upperBandFollower = 0.0f;
    depthGain = bleedGain = 1.0f;
    hold = rampPosition = rampLength = 0;
    aboveThreshold = false;
    retriggerGuard = 0;
}

void DebleedGain::followUpperBand (const float* const* detector, int numChannels, const DebleedChunkValues& v,
                                   float* levels, int numSamples) noexcept
{
    const auto stereo = numChannels > 1;
    const auto* second = stereo ? detector[1] : detector[0];
    BiquadPair highPass (upperBandHighPass, upperBandState[0], upperBandState[stereo ? 1 : 0]);
    EnvelopeFollower follower { v.followerAttack, v.followerRelease, upperBandFollower };
    for (int i = 0; i < numSamples; ++i)
    {
        const auto bands = highPass.process (BiquadPair::Lanes { detector[0][i], second[i], 0.0f, 0.0f });
        auto level = std::abs (bands[0]);
        if (stereo)
            level = 0.5f * (level + std::abs (bands[1]));
        levels[i] = follower.process (level);
    }
    upperBandFollower = follower.value;
}

void DebleedGain::restartUpperBand (const float* const* detector, int numChannels, const DebleedChunkValues& v,
                                    float* scratch, int numSamples) noexcept
{
    for (auto& state : upperBandState)
        state.reset();
    upperBandFollower = 0.0f;
    followUpperBand (detector, numChannels, v, scratch, numSamples);
}

float DebleedGain::followUpperBand (const DebleedSampleInputs& in, const DebleedChunkValues& v) noexcept
{
    const float* detector[2] = { &in.detector[0], &in.detector[1] };
    float level = 0.0f;
    followUpperBand (detector, in.numChannels, v, &level, 1);
    return level;
}

float DebleedGain::process (const DebleedSampleInputs& in, const DebleedChunkValues& v, float upperBandLevel) noexcept
{
    // Re-open on a fresh attack, or on a recognised rise or onset.
    const auto above = in.slowLevel > in.thresholdGain;
    const auto rise = above && ! aboveThreshold;
    aboveThreshold = above;
    const auto reopen = in.freshAttack || (in.recognised && (rise || (in.onsetWhileOpen && retriggerGuard == 0)));

    // "Debleed" 0 once the gain has settled at 1: no depth, no expander, no cymbal term,
    // and the loud floor lies below 1, so every path below gives exactly 1 again. Only the
    // re-open bookkeeping runs, and the relief's logarithm is spared. Turned down to 0,
    // the gain glides up to 1 but its last steps stall a few float steps short (each step
    // rounds back to where it was): within 0.0001 of 1, it is 1, a step of -80 dB in the
    // band, and from there the gated signal passes untouched.
    if (! v.active && v.hfAmount <= 0.0f && bleedGain > 0.9999f)
    {
        bleedGain = 1.0f;
        if (retriggerGuard > 0)
            --retriggerGuard;
        depthGain = 1.0f;
        hold = rampPosition = rampLength = 0;
        return 1.0f;
    }

    if (v.active && reopen)
    {
        hold = v.lead + v.holdSamples;
        rampLength = v.rampLength;
        rampPosition = 0;
        depthGain = bleedGain = 1.0f;
        retriggerGuard = v.retriggerSamples;
    }
    else if (retriggerGuard > 0)
    {
        --retriggerGuard;
    }

    // Loud passages of the drum itself earn relief from the depth and the expander.
    float relief = 0.0f;
    bool loud = false;
    if (in.recognised && (in.trigger || in.gateOpen) && in.slowLevel > v.reliefQuietLevel)
    {
        if (in.slowLevel >= v.reliefFullLevel)
        {
            relief = 1.0f;
            loud = in.gateGain > 0.98f;
        }
        else
        {
            const auto levelDb = std::max (20.0f * std::log10 (std::max (in.slowLevel, 1.0e-9f)), -100.0f);
            relief = std::clamp ((levelDb - v.thresholdDecibels - 6.0f) / 12.0f, 0.0f, 1.0f);
            loud = levelDb - v.thresholdDecibels > 6.0f && in.gateGain > 0.98f;
        }
    }
    const auto resting = relief == 0.0f;
    // Full relief leaves no depth: the target is 1, as the power would give.
    const auto targetNow = [&]
    {
        if (resting)
            return v.restingTarget;
        return relief == 1.0f ? 1.0f : depthTargetFor ((1.0f - relief) * v.depthDecibels);
    };
    const auto amount = (1.0f - relief) * v.hfAmount;

    const auto holding = hold > 0;
    if (! v.active)
    {
        depthGain = 1.0f;
        hold = rampPosition = rampLength = 0;
    }
    else if (holding)
    {
        --hold;
        depthGain = 1.0f;
    }
    else if (rampPosition < rampLength)
    {
        const auto p = std::clamp ((float) rampPosition / (float) std::max (1, rampLength - 1), 0.0f, 1.0f);
        const auto s = smootherstep (p);
        const auto c = (p - s) * v.rampShape + s;
        depthGain = 1.0f - c * (1.0f - targetNow());
        ++rampPosition;
    }
    else
    {
        depthGain = targetNow();
    }

    const auto follower = upperBandLevel;
    const auto afterHold = ! holding || ! v.active;
    if (! afterHold)
    {
        bleedGain = 1.0f;
    }
    else if (amount <= 0.00001f)
    {
        const auto k = bleedGain < 1.0f ? v.followerAttack : v.followerRelease;
        bleedGain = 1.0f + (bleedGain - 1.0f) * k;
    }
    else
    {
        // Below a reference under the threshold the upper band is taken for bleed and
        // pushed down the further it sits below it.
        const auto reference = resting ? v.restingReference : expanderReferenceFor (v.thresholdDecibels, amount);
        auto goal = 1.0f;
        if (follower < reference)
        {
            const auto ratio = std::clamp (follower / std::max (reference, 1.0e-6f), 1.0e-6f, 1.0f);
            if (resting && ratio < v.restingFloorRatio)
                goal = v.restingExpanderFloor;
            else
                goal = std::max (std::pow (ratio, 3.5f * amount), resting ? v.restingExpanderFloor : expanderFloorFor (amount));
        }
        const auto k = bleedGain < goal ? v.followerAttack : v.followerRelease;
        bleedGain = goal + (bleedGain - goal) * k;
    }

    if (loud)
    {
        bleedGain = std::max (bleedGain, v.loudFloor);
        depthGain = std::max (depthGain, v.loudFloor);
    }

    const auto cymbalTerm = afterHold ? std::clamp (v.hfAmount * in.cymbalLikelihood * v.cymbalWeight, 0.0f, 1.0f) : 0.0f;
    const auto cymbalDip = 1.0f - cymbalDipDepth * cymbalTerm;
    return std::clamp (bleedGain * depthGain * cymbalDip, 0.0f, 1.0f);
}
} // namespace zolv::dsp

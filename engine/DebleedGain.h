#pragma once

#include "Biquad.h"
#include "DebleedChunkValues.h"

#include <array>

namespace zolv::dsp
{
/** What the de-bleed gain needs to know about one sample. */
struct DebleedSampleInputs
{
    bool freshAttack = false;      // the gate started an attack on this sample
    bool trigger = false;          // the gate was triggered on this sample
    bool recognised = false;       // "Basic", or the score accepts the drum and nothing vetoes it
    bool onsetWhileOpen = false;   // an onset while the gate was already open
    bool gateOpen = false;         // after this sample's envelope step
    float gateGain = 0.0f;
    float slowLevel = 0.0f;        // e
    float thresholdGain = 0.0f;
    float cymbalLikelihood = 0.0f;
    float detector[2] = {};        // the detector samples
    int numChannels = 1;
};

/** The gain of the band above the cut. After each hit it holds for "Hold" (and the
    look-ahead), then glides down by the depth along a smootherstep over "REL MS".
    A downward expander lowers it further while the upper detector band is quiet
    (bleed is quieter than the drum), a cymbal term dips it while cymbals ring, and
    loud hits keep it near open. */
class DebleedGain
{
public:
    void prepare (double sampleRate) noexcept;
    /** Opens the gain state and clears the followers ("Mixing" switched). */
    void reset() noexcept;

    float process (const DebleedSampleInputs& in, const DebleedChunkValues& v) noexcept
    {
        return process (in, v, followUpperBand (in, v));
    }
    /** The same, with the upper band's level already followed for this sample (by
        followUpperBand over a run): it depends on the detector alone. */
    float process (const DebleedSampleInputs& in, const DebleedChunkValues& v, float upperBandLevel) noexcept;
    /** Follows the upper band of a run of the detector signal: each sample's level into levels. */
    void followUpperBand (const float* const* detector, int numChannels, const DebleedChunkValues& v,
                          float* levels, int numSamples) noexcept;

    bool isHolding() const noexcept { return hold > 0; }
    /** No depth, no hold and the expander at rest: at "Debleed" 0 every later sample gives 1. */
    bool hasSettledOpen() const noexcept { return bleedGain == 1.0f && depthGain == 1.0f && hold == 0 && rampPosition >= rampLength; }
    /** What process keeps of a run of samples while the stage is skipped at "Debleed" 0
        (where it would return 1): whether the slow level of the run's last sample was
        above the threshold, for telling a rise once it wakes, and the re-trigger guard
        running out. */
    void skipRun (int numSamples, float lastSlowLevel, float thresholdGain) noexcept
    {
        aboveThreshold = lastSlowLevel > thresholdGain;
        retriggerGuard = retriggerGuard > numSamples ? retriggerGuard - numSamples : 0;
    }
    /** Clears the upper band's filter and follower and follows a stretch of the detector
        from there (waking from "Debleed" 0, where they stood still). */
    void restartUpperBand (const float* const* detector, int numChannels, const DebleedChunkValues& v,
                           float* scratch, int numSamples) noexcept;
    float getDepthGain() const noexcept { return depthGain; }
    float getBleedGain() const noexcept { return bleedGain; }

private:
    float followUpperBand (const DebleedSampleInputs& in, const DebleedChunkValues& v) noexcept;

    BiquadCoefficients upperBandHighPass;
    std::array<BiquadState, 2> upperBandState {};
    float upperBandFollower = 0.0f;

    float depthGain = 1.0f;
    float bleedGain = 1.0f;
    int hold = 0;
    int rampPosition = 0;
    int rampLength = 0;
    bool aboveThreshold = false;
    int retriggerGuard = 0;
};
} // namespace zolv::dsp

#include "GateChunkValues.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
namespace
{
    int samplesFor (double ms, double sampleRate) noexcept { return std::max (1, roundToSamples (ms * 0.001 * sampleRate)); }

    /** A short tail follows the drum's decay closely; a long one lets more of its ring
        through, down to half a dB of gain per dB of band at 600 ms and longer. */
    float followSlopeFor (float t) noexcept { return std::clamp (2.0f * 150.0f / std::max (t, 1.0f), 0.5f, 2.0f); }

    float sustainAmountFor (float t) noexcept
    {
        if (t < 200.0f)
            return 0.0f;
        if (t < 500.0f)
            return 0.35f + 0.35f * (t - 200.0f) / 300.0f;
        return 1.0f;
    }
} // namespace

int GateChunkValues::retriggerSamples (float level, float audioLevel) const noexcept
{
    const auto quiet = level <= 2.0f * thresholdGain && audioLevel <= 2.0f * thresholdGain;
    return samplesFor (retriggerBaseMs + (quiet ? 0.0f : 4.0f), sampleRate);
}

GateChunkValues computeGateChunkValues (const ParameterSnapshot& params, const TuningSnapshot& tuning,
                                        double sampleRate) noexcept
{
    GateChunkValues v;
    v.mode = params.mode;
    v.mixing = params.mixing;
    v.sampleRate = sampleRate;

    const auto isKick = v.mode == GateMode::kick;
    const auto isToms = v.mode == GateMode::toms;
    const auto threshold = params.thresholdDecibels;
    const auto closeBelow = isKick ? 3.0f : 2.0f;

    v.thresholdGain = decibelsToGain (threshold);
    v.closeGain = decibelsToGain (threshold - closeBelow);
    v.lowerGain = decibelsToGain (threshold - 2.0f);
    v.farGain = decibelsToGain (threshold - 6.0f);
    v.confirmationLevel = decibelsToGain (threshold - closeBelow - 6.0f);
    // Bleed reaches a kick microphone 14 dB and more under the kick; the snare's and
    // toms' neighbours come closer.
    v.ownHitReach = decibelsToGain (isKick ? -10.0f : -6.0f);
    // Bleed reaches a snare microphone mostly 10 dB and more under the snare, and the
    // onset verdict turns away some of the snare's own strokes a few dB softer.
    v.turnedAwayReach = decibelsToGain (-10.0f);
    v.loudHitLevel = decibelsToGain (threshold + 12.0f);
    // A rise of 0.02 per sample at 48 kHz: the same rise per second at every rate.
    v.slopeThreshold = (float) (0.02 * 48000.0 / sampleRate);
    v.onsetFloor = decibelsToGain (isKick ? -50.0f : -60.0f);

    v.tailMs = std::max (params.tailMs, 5.0f);
    v.split = splitTail (v.tailMs, v.mode);
    v.holdSamples = samplesFor (v.split.holdMs, sampleRate);
    v.holdFromHit = isDrumMode (v.mode);
    v.releaseCoefficient = (float) std::exp (-1.0 / (v.split.releaseMs * 0.001 * sampleRate));
    v.followSlope = isDrumMode (v.mode) ? followSlopeFor (v.tailMs) : 0.0f;
    v.closeGainSquared = v.closeGain * v.closeGain;

    // The release starts with a short raised-cosine blend so the gain has no corner.
    auto blendMs = isKick ? 0.6 : (isToms ? 1.2 : 0.9);
    if (v.mixing)
        blendMs *= 0.65;
    if (v.tailMs <= 30.0f)
        blendMs = std::min (blendMs, v.mixing ? 0.3 : 0.45);
    v.releaseBlendSamples = samplesFor (blendMs, sampleRate);

    // Without look-ahead a drum mode opens on the hit itself: a 2 ms fade-in would
    // swallow the beater's click, so it opens within half a millisecond.
    v.attackSamples = samplesFor (isDrumMode (v.mode) && ! v.mixing ? 0.5 : 2.0, sampleRate);

    // Long tails let a drum that is still ringing down hold the gate open.
    v.sustainAmount = sustainAmountFor (v.tailMs);
    v.sustainFactor = v.sustainAmount * (isKick ? 0.13f : (isToms ? 0.09f : 0.11f));
    v.sustainSamples = samplesFor (isKick ? 1.2 : (isToms ? 3.0 : 2.0), sampleRate);

    v.onsetSamples = std::max (0, roundToSamples (std::clamp (tuning[evtConf], 0.0f, 8.0f) * 0.001 * sampleRate));
    v.retriggerBaseMs = isKick ? 2.5f : (isToms ? 6.0f : 4.0f);
    return v;
}
} // namespace zolv::dsp

#include "DebleedChunkValues.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zolv::dsp
{
float debleedCutFor (float debleedPercent, float cutTuningHz) noexcept
{
    const auto d = std::clamp (debleedPercent, 0.0f, 100.0f);
    float base = 750.0f;
    if (d <= 50.0f)
        base = 3000.0f - 1500.0f * d / 50.0f;
    else if (d <= 75.0f)
        base = 1500.0f - 750.0f * (d - 50.0f) / 25.0f;

    return std::clamp (base * std::clamp (cutTuningHz / 1500.0f, 0.15f, 4.0f), 20.0f, 20000.0f);
}

DebleedChunkValues computeDebleedChunkValues (const ParameterSnapshot& params, const TuningSnapshot& tuning,
                                              double sampleRate, int latencySamples) noexcept
{
    DebleedChunkValues v;
    v.mode = params.mode;
    v.mixingPath = params.mixing && ! tuning.debleedLive;
    v.amount = std::clamp (params.debleedPercent, 0.0f, 100.0f);
    v.cutHz = debleedCutFor (v.amount, tuning[cutHz]);

    auto percentWeight = [&tuning] (TuningIndex index) { return std::clamp (tuning[index] / 100.0f, 0.0f, 2.0f); };

    v.depthDecibels = 0.28f * v.amount * percentWeight (strTrim);
    v.active = decibelsToGain (-v.depthDecibels) < 0.9999f;
    v.upperAmount = std::clamp ((v.amount - 50.0f) / 50.0f, 0.0f, 1.0f);
    v.hfAmount = std::clamp (v.amount / 100.0f * percentWeight (hfExp), 0.0f, 1.5f);

    v.holdSamples = std::max (0, roundToSamples (std::max (params.holdMs, 0.0f) * 0.001 * sampleRate));
    // The linear-phase path reads its audio 64 samples early, so its hold needs 64 less.
    v.lead = v.mixingPath ? std::max (0, latencySamples - 64) : latencySamples;
    v.rampLength = std::max (1, roundToSamples (std::clamp (tuning[relMs], 1.0f, 300.0f) * 0.001 * sampleRate));
    v.rampShape = std::clamp (tuning[relShape] / 100.0f, 0.0f, 1.0f);
    v.retriggerSamples = std::max (1, roundToSamples (tuning[retrig] * 0.001 * sampleRate));

    v.followerAttack = (float) std::exp (-1.0 / (0.002 * sampleRate));
    v.followerRelease = (float) std::exp (-1.0 / std::max (1, v.holdSamples));
    v.hfFollowerAttack = (float) std::exp (-1.0 / (0.001 * sampleRate));
    v.hfFollowerRelease = (float) std::exp (-1.0 / (std::clamp (tuning[debRel], 10.0f, 300.0f) * 0.001 * sampleRate));

    const auto isKick = v.mode == GateMode::kick, isSnare = v.mode == GateMode::snare;
    const auto loudTarget = isKick ? 0.8f : (isSnare ? 0.7f : 0.75f);
    v.loudFloor = 0.95f + (loudTarget - 0.95f) * v.upperAmount;
    v.compressorReferenceDecibels = params.thresholdDecibels - (16.0f + 20.0f * v.upperAmount);
    v.compressorModeFactor = isKick ? 0.45f : (isSnare ? 1.0f : 0.75f);
    v.cymbalWeight = 0.45f * percentWeight (cymBias);
    v.thresholdDecibels = params.thresholdDecibels;
    v.okScore = params.mixing ? 0.35f : 0.25f;

    v.restingTarget = depthTargetFor (v.depthDecibels);
    v.restingReference = expanderReferenceFor (v.thresholdDecibels, v.hfAmount);
    v.restingExpanderFloor = expanderFloorFor (v.hfAmount);
    v.compressorQuietLevel = quietLevelBelow (v.compressorReferenceDecibels);
    v.reliefQuietLevel = quietLevelBelow (v.thresholdDecibels + 6.0f);
    v.compressorLoudLevel = loudLevelAbove (v.compressorReferenceDecibels + 18.0f);
    // The cut the compressor gives at or past 18 dB over its reference, written as it
    // works it out per sample below that, so the two agree to the bit.
    v.compressorLoudGain = decibelsToGain (-12.0f * v.upperAmount * std::clamp (v.compressorModeFactor, 0.0f, 1.0f));
    v.reliefFullLevel = loudLevelAbove (v.thresholdDecibels + 18.0f);
    // pow (r, 3.5 a) is under the floor g for r under g^(1 / 3.5 a); a margin of about
    // 0.01 dB keeps the rounding of the power on the floor's side.
    const auto exponent = 3.5f * v.hfAmount;
    v.restingFloorRatio = exponent > 0.01f && v.restingExpanderFloor > 0.0f
                            ? 0.999f * std::pow (v.restingExpanderFloor, 1.0f / exponent)
                            : 0.0f;
    return v;
}

float quietLevelBelow (float decibels) noexcept
{
    // The margin (about 0.001 dB) covers the rounding of log10 and of the dB arithmetic.
    return decibels > -99.0f ? 0.9999f * decibelsToGain (decibels) : -1.0f;
}

float loudLevelAbove (float decibels) noexcept
{
    return decibels < 300.0f ? 1.0001f * std::pow (10.0f, decibels / 20.0f) : std::numeric_limits<float>::infinity();
}

float depthTargetFor (float depthDecibels) noexcept
{
    return std::clamp (decibelsToGain (-depthDecibels), 0.0f, 1.0f);
}

float expanderReferenceFor (float thresholdDecibels, float amount) noexcept
{
    return decibelsToGain (thresholdDecibels - (7.0f * amount + 4.0f));
}

float expanderFloorFor (float amount) noexcept
{
    return decibelsToGain (-18.0f * amount);
}
} // namespace zolv::dsp

#include "GateDetector.h"

#include "DrumSounding.h"
#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
namespace
{
    float detectorMagnitude (const float* const* detector, int numChannels, int i) noexcept
    {
        if (numChannels > 1 && detector[1] != nullptr)
            return std::abs ((detector[0][i] + detector[1][i]) * 0.5f);
        return std::abs (detector[0][i]);
    }
} // namespace

void GateDetector::prepare (double sampleRate) noexcept
{
    followers = {};
    followers.prepare (0, sampleRate, 0.001, 0.06);
    followers.prepare (1, sampleRate, 0.00025, 0.01);
    previousAudioLevel = 0.0f;
    resetLookAhead();
}

void GateDetector::resetLookAhead() noexcept
{
    fastRun = 0;
    armedFor = -1;
}

DetectorLevels GateDetector::measure (const float* const* detector, int numChannels, int i,
                                      float input0, float input1, const GateChunkValues& v) noexcept
{
    DetectorLevels levels;
    const auto m = detectorMagnitude (detector, numChannels, i) * v.detectorLevelGain;
    levels.audio = numChannels > 1 ? std::abs ((input0 + input1) * 0.5f) : std::abs (input0);
    const auto followed = followers.process (EnvelopeFollowerLanes::Lanes { m, m, 0.0f, 0.0f });
    levels.slow = followed[0];
    levels.fast = followed[1];

    const auto slope = levels.audio - previousAudioLevel;
    previousAudioLevel = levels.audio;

    levels.onset = slope > v.slopeThreshold && levels.audio + 1.0e-20f > v.onsetFloor;
    levels.candidate = levels.audio > v.thresholdGain || levels.onset;
    // How transient the sound is stays measured on the lifted detector signal: that lift
    // is what brings the attack out.
    if (v.wantsTransientness)
        levels.transientness = std::clamp ((levels.fast - levels.slow) / std::max (v.lowerGain * v.detectorLevelGain, 1.0e-6f), 0.0f, 1.0f);
    return levels;
}

void GateDetector::measureRun (const float* const* detector, int numChannels, int start, int numSamples,
                               const float* const* input, const GateChunkValues& v, DetectorLevels* levels) noexcept
{
    auto local = *this;
    for (int k = 0; k < numSamples; ++k)
    {
        const auto i = start + k;
        const auto input0 = input[0][i];
        const auto input1 = numChannels > 1 ? input[1][i] : input0;
        levels[k] = local.measure (detector, numChannels, i, input0, input1, v);
    }
    followers = local.followers;
    previousAudioLevel = local.previousAudioLevel;
}

bool GateDetector::decideTrigger (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                                  int latencySamples, const GateChunkValues& v) noexcept
{
    if (! v.mixing)
        return decideLive (levels, acceptance, v);
    return decideLookAhead (levels, acceptance, latencySamples, v);
}

bool GateDetector::decideLive (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                               const GateChunkValues& v) const noexcept
{
    if (v.mode == GateMode::basic)
        return levels.candidate;

    // A stroke as loud as the drum's own hits opens at once: waiting for the score
    // would cost the attack, which LIVE cannot look ahead to. A learned profile
    // summarises whole hits, so its veto does not judge such a stroke's first samples.
    if (acceptance.nearOwnHits)
        return true;
    return loudEnoughForLiveTrigger (levels, v) && acceptance.strong && ! acceptance.veto;
}

bool GateDetector::decideLookAhead (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                                    int latencySamples, const GateChunkValues& v) noexcept
{
    const auto isBasic = v.mode == GateMode::basic;
    fastRun = levels.fast > v.lowerGain ? fastRun + 1 : 0;

    // A snare onset judged by its first 10 ms: any sound over the threshold or rising
    // steeply arms the trigger, which waits for the verdict and fires on it alone. The
    // look-ahead still opens the gate before the hit plays out. A sound turned away
    // opens nothing while it plays on, unless it rises to within 10 dB of the drum's
    // recent hits: then the score decides, as it would without the verdict.
    if (acceptance.onsetJudged)
    {
        using State = OnsetVerdict::State;
        const auto shut = acceptance.onset == State::shut;
        if (shut && ! acceptance.nearAfterTurnedAway)
        {
            armedFor = -1;
            return false;
        }
        if (armedFor < 0 && ! shut)
        {
            if (levels.candidate || acceptance.onset == State::pending)
                armedFor = 0;
            return false;
        }
        if (acceptance.onset == State::pending)
            return false;
        if (acceptance.onset == State::accepted || acceptance.onset == State::rejected)
        {
            armedFor = -1;
            return acceptance.onset == State::accepted && ! acceptance.veto;
        }
        // No window runs (one ended less than 10 ms ago, on the drum or on a sound too
        // soft to judge), or a sound turned away rises near the drum's recent hits: the
        // score decides, as below.
    }

    // A recognised sound that is loud enough arms the trigger.
    if (armedFor < 0)
    {
        const auto recognised = isBasic || (acceptance.weak && ! acceptance.veto);
        if (! recognised || ! loudEnoughToScan (levels, v))
            return false;
        armedFor = 0;
    }

    // It fires once the fast level is above the threshold after at least "EVT CONF"
    // above the level 2 dB under it, and, in the drum modes, the score accepts the drum
    // strongly. The audio is still a latency behind, so the gate opens ahead of the hit
    // it hears even when the score takes a few milliseconds to make up its mind.
    const auto confirmed = levels.fast > v.thresholdGain && fastRun >= std::max (1, v.onsetSamples + 1);
    if (confirmed && (isBasic || (acceptance.strong && ! acceptance.veto)))
    {
        armedFor = -1;
        return true;
    }

    // Unconfirmed, it lapses when the level sags below the confirmation level, or
    // when a whole latency has passed.
    if (levels.slow < v.confirmationLevel || ++armedFor > latencySamples)
        armedFor = -1;
    return false;
}
} // namespace zolv::dsp

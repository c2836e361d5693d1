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
    slowFollower.prepare (sampleRate, 0.001, 0.06);
    fastFollower.prepare (sampleRate, 0.00025, 0.01);
    previousAudioLevel = 0.0f;
    resetLookAhead();
}

void GateDetector::resetLookAhead() noexcept
{
    countdown = -1;
    pending = false;
    confirmationWindow = 0;
}

DetectorLevels GateDetector::measure (const float* const* detector, int numChannels, int i,
                                      float input0, float input1, const GateChunkValues& v) noexcept
{
    DetectorLevels levels;
    const auto m = detectorMagnitude (detector, numChannels, i);
    levels.audio = numChannels > 1 ? std::abs ((input0 + input1) * 0.5f) : std::abs (input0);
    levels.slow = slowFollower.process (m);
    levels.fast = fastFollower.process (m);

    const auto slope = levels.audio - previousAudioLevel;
    previousAudioLevel = levels.audio;

    levels.onset = slope > v.slopeThreshold && levels.audio + 1.0e-20f > v.onsetFloor;
    levels.candidate = levels.audio > v.thresholdGain || levels.onset;
    levels.transientness = std::clamp ((levels.fast - levels.slow) / std::max (v.lowerGain, 1.0e-6f), 0.0f, 1.0f);
    return levels;
}

bool GateDetector::decideTrigger (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                                  const float* const* detector, int numChannels, int i, int numSamples,
                                  int latencySamples, const GateChunkValues& v) noexcept
{
    if (! v.mixing)
        return decideLive (levels, acceptance, v);
    return decideLookAhead (levels, acceptance, detector, numChannels, i, numSamples, latencySamples, v);
}

bool GateDetector::decideLive (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                               const GateChunkValues& v) const noexcept
{
    if (v.mode == GateMode::basic)
        return levels.candidate;

    return loudEnoughForLiveTrigger (levels, v) && acceptance.strong && ! acceptance.veto;
}

bool GateDetector::decideLookAhead (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                                    const float* const* detector, int numChannels, int i, int numSamples,
                                    int latencySamples, const GateChunkValues& v) noexcept
{
    const auto isBasic = v.mode == GateMode::basic;

    if (countdown < 0)
    {
        const auto recognised = isBasic || (acceptance.weak && ! acceptance.veto);
        if (recognised && loudEnoughToScan (levels, v))
            scan (detector, numChannels, i, numSamples, latencySamples, v);
    }

    if (countdown != 0)
        return false;

    // With a learned profile in force, a drum hit must still be recognised when it fires.
    if (! isBasic && acceptance.learnApplied && (! acceptance.strong || acceptance.veto))
        return false;

    pending = false;
    confirmationWindow = 0;
    return true;
}

void GateDetector::scan (const float* const* detector, int numChannels, int i, int numSamples,
                         int latencySamples, const GateChunkValues& v) noexcept
{
    // Run a copy of the fast follower over what the detector hears next, up to the
    // latency ahead (as far as this chunk reaches), and look for a confirmed rise.
    const auto span = std::max (0, std::min (latencySamples, numSamples - i - 1));
    const auto requiredRun = std::max (1, v.onsetSamples + 1);
    auto follower = fastFollower;
    int run = 0;

    for (int j = 0; j <= span; ++j)
    {
        const auto level = follower.process (detectorMagnitude (detector, numChannels, i + j));
        run = level > v.lowerGain ? run + 1 : 0;

        if (level > v.thresholdGain && run >= requiredRun)
        {
            countdown = std::max (0, std::max (0, j - v.onsetSamples) - v.leadSamples);
            pending = false;
            return;
        }
    }

    // Nothing confirmed within reach: arm a trigger for when the audio catches up,
    // cancelled if the level sags below the confirmation level meanwhile.
    countdown = std::max (1, latencySamples - span);
    pending = true;
    confirmationWindow = roundToSamples (0.004 * v.sampleRate);
}

void GateDetector::advanceLookAhead (float slowLevel, const GateChunkValues& v) noexcept
{
    if (countdown >= 0)
        --countdown;

    if (pending && confirmationWindow > 0)
    {
        if (slowLevel >= v.confirmationLevel)
            --confirmationWindow;
        else
            resetLookAhead();
    }
}
} // namespace zolv::dsp

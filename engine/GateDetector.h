#pragma once

#include "EnvelopeFollower.h"
#include "GateChunkValues.h"
#include "TriggerAcceptance.h"

namespace zolv::dsp
{
/** The detector's view of one sample. */
struct DetectorLevels
{
    float slow = 0.0f;          // the slow follower of the detector signal (1 ms up, 60 ms down)
    float fast = 0.0f;          // the fast follower of the detector signal (0.25 ms up, 10 ms down)
    float audio = 0.0f;         // the level of the undelayed input
    bool onset = false;         // the input is rising steeply from above the onset floor
    bool candidate = false;     // loud enough, or an onset
    float transientness = 0.0f; // how far the fast follower runs ahead of the slow one, 0..1
};

/** Levels, followers and the trigger decision. In LIVE the trigger acts on the
    current sample. In MIXING, where the audio is held back by the latency, a sound
    loud enough and recognised arms the trigger, which fires as soon as the fast
    level confirms the rise; every decision rests on samples already heard, so where
    the host's blocks begin never changes one. */
class GateDetector
{
public:
    void prepare (double sampleRate) noexcept;
    /** Forgets an armed trigger ("Mixing" switches). */
    void resetLookAhead() noexcept;

    /** Updates the followers from the detector samples (x1 may be absent) and the input. */
    DetectorLevels measure (const float* const* detector, int numChannels, int i,
                            float input0, float input1, const GateChunkValues& v) noexcept;

    /** measure for a run of numSamples from sample start of the chunk, into levels: the
        followers stay in registers from one sample to the next. */
    void measureRun (const float* const* detector, int numChannels, int start, int numSamples,
                     const float* const* input, const GateChunkValues& v, DetectorLevels* levels) noexcept;

    /** Whether the gate is triggered on this sample. */
    bool decideTrigger (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                        int latencySamples, const GateChunkValues& v) noexcept;

    bool isArmed() const noexcept { return armedFor >= 0; }

private:
    bool decideLive (const DetectorLevels& levels, const TriggerAcceptance& acceptance, const GateChunkValues& v) const noexcept;
    bool decideLookAhead (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                          int latencySamples, const GateChunkValues& v) noexcept;

    // The slow follower in lane 0, the fast one in lane 1: both hear the same level.
    EnvelopeFollowerLanes followers;
    float previousAudioLevel = 0.0f;

    // Consecutive samples with the fast level above the lower level, and how long the
    // look-ahead trigger has been armed (-1: not armed).
    int fastRun = 0;
    int armedFor = -1;
};
} // namespace zolv::dsp

#pragma once

#include "EnvelopeFollower.h"
#include "GateChunkValues.h"
#include "TriggerAcceptance.h"

namespace zolv::dsp
{
/** The detector's view of one sample. */
struct DetectorLevels
{
    float slow = 0.0f;          // e: slow follower of the detector signal
    float fast = 0.0f;          // f: fast follower of the detector signal
    float audio = 0.0f;         // a: level of the undelayed input
    bool onset = false;         // the input is rising steeply from above the onset floor
    bool candidate = false;     // loud enough, or an onset
    float transientness = 0.0f; // how far the fast follower runs ahead of the slow one, 0..1
};

/** Levels, followers and the trigger decision. In LIVE the trigger acts on the
    current sample; in MIXING a look-ahead scan over the rest of the chunk schedules
    it ahead through a countdown, or arms a pending trigger that must be confirmed
    while the audio catches up. */
class GateDetector
{
public:
    void prepare (double sampleRate) noexcept;
    /** Forgets any scheduled or pending trigger ("Mixing" switches). */
    void resetLookAhead() noexcept;

    /** Updates the followers from the detector samples (x1 may be absent) and the input. */
    DetectorLevels measure (const float* const* detector, int numChannels, int i,
                            float input0, float input1, const GateChunkValues& v) noexcept;

    /** Whether the gate is triggered on sample i. In MIXING this may start a scan of
        the detector samples i..n-1 of the chunk. */
    bool decideTrigger (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                        const float* const* detector, int numChannels, int i, int numSamples,
                        int latencySamples, const GateChunkValues& v) noexcept;

    /** Runs the countdown and the pending trigger's confirmation window for one sample. */
    void advanceLookAhead (float slowLevel, const GateChunkValues& v) noexcept;

    int getCountdown() const noexcept { return countdown; }
    bool isPending() const noexcept { return pending; }

private:
    bool decideLive (const DetectorLevels& levels, const TriggerAcceptance& acceptance, const GateChunkValues& v) const noexcept;
    bool decideLookAhead (const DetectorLevels& levels, const TriggerAcceptance& acceptance,
                          const float* const* detector, int numChannels, int i, int numSamples,
                          int latencySamples, const GateChunkValues& v) noexcept;
    void scan (const float* const* detector, int numChannels, int i, int numSamples,
               int latencySamples, const GateChunkValues& v) noexcept;

    EnvelopeFollower slowFollower, fastFollower;
    float previousAudioLevel = 0.0f;

    int countdown = -1;
    bool pending = false;
    int confirmationWindow = 0;
};
} // namespace zolv::dsp

#pragma once

#include "GateChunkValues.h"

#include <limits>

namespace zolv::dsp
{
/** One channel's gate state. */
struct GateRecord
{
    int holdCounter = 0;
    bool closed = true;
    float gain = 1.0f;
    int attackCounter = 0;
    int attackLength = 0;
    float attackStartGain = 1.0f;
    int retriggerGuard = 0;
    int releaseBlendCounter = 0;
    int releaseBlendLength = 0;
    float releaseBlendStartGain = 1.0f;
    float peakSinceTrigger = 0.0f;
    float lastLevel = 0.0f;
    int sustainCount = 0;
};

/** The gate's gain: a raised-cosine attack on a trigger, fully open while the level
    stays above the close level and for the hold after it (in the drum modes the hold
    counts from the trigger, so it runs down while the drum rings), then an exponential
    release toward the floor that starts with a short raised-cosine blend. A
    retrigger guard keeps one hit from opening the gate twice. */
class GateEnvelope
{
public:
    /** Closed at half gain (-6 dB), so the first hit after a restart fades in softly. */
    void prepare() noexcept;

    /** One sample: level is the slow detector level e, audioLevel the input level a,
        drumBandPeakSquared the squared peak level of the drum's own band (see
        GateChunkValues::followSlope; by default loud enough that the release follows
        the tail alone). */
    float process (bool trigger, float level, float audioLevel, float floorGain, const GateChunkValues& v,
                   float drumBandPeakSquared = std::numeric_limits<float>::max()) noexcept;

    const GateRecord& getRecord() const noexcept { return record; }
    /** Whether the last sample processed started an attack (a fresh hit). */
    bool startedAttack() const noexcept { return attackStarted; }

private:
    void release (float floorGain, const GateChunkValues& v, float drumBandPeakSquared) noexcept;
    bool sustainKeepsOpen (float level, const GateChunkValues& v) noexcept;

    GateRecord record;
    bool attackStarted = false;
};
} // namespace zolv::dsp

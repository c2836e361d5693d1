#pragma once

#include "GateMode.h"
#include "ParameterSnapshot.h"
#include "TailSplit.h"
#include "TuningValues.h"

namespace zolv::dsp
{
/** Everything the detector and the gate envelope derive from the parameters, once per chunk. */
struct GateChunkValues
{
    GateMode mode = GateMode::basic;
    bool mixing = false;

    float thresholdGain = 0.0f;
    float closeGain = 0.0f;        // the gate may close below this (hysteresis under the threshold)
    float lowerGain = 0.0f;
    float farGain = 0.0f;
    float confirmationLevel = 0.0f;
    float slopeThreshold = 0.0f;
    float onsetFloor = 0.0f;
    float detectorLevelGain = 1.0f; // takes the sidechain's largest lift off its levels
    bool wantsTransientness = true; // someone reads it this chunk: a drum mode's score, or a learn run
    float ownHitReach = 0.0f;       // how far under the drum's recent hits a stroke still counts as one
    float turnedAwayReach = 0.0f;   // how far under them a stroke whose onset was turned away may still open
    float loudHitLevel = 0.0f;      // the recent hits count only once they were this loud

    float tailMs = 100.0f;
    TailSplit split;
    int holdSamples = 1;
    bool holdFromHit = false;      // the hold runs from the trigger, not from the fall below the close level
    float releaseCoefficient = 0.0f;
    // In the drum modes the release also follows the drum's own band once it has rung
    // out under the close level: the gain falls followSlope dB for each dB the band
    // falls further (0 in "Basic", which has no band of its own).
    float followSlope = 0.0f;
    float closeGainSquared = 0.0f;
    int releaseBlendSamples = 1;
    int attackSamples = 1;
    float sustainAmount = 0.0f;
    float sustainFactor = 0.0f;
    int sustainSamples = 1;
    int onsetSamples = 0;
    float retriggerBaseMs = 4.0f;
    double sampleRate = 48000.0;

    /** Retrigger guard length for a trigger at these levels: a loud hit guards longer. */
    int retriggerSamples (float level, float audioLevel) const noexcept;
};

GateChunkValues computeGateChunkValues (const ParameterSnapshot& params, const TuningSnapshot& tuning,
                                        double sampleRate) noexcept;
} // namespace zolv::dsp

#pragma once

#include "GateMode.h"
#include "ParameterSnapshot.h"
#include "TuningValues.h"

namespace zolv::dsp
{
/** The de-bleed settings derived once per chunk from "Debleed", "Hold", "Threshold"
    and the tuning values. */
struct DebleedChunkValues
{
    GateMode mode = GateMode::basic;
    bool mixingPath = false;        // the linear-phase split ("Mixing" on, live split not forced)
    float amount = 50.0f;           // D, 0..100
    float cutHz = 330.0f;           // the smoother's target
    float depthDecibels = 14.0f;
    bool active = true;             // the depth does something
    float upperAmount = 0.0f;       // u: how far "Debleed" is past 50, 0..1
    float hfAmount = 0.5f;
    int holdSamples = 0;            // "Hold"
    int lead = 0;                   // look-ahead the hold must also cover
    int rampLength = 1;             // "REL MS"
    float rampShape = 0.0f;         // "REL SHAPE": 0 smootherstep .. 1 straight line
    int retriggerSamples = 1;       // "RETRIG"
    float followerAttack = 0.0f, followerRelease = 0.0f;     // 2 kHz follower
    float hfFollowerAttack = 0.0f, hfFollowerRelease = 0.0f; // 1 kHz follower
    float loudFloor = 0.95f;
    float compressorReferenceDecibels = -40.0f;
    float compressorModeFactor = 1.0f;
    float cymbalWeight = 0.45f;     // 0.45 x "CYM BIAS"
    float thresholdDecibels = -24.0f;
    float okScore = 0.25f;          // a judged score this high re-opens the de-bleed

    // The depth target and the expander's reference and floor when no loud passage
    // earns relief (nearly every sample), worked out once per chunk rather than per sample.
    float restingTarget = 1.0f;
    float restingReference = 0.0f;
    float restingExpanderFloor = 1.0f;

    // Linear levels safely below the compressor's reference and below the level where
    // a loud passage starts to earn relief: under them the answer is known without a
    // logarithm. -1 where the dB floor of -100 could still lift a quiet level past them.
    float compressorQuietLevel = -1.0f;
    float reliefQuietLevel = -1.0f;
    // Linear levels safely above the compressor's deepest cut (18 dB over its reference)
    // and above full relief (18 dB over the threshold): over them the answer is the
    // same on every sample, so it is worked out here, once. Infinity where no level is.
    float compressorLoudLevel = 0.0f;
    float compressorLoudGain = 1.0f;
    float reliefFullLevel = 0.0f;
    // Below this ratio of the upper band to the resting reference the expander sits on
    // its floor, so the power that shapes it above is not needed. 0 when it never sits there.
    float restingFloorRatio = 0.0f;
};

/** The depth target, the expander's reference below the threshold and its deepest
    gain, for a depth, HF amount and threshold. */
float depthTargetFor (float depthDecibels) noexcept;
float expanderReferenceFor (float thresholdDecibels, float amount) noexcept;
float expanderFloorFor (float amount) noexcept;
/** A linear level a little below a level in dB, so that anything at or under it is
    certainly below the dB level after 20 log10; -1 at or below -100 dB. */
float quietLevelBelow (float decibels) noexcept;
/** A linear level a little above a level in dB, so that anything at or over it is
    certainly above the dB level after 20 log10; infinity where no float level is. */
float loudLevelAbove (float decibels) noexcept;

DebleedChunkValues computeDebleedChunkValues (const ParameterSnapshot& params, const TuningSnapshot& tuning,
                                              double sampleRate, int latencySamples) noexcept;

/** Where the split sits for a "Debleed" amount and "CUT Hz" (20..20000 Hz). */
float debleedCutFor (float debleedPercent, float cutTuningHz) noexcept;
} // namespace zolv::dsp

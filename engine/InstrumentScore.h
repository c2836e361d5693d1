#pragma once

#include "FeatureFrame.h"
#include "GateMode.h"
#include "ParameterSnapshot.h"
#include "TuningValues.h"

#include <algorithm>

namespace zolv::dsp
{
/** The soft comparisons every score term is built from, each 0..1. */
namespace shape
{
    /** 0 at or below p, 1 at or above q, linear between. */
    inline float ramp (float x, float p, float q) noexcept
    {
        return std::clamp ((x - p) / std::max (q - p, 1.0e-6f), 0.0f, 1.0f);
    }

    /** 1 at or below p, 0 at or above q, linear between. */
    inline float fall (float x, float p, float q) noexcept
    {
        return std::clamp ((q - x) / std::max (q - p, 1.0e-6f), 0.0f, 1.0f);
    }

    /** 1 on q..r, falling linearly to 0 at p and at s. */
    inline float trap (float x, float p, float q, float r, float s) noexcept
    {
        if (x <= p || x >= s)
            return 0.0f;
        if (x < q)
            return (x - p) / std::max (q - p, 1.0e-6f);
        if (x > r)
            return (s - x) / std::max (s - r, 1.0e-6f);
        return 1.0f;
    }

    /** a / b with the denominator kept away from 0. */
    inline float ratio (float a, float b) noexcept { return a / std::max (b, 1.0e-9f); }
} // namespace shape

/** The score weights of the tuning panel, each 0..2 (100 % = 1). */
struct ScoreWeights
{
    float snareBody = 1.0f;   // "SNR BODY"
    float snareCrack = 1.0f;  // "SNR CRK"
    float subVeto = 1.0f;     // "SUB VETO"
    float onsetReq = 1.0f;    // "ONSET REQ"
    float decayWeight = 1.0f; // "DECAY WT"

    static ScoreWeights fromTuning (const TuningSnapshot& tuning) noexcept;
};

/** What the classifier takes from the parameters and tuning values, once per chunk. */
struct ClassifierChunkValues
{
    GateMode mode = GateMode::basic;
    bool mixing = false;
    float bandBlend = 0.6f;        // 0 measures the bands on the input, 1 on the detector signal
    ScoreWeights weights;
    float acceptanceShift = 0.025f; // from "RET/REJ": -0.05 (lenient) .. +0.1 (strict)
};

ClassifierChunkValues computeClassifierChunkValues (const ParameterSnapshot& params,
                                                    const TuningSnapshot& tuning) noexcept;

/** How much a frame sounds like each drum, before the periodicity and cymbal steps;
    mixing picks the MIXING set of limits. Kick and toms may exceed 1 when
    "DECAY WT" is above 100 %. */
float kickScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept;
float snareScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept;
float tomsScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept;

/** The selected drum's score; 1 in "Basic". */
float drumScore (GateMode mode, const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept;

/** Blends in how well the low band's periodicity fits the drum. periodicityApplies
    is false while the detector is quiet or the periodicity was measured for
    another mode; then that share of the score is granted. */
float withPeriodicity (float score, GateMode mode, bool mixing, bool periodicityApplies, float periodicity) noexcept;

/** Takes score away from bright sounds with a strong high band over the mid band,
    both smoothed and now; clamps the result to 0..1. */
float withCymbalFactor (float score, GateMode mode, bool mixing, float smoothedHighToMid, float highToMid) noexcept;

/** The scores a sound needs to be recognised: weak starts a look-ahead scan, strong
    opens the gate. A sharp attack (high transientness) lowers both a little. */
struct AcceptanceLevels
{
    float strong = 0.0f;
    float weak = 0.0f;
};

AcceptanceLevels acceptanceLevels (GateMode mode, bool mixing, float transientness, float acceptanceShift) noexcept;

/** Judges the score after the learned profile has scaled it (and perhaps vetoed the
    sound). In "Basic" every sound is accepted. */
ScoreVerdict acceptScore (float judgedScore, float transientness, bool veto, const ClassifierChunkValues& values) noexcept;
} // namespace zolv::dsp

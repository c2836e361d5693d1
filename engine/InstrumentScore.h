#pragma once

#include "FeatureFrame.h"
#include "GateMode.h"
#include "ParameterSnapshot.h"
#include "TuningValues.h"

#include <algorithm>
#include <type_traits>

namespace zolv::dsp
{
/** The soft comparisons every score term is built from, each 0..1. Each takes one value
    or four side by side (a run's samples, scored at once): the same comparisons and
    arithmetic per lane, so each lane gives the very value the one-value form would. */
namespace shape
{
    using Lanes = float __attribute__ ((vector_size (16)));

    template <typename T>
    inline T splat (float value) noexcept
    {
        if constexpr (std::is_same_v<T, float>)
            return value;
        else
            return T {} + value;
    }

    /** std::max and std::clamp, spelled out so that lanes take them too. */
    template <typename T>
    inline T larger (T a, float floor) noexcept
    {
        const auto b = splat<T> (floor);
        return a < b ? b : a;
    }

    template <typename T>
    inline T clampTo (T x, float lowest, float highest) noexcept
    {
        const auto lo = splat<T> (lowest), hi = splat<T> (highest);
        return x < lo ? lo : (hi < x ? hi : x);
    }

    /** 0 at or below p, 1 at or above q, linear between. */
    template <typename T>
    inline T ramp (T x, float p, float q) noexcept
    {
        return clampTo ((x - p) / std::max (q - p, 1.0e-6f), 0.0f, 1.0f);
    }

    /** 1 at or below p, 0 at or above q, linear between. */
    template <typename T>
    inline T fall (T x, float p, float q) noexcept
    {
        return clampTo ((q - x) / std::max (q - p, 1.0e-6f), 0.0f, 1.0f);
    }

    /** 1 on q..r, falling linearly to 0 at p and at s. Both slopes are worked out and
        the one that applies is picked, so that lanes need no branch. */
    template <typename T>
    inline T trap (T x, float p, float q, float r, float s) noexcept
    {
        const T rising = (x - p) / std::max (q - p, 1.0e-6f);
        const T falling = (s - x) / std::max (s - r, 1.0e-6f);
        const auto zero = splat<T> (0.0f), one = splat<T> (1.0f);
        return ((x <= p) | (x >= s)) ? zero : (x < q ? rising : (x > r ? falling : one));
    }

    /** a / b with the denominator kept away from 0. */
    template <typename T>
    inline T ratio (T a, T b) noexcept { return a / larger (b, 1.0e-9f); }

    /** The LIVE or the MIXING one of two limits. MIXING judges the smoothed score
        with time to spare, so its limits sit where a steadier measure lands. */
    inline float pick (bool mixing, float live, float mix) noexcept { return mixing ? mix : live; }
} // namespace shape

/** Four samples' features side by side, for scoring a run four at a time. */
struct FeatureLanes
{
    shape::Lanes low, mid, high, lowShare, midShare, centroid, highToMid, subDecay, transientness;
};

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
    "DECAY WT" is above 100 %. The frame is a FeatureFrame, or FeatureLanes for four
    samples at once. */
template <typename Frame>
auto kickScoreOf (const Frame& f, bool mixing, const ScoreWeights& w) noexcept
{
    using namespace shape;
    // A kick is mostly low band with little above it, and its low band keeps
    // ringing after the click.
    const auto lowOverRest = ramp (ratio (f.low, f.mid + f.high), pick (mixing, 0.85f, 0.95f), pick (mixing, 1.35f, 1.5f));
    const auto littleMid = fall (ratio (f.mid, f.low), pick (mixing, 0.9f, 0.65f), pick (mixing, 1.1f, 0.95f));
    const auto littleHigh = fall (ratio (f.high, f.low), pick (mixing, 0.7f, 0.5f), pick (mixing, 0.95f, 0.75f));
    const auto lowShare = ramp (f.lowShare, pick (mixing, 0.34f, 0.4f), pick (mixing, 0.48f, 0.55f));
    const auto lowCentroid = trap (f.centroid, 40.0f, 70.0f, pick (mixing, 320.0f, 260.0f), pick (mixing, 520.0f, 420.0f));
    const auto attack = ramp (f.transientness, 0.02f, 0.16f);
    const auto lowRingsOn = ramp (f.subDecay, 0.06f, 0.22f);
    return 0.34f * lowOverRest + 0.18f * littleMid + 0.14f * littleHigh + 0.18f * lowShare + 0.1f * lowCentroid + 0.02f * attack + 0.04f * w.decayWeight * lowRingsOn;
}

template <typename Frame>
auto snareScoreOf (const Frame& f, bool mixing, const ScoreWeights& w) noexcept
{
    using namespace shape;
    // A snare is mid band first, with a crack above it but not the wash of a cymbal,
    // and not so much low band that it is the kick leaking in.
    const auto body = std::max (w.snareBody, 0.0f);
    const auto crack = std::max (w.snareCrack, 0.0f);
    const auto sub = w.subVeto, onset = w.onsetReq, decay = w.decayWeight;

    const auto midCentroid = trap (f.centroid, 130.0f, 190.0f, pick (mixing, 1500.0f, 1200.0f), pick (mixing, 2800.0f, 2300.0f));
    const auto crackNotWash = trap (f.highToMid, 0.2f, 0.38f, pick (mixing, 1.25f, 1.1f), pick (mixing, 2.2f, 1.9f));
    const auto midOverLow = ramp (ratio (f.mid, f.low), pick (mixing, 0.9f, 0.95f), pick (mixing, 1.3f, 1.45f));
    const auto highNotAboveMid = fall (ratio (f.high, f.mid), pick (mixing, 1.55f, 1.35f), pick (mixing, 1.9f, 1.7f));
    const auto notKickLow = fall (ratio (f.low, f.mid), pick (mixing, 0.9f, 0.7f), pick (mixing, 1.4f, 1.3f) - 0.2f * sub);
    const auto midShare = ramp (f.midShare, pick (mixing, 0.18f, 0.22f), pick (mixing, 0.32f, 0.36f));
    const auto attack = ramp (f.transientness, 0.03f * onset, 0.16f * onset);
    const auto bodyDecays = ramp (f.subDecay, 0.05f, 0.16f);

    const auto sum = 0.24f * sub * notKickLow + 0.18f * body * midOverLow + 0.08f * highNotAboveMid + 0.12f * body * midShare
                   + 0.18f * body * midCentroid + 0.12f * crack * crackNotWash + 0.08f * onset * attack + 0.06f * decay * bodyDecays;
    const auto totalWeight = 0.24f * sub + 0.36f * body + 0.08f + 0.12f * body + 0.12f * crack
                           + 0.08f * onset + 0.06f * decay;
    return sum / std::max (totalWeight, 1.0e-6f);
}

template <typename Frame>
auto tomsScoreOf (const Frame& f, bool mixing, const ScoreWeights& w) noexcept
{
    using namespace shape;
    // A tom sits between the two: low and mid together, little high band, and a
    // body that keeps sounding rather than dropping away like a kick's.
    const auto lowOverHigh = ramp (ratio (f.low, f.high), pick (mixing, 0.45f, 0.55f), pick (mixing, 0.8f, 0.95f));
    const auto midOverHigh = ramp (ratio (f.mid, f.high), pick (mixing, 0.25f, 0.35f), pick (mixing, 0.6f, 0.75f));
    const auto notKickLow = fall (ratio (f.low, f.mid + f.high), pick (mixing, 0.96f, 0.88f), pick (mixing, 1.3f, 1.15f));
    const auto highNotAboveMid = fall (ratio (f.high, f.mid), pick (mixing, 1.18f, 1.0f), pick (mixing, 1.75f, 1.5f));
    const auto lowAndMidShare = ramp (f.lowShare + f.midShare, pick (mixing, 0.46f, 0.52f), pick (mixing, 0.58f, 0.65f));
    const auto tomCentroid = trap (f.centroid, 90.0f, 150.0f, pick (mixing, 900.0f, 700.0f), pick (mixing, 1800.0f, 1400.0f));
    const auto attack = ramp (f.transientness, 0.03f, 0.14f);
    const auto bodyKeepsSounding = fall (f.subDecay, 0.05f, 0.22f);
    return 0.18f * lowOverHigh + 0.16f * midOverHigh + 0.18f * notKickLow + 0.1f * highNotAboveMid + 0.14f * lowAndMidShare + 0.12f * tomCentroid + 0.04f * attack
         + 0.08f * w.decayWeight * bodyKeepsSounding;
}

float kickScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept;
float snareScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept;
float tomsScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept;

/** The selected drum's score; 1 in "Basic". */
float drumScore (GateMode mode, const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept;

/** Blends in how well the low band's periodicity fits the drum. periodicityApplies
    is false while the detector is quiet or the periodicity was measured for
    another mode; then that share of the score is granted. */
float withPeriodicity (float score, GateMode mode, bool mixing, bool periodicityApplies, float periodicity) noexcept;

/** What a cymbal leaves of the score, before the clamp: a strong high band over the mid
    band, both smoothed and now, takes score away (one value or four). */
template <typename T>
[[gnu::always_inline]] inline T cymbalKeep (GateMode mode, bool mixing, T smoothedHighToMid, T highToMid) noexcept
{
    using namespace shape;
    const auto washLasting = ramp (smoothedHighToMid, pick (mixing, 1.25f, 1.1f), pick (mixing, 2.5f, 2.1f));
    const auto washNow = ramp (highToMid, pick (mixing, 1.1f, 1.0f), pick (mixing, 2.6f, 2.2f));

    // The kick's score hardly knows the high band, so a cymbal costs it least.
    float cymbalWeight = 0.0f;
    switch (mode)
    {
        case GateMode::kick:  cymbalWeight = pick (mixing, 0.15f, 0.35f); break;
        case GateMode::snare: cymbalWeight = pick (mixing, 0.45f, 0.75f); break;
        case GateMode::toms:  cymbalWeight = pick (mixing, 0.55f, 0.9f); break;
        case GateMode::basic: break;
    }
    return 1.0f - cymbalWeight * washLasting * washNow;
}

/** Takes score away from bright sounds with a strong high band over the mid band,
    both smoothed and now; clamps the result to 0..1. */
float withCymbalFactor (float score, GateMode mode, bool mixing, float smoothedHighToMid, float highToMid) noexcept;

/** The scores a sound needs to be recognised: weak starts a look-ahead scan, strong
    opens the gate. A sharp attack (high transientness) lowers both a little. */
template <typename T>
struct AcceptanceLevelsOf
{
    T strong {};
    T weak {};
};

using AcceptanceLevels = AcceptanceLevelsOf<float>;

template <typename T>
[[gnu::always_inline]] inline AcceptanceLevelsOf<T> acceptanceLevelsOf (GateMode mode, bool mixing, T transientness, float acceptanceShift) noexcept
{
    using namespace shape;
    float base = 0.0f, discount = 0.0f;
    switch (mode)
    {
        case GateMode::kick:  base = pick (mixing, 0.3f, 0.54f);  discount = 0.04f; break;
        case GateMode::snare: base = pick (mixing, 0.34f, 0.6f);  discount = 0.1f;  break;
        case GateMode::toms:  base = pick (mixing, 0.32f, 0.57f); discount = 0.07f; break;
        case GateMode::basic: return {};
    }

    const auto required = clampTo (base - ramp (transientness, 0.02f, 0.18f) * discount, 0.2f, 0.9f);
    const auto lowBase = larger (required - pick (mixing, 0.05f, 0.08f), 0.18f);
    const auto r = acceptanceShift;
    return { clampTo (required + r, 0.18f, 0.95f), clampTo (lowBase + r * pick (mixing, 0.65f, 0.85f), 0.15f, 0.9f) };
}

AcceptanceLevels acceptanceLevels (GateMode mode, bool mixing, float transientness, float acceptanceShift) noexcept;

/** Judges the score after the learned profile has scaled it (and perhaps vetoed the
    sound). In "Basic" every sound is accepted. */
ScoreVerdict acceptScore (float judgedScore, float transientness, bool veto, const ClassifierChunkValues& values) noexcept;

/** The same against acceptance levels already worked out (inline: judged every sample). */
inline ScoreVerdict acceptScore (float judgedScore, AcceptanceLevels levels, bool veto) noexcept
{
    ScoreVerdict verdict;
    verdict.judgedScore = judgedScore;
    verdict.strongLevel = levels.strong;
    verdict.weakLevel = levels.weak;
    verdict.weak = judgedScore >= levels.weak;
    verdict.strong = verdict.weak && judgedScore >= levels.strong;
    verdict.veto = veto;
    return verdict;
}
} // namespace zolv::dsp

/*
 * Scores how much a frame sounds like the selected drum and judges the result against two
 * acceptance levels. Tuning percentages are first condensed into weights and a shift for the
 * chunk; a frame's score is then blended with periodicity, reduced for cymbals and compared. The
 * functions keep no state, and most forward plain floats to the header's templates, so single
 * values and lanes share one set of formulas.
 */
#include "InstrumentScore.h"

namespace zolv::dsp
{
using shape::fall;
using shape::pick;
using shape::ramp;

namespace
{
    float weight (const TuningSnapshot& tuning, TuningIndex index) noexcept
    {
        // The clamp bounds out-of-range tuning: 150 gives 1.5, 250 gives 2 and -10 gives 0.
        return std::clamp (tuning[index] / 100.0f, 0.0f, 2.0f);
    }
} // namespace

ScoreWeights ScoreWeights::fromTuning (const TuningSnapshot& tuning) noexcept
{
    return { weight (tuning, zolv::snrBody), weight (tuning, zolv::snrCrk), weight (tuning, zolv::subVeto),
             weight (tuning, zolv::onsetReq), weight (tuning, zolv::decayWt) };
}

ClassifierChunkValues computeClassifierChunkValues (const ParameterSnapshot& params,
                                                    const TuningSnapshot& tuning) noexcept
{
    ClassifierChunkValues v;
    v.mode = params.mode;
    v.mixing = params.mixing;
    v.bandBlend = std::clamp (tuning[scBias] / 100.0f, 0.0f, 1.0f);
    v.weights = ScoreWeights::fromTuning (tuning);
    // Maps 0..100 linearly onto -0.05..0.1; 50 gives 0.5 * 0.15 - 0.05 = 0.025.
    v.acceptanceShift = std::clamp (tuning[retRej] / 100.0f, 0.0f, 1.0f) * 0.15f - 0.05f;
    return v;
}

float kickScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept
{
    return kickScoreOf (frame, mixing, weights);
}

float snareScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept
{
    return snareScoreOf (frame, mixing, weights);
}

float tomsScore (const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept
{
    return tomsScoreOf (frame, mixing, weights);
}

float drumScore (GateMode mode, const FeatureFrame& frame, bool mixing, const ScoreWeights& weights) noexcept
{
    switch (mode)
    {
        case GateMode::kick:  return kickScore (frame, mixing, weights);
        case GateMode::snare: return snareScore (frame, mixing, weights);
        case GateMode::toms:  return tomsScore (frame, mixing, weights);
        case GateMode::basic: break;
    }
    return 1.0f;
}

float withPeriodicity (float score, GateMode mode, bool mixing, bool periodicityApplies, float periodicity) noexcept
{
    // A kick's and a tom's low band repeats at the drum's pitch; a snare's does not,
    // so there periodicity counts against the sound.
    switch (mode)
    {
        case GateMode::kick:
        {
            // Without a usable measurement fit is 1. In LIVE a periodicity of 0.19 lies halfway up
            // the ramp, so a score of 0.5 becomes 0.46 + 0.04 = 0.5.
            const auto fit = periodicityApplies ? ramp (periodicity, pick (mixing, 0.14f, 0.18f), pick (mixing, 0.24f, 0.3f)) : 1.0f;
            return 0.92f * score + 0.08f * fit;
        }
        case GateMode::snare:
        {
            // Falling instead of rising: in LIVE 0.33 gives half the share and 0.42 or more gives
            // none.
            const auto fit = periodicityApplies ? fall (periodicity, pick (mixing, 0.24f, 0.2f), pick (mixing, 0.42f, 0.36f)) : 1.0f;
            return 0.9f * score + 0.1f * fit;
        }
        case GateMode::toms:
        {
            const auto fit = periodicityApplies ? ramp (periodicity, pick (mixing, 0.18f, 0.24f), pick (mixing, 0.3f, 0.4f)) : 1.0f;
            return 0.88f * score + 0.12f * fit;
        }
        case GateMode::basic: break;
    }
    return score;
}

float withCymbalFactor (float score, GateMode mode, bool mixing, float smoothedHighToMid, float highToMid) noexcept
{
    // With "DECAY WT" at 200 % a kick can reach 1.04 before this, hence the upper clamp.
    return std::clamp (cymbalKeep (mode, mixing, smoothedHighToMid, highToMid) * score, 0.0f, 1.0f);
}

AcceptanceLevels acceptanceLevels (GateMode mode, bool mixing, float transientness, float acceptanceShift) noexcept
{
    return acceptanceLevelsOf (mode, mixing, transientness, acceptanceShift);
}

ScoreVerdict acceptScore (float judgedScore, float transientness, bool veto, const ClassifierChunkValues& values) noexcept
{
    // The veto is only recorded in the verdict; it does not change the weak and strong flags.
    return acceptScore (judgedScore, acceptanceLevels (values.mode, values.mixing, transientness, values.acceptanceShift), veto);
}
} // namespace zolv::dsp

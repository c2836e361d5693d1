#include "InstrumentScore.h"

namespace zolv::dsp
{
using shape::fall;
using shape::ramp;
using shape::ratio;
using shape::trap;

namespace
{
    float weight (const TuningSnapshot& tuning, TuningIndex index) noexcept
    {
        return std::clamp (tuning[index] / 100.0f, 0.0f, 2.0f);
    }

    /** The LIVE or the MIXING one of two limits. MIXING judges the smoothed score
        with time to spare, so its limits sit where a steadier measure lands. */
    float pick (bool mixing, float live, float mix) noexcept { return mixing ? mix : live; }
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
    v.acceptanceShift = std::clamp (tuning[retRej] / 100.0f, 0.0f, 1.0f) * 0.15f - 0.05f;
    return v;
}

float kickScore (const FeatureFrame& f, bool mixing, const ScoreWeights& w) noexcept
{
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

float snareScore (const FeatureFrame& f, bool mixing, const ScoreWeights& w) noexcept
{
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

float tomsScore (const FeatureFrame& f, bool mixing, const ScoreWeights& w) noexcept
{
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
            const auto fit = periodicityApplies ? ramp (periodicity, pick (mixing, 0.14f, 0.18f), pick (mixing, 0.24f, 0.3f)) : 1.0f;
            return 0.92f * score + 0.08f * fit;
        }
        case GateMode::snare:
        {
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
    return std::clamp ((1.0f - cymbalWeight * washLasting * washNow) * score, 0.0f, 1.0f);
}

AcceptanceLevels acceptanceLevels (GateMode mode, bool mixing, float transientness, float acceptanceShift) noexcept
{
    float base = 0.0f, discount = 0.0f;
    switch (mode)
    {
        case GateMode::kick:  base = pick (mixing, 0.3f, 0.54f);  discount = 0.04f; break;
        case GateMode::snare: base = pick (mixing, 0.34f, 0.6f);  discount = 0.1f;  break;
        case GateMode::toms:  base = pick (mixing, 0.32f, 0.57f); discount = 0.07f; break;
        case GateMode::basic: return {};
    }

    const auto required = std::clamp (base - ramp (transientness, 0.02f, 0.18f) * discount, 0.2f, 0.9f);
    const auto lowBase = std::max (required - pick (mixing, 0.05f, 0.08f), 0.18f);
    const auto r = acceptanceShift;
    return { std::clamp (required + r, 0.18f, 0.95f),
             std::clamp (lowBase + r * pick (mixing, 0.65f, 0.85f), 0.15f, 0.9f) };
}

ScoreVerdict acceptScore (float judgedScore, float transientness, bool veto, const ClassifierChunkValues& values) noexcept
{
    const auto levels = acceptanceLevels (values.mode, values.mixing, transientness, values.acceptanceShift);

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

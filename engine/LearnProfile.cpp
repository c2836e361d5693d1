/*
 * Collects running statistics for each drum feature over the learned hits, then uses them to pull
 * a judged score down when the current sound doesn't resemble the learned drum. makeProfileMatch
 * does the slower part once: it picks the weights for the mode and turns the stored deviations and
 * the confidence into spreads and one strength. ProfileMatch::match then only compares a frame
 * with those prepared terms, and scaleByMatch turns the result into a score and a veto.
 * LearnStatus separately carries progress values through atomics.
 */
#include "LearnProfile.h"

#include <algorithm>
#include <cmath>

namespace zolv
{
const std::array<const char*, numLearnFeatures>& learnFeatureNames()
{
    static const std::array<const char*, numLearnFeatures> names { "LOW", "MID", "CENTROID", "ONSET", "SUBDECAY", "HITOMID" };
    return names;
}

void FeatureStats::add (double value) noexcept
{
    count += 1;
    const auto delta = value - mean;
    mean += delta / count;
    // Multiplies the distance from the new mean by the distance from the old one, so mean must be
    // updated first. Adding 2 and then 4 gives delta 2, mean 3 and m2 = 1 * 2 = 2, a variance of 2
    // / (2 - 1) = 2.
    m2 += (value - mean) * delta;
}

double FeatureStats::standardDeviation (double floor) const noexcept
{
    if (count <= 1)
        return floor;

    const auto variance = m2 / (count - 1);
    // The negated test also sends NaN to the floor, as well as the zero variance of identical
    // values.
    if (! (std::isfinite (variance) && variance > 0.0))
        return floor;

    return std::max (std::sqrt (variance), floor);
}

void LearnProfile::normalise() noexcept
{
    // An out-of-range count is pulled in before the flag is derived, and the stored flag itself is
    // ignored: 2 hits come out invalid even if the record said valid.
    hits = std::clamp (hits, 0, maxHits);
    valid = qualifies();
}

float learnConfidencePercent (const LearnProfile& profile, int hits) noexcept
{
    // The cast keeps the division from truncating: 7 hits give 0.7, not 0.
    const auto weight = std::clamp ((double) hits / LearnProfile::maxHits, 0.0, 1.0);

    if (! profile.valid)
        return hits > 0 ? (float) (weight * 100.0) : 0.0f;

    // Tight onsets, centroids and decays make a profile more trustworthy than its
    // hit count alone.
    const auto centroid = profile.stats[learnCentroid].standardDeviation (160.0);
    const auto onset = profile.stats[learnOnset].standardDeviation (0.1);
    const auto subDecay = profile.stats[learnSubDecay].standardDeviation (0.1);

    // Each term falls from 1 to 0 as its deviation grows, for onset from 0.08 to 0.35. The floors
    // above hold the terms below 1: at the floors they are about 0.93, 0.96 and 0.83, so ten hits
    // reach at most about 97 percent.
    const auto spread = (std::clamp ((0.35 - onset) / 0.27, 0.0, 1.0)
                         + std::clamp ((650.0 - centroid) / 510.0, 0.0, 1.0)
                         + std::clamp ((0.3 - subDecay) / 0.24, 0.0, 1.0)) / 3.0;
    const auto q = spread * 0.3 + weight * 0.7;
    return (float) (std::clamp (q, 0.0, 1.0) * 100.0);
}

LearnStatus::Values LearnStatus::read() const noexcept
{
    // Relaxed loads set no order between the fields, so one field can't signal that another is up
    // to date.
    Values v;
    v.learning = learning.load (std::memory_order_relaxed);
    v.hasProfile = hasProfile.load (std::memory_order_relaxed);
    v.hits = hits.load (std::memory_order_relaxed);
    v.elapsedSeconds = elapsedSeconds.load (std::memory_order_relaxed);
    v.mode = mode.load (std::memory_order_relaxed);
    v.confidence = confidence.load (std::memory_order_relaxed);
    return v;
}

void LearnStatus::write (const Values& v) noexcept
{
    learning.store (v.learning, std::memory_order_relaxed);
    hasProfile.store (v.hasProfile, std::memory_order_relaxed);
    hits.store (v.hits, std::memory_order_relaxed);
    elapsedSeconds.store (v.elapsedSeconds, std::memory_order_relaxed);
    mode.store (v.mode, std::memory_order_relaxed);
    confidence.store (v.confidence, std::memory_order_relaxed);
}
} // namespace zolv

namespace zolv::dsp
{
namespace
{
float scoreWithin (double distance, double spread) noexcept
{
    // The lower bound avoids dividing by zero. A spread of 0 then scores 0 even at distance 0.
    const auto score = (spread - distance) / std::max (spread, 1.0e-6);
    // Written so that a non-finite distance (damaged profile, runaway feature) matches nothing.
    return score > 0.0 ? (float) std::min (score, 1.0) : 0.0f;
}
} // namespace

float featureMatchScore (float value, double mean, double standardDeviation) noexcept
{
    // With mean 0.4 and deviation 0.1 the spread is 0.175, so a value of 0.5 scores 0.075 / 0.175,
    // about 0.43.
    return scoreWithin (std::abs ((double) value - mean), 1.75 * standardDeviation);
}

LearnJudgement scaleByMatch (float judgedScore, float match, float strength) noexcept
{
    LearnJudgement j;
    // At strength 0.5 and match 0.2 the factor is 1 - 0.55 * 0.5 * 0.8 = 0.78, so 0.9 becomes
    // about 0.70. The veto limit is then 0.3, and this match falls under it.
    j.score = std::clamp (judgedScore * (1.0f - 0.55f * strength * (1.0f - match)), 0.0f, 1.0f);
    j.veto = strength > 0.0001f && match < 0.6f * strength;
    return j;
}

float currentFeatureValue (const FeatureFrame& frame, LearnFeature feature) noexcept
{
    switch (feature)
    {
        case learnLow:       return frame.lowShare;
        case learnMid:       return frame.midShare;
        case learnCentroid:  return frame.centroid;
        case learnOnset:     return frame.transientness;
        case learnSubDecay:  return frame.subDecay;
        case learnHighToMid: return frame.highToMid;
        case numLearnFeatures: break;
    }
    return 0.0f;
}

namespace
{
// One feature's share in a mode's match. The weights in each table below add up to 1, so a perfect
// match gives 1; keep that sum when changing one.
struct Weighting
{
    LearnFeature feature;
    float weight;
    double floor;   // standard deviation floor
};

using ModeWeighting = std::array<Weighting, ProfileMatch::numTerms>;

const ModeWeighting& weightingFor (GateMode mode) noexcept
{
    static const ModeWeighting kick { { { learnLow, 0.34f, 0.06 },
                                        { learnCentroid, 0.28f, 90.0 },
                                        { learnSubDecay, 0.18f, 0.05 },
                                        { learnOnset, 0.1f, 0.04 },
                                        { learnHighToMid, 0.1f, 0.12 } } };
    static const ModeWeighting snare { { { learnMid, 0.26f, 0.06 },
                                         { learnCentroid, 0.24f, 130.0 },
                                         { learnOnset, 0.18f, 0.04 },
                                         { learnLow, 0.16f, 0.06 },
                                         { learnHighToMid, 0.16f, 0.14 } } };
    static const ModeWeighting toms { { { learnLow, 0.22f, 0.07 },
                                        { learnMid, 0.22f, 0.07 },
                                        { learnCentroid, 0.24f, 120.0 },
                                        { learnSubDecay, 0.18f, 0.06 },
                                        { learnHighToMid, 0.14f, 0.14 } } };

    switch (mode)
    {
        case GateMode::snare: return snare;
        case GateMode::toms:  return toms;
        // Basic has no table of its own and shares the kick one.
        case GateMode::basic:
        case GateMode::kick:  break;
    }
    return kick;
}
} // namespace

float ProfileMatch::match (const FeatureFrame& frame) const noexcept
{
    if (! applied)
        return 1.0f;

    float sum = 0.0f;
    // A feature outside its spread adds nothing but doesn't cancel the others: a kick that misses
    // only on centroid can still reach 0.72.
    for (const auto& term : terms)
        sum += term.weight * scoreWithin (std::abs (currentFeatureValue (frame, term.feature) - term.mean), term.spread);
    return std::clamp (sum, 0.0f, 1.0f);
}

ProfileMatch makeProfileMatch (const LearnProfile& profile, GateMode mode, bool learnApply, float influence) noexcept
{
    ProfileMatch m;
    m.applied = learnApply && isDrumMode (mode) && profile.valid && profile.mode == (int) mode
                && profile.hits >= LearnProfile::minHitsForValid;
    // The early return leaves strength at 0 and applied false, which makes judgeWith only clamp
    // the score.
    if (! m.applied)
        return m;

    const auto& weighting = weightingFor (mode);
    for (size_t t = 0; t < weighting.size(); ++t)
    {
        const auto& w = weighting[t];
        const auto& stats = profile.stats[(size_t) w.feature];
        auto& term = m.terms[t];
        term.feature = w.feature;
        term.weight = w.weight;
        term.mean = (float) stats.mean;
        // The floor keeps very even hits from making the match too narrow: the kick centroid
        // spread is at least 1.75 * 90 = 157.5.
        term.spread = (float) (1.75 * stats.standardDeviation (w.floor));
    }

    // Influence 100 with 80 percent confidence gives 0.5 * 0.8 = 0.4, so a match below 0.24
    // vetoes.
    m.strength = std::clamp (influence / 200.0f, 0.0f, 1.0f)
               * std::clamp (learnConfidencePercent (profile, profile.hits) / 100.0f, 0.0f, 1.0f);
    return m;
}
} // namespace zolv::dsp

/*
 * Checks how statistics gathered from drum hits become a profile, how far that profile is relied
 * on, and how a new frame is then judged against it. Most tests build a profile with
 * identicalHits(), take a frame that sits on its means and move fields away by known distances.
 * The path under test runs from FeatureStats through normalise() and the confidence to
 * makeProfileMatch(), whose match() and judge() answer for a frame. Expected numbers are written
 * out by hand, so changing a weight, floor or limit in the engine means changing the tables here.
 */
#include "engine/LearnProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
/** A profile of `hits` identical hits: every spread sits at its floor. */
LearnProfile identicalHits (GateMode mode, int hits, float low = 0.7f, float mid = 0.25f, float centroid = 220.0f,
                            float onset = 0.2f, float subDecay = 0.1f, float highToMid = 0.15f)
{
    LearnProfile p;
    p.mode = (int) mode;
    p.hits = hits;
    // Indexed by LearnFeature in the loop below, so the values have to stand in the order of that
    // enum.
    const double values[numLearnFeatures] = { low, mid, centroid, onset, subDecay, highToMid };
    for (int h = 0; h < hits; ++h)
        for (int f = 0; f < numLearnFeatures; ++f)
            p.stats[(size_t) f].add (values[f]);
    // Validity is derived from mode and hits here, so both must be set first. It also limits hits
    // to 10.
    p.normalise();
    return p;
}

/** A frame that sits exactly on the profile's means. */
FeatureFrame frameAtMeans (const LearnProfile& p)
{
    FeatureFrame frame;
    frame.lowShare = (float) p.stats[learnLow].mean;
    frame.midShare = (float) p.stats[learnMid].mean;
    frame.centroid = (float) p.stats[learnCentroid].mean;
    frame.transientness = (float) p.stats[learnOnset].mean;
    frame.subDecay = (float) p.stats[learnSubDecay].mean;
    frame.highToMid = (float) p.stats[learnHighToMid].mean;
    return frame;
}

// Returns a reference so that a test can shift one feature of a frame in place. The pairing of
// feature and field has to agree with frameAtMeans(), or a shift would land on a different feature
// from the one named in the case.
float& fieldOf (FeatureFrame& frame, LearnFeature feature)
{
    switch (feature)
    {
        case learnLow: return frame.lowShare;
        case learnMid: return frame.midShare;
        case learnCentroid: return frame.centroid;
        case learnOnset: return frame.transientness;
        case learnSubDecay: return frame.subDecay;
        case learnHighToMid:
        case numLearnFeatures: break;
    }
    return frame.highToMid;
}
} // namespace

TEST (LearnProfile, StatisticsFollowWelfordWithAFlooredStandardDeviation)
{
    // The eight values sum to 40, so the mean is 5, and their squared distances from it sum to 32.
    // The deviation divides by count - 1, giving sqrt(32 / 7), about 2.14: above a floor of 0.5,
    // but replaced by a floor of 3.
    FeatureStats stats;
    for (double v : { 2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0 })
        stats.add (v);

    EXPECT_EQ (stats.count, 8);
    EXPECT_DOUBLE_EQ (stats.mean, 5.0);
    EXPECT_NEAR (stats.m2, 32.0, 1.0e-12);
    EXPECT_NEAR (stats.standardDeviation (0.5), std::sqrt (32.0 / 7.0), 1.0e-12);
    EXPECT_DOUBLE_EQ (stats.standardDeviation (3.0), 3.0);

    // One value, or a damaged record from a saved state, gives the floor rather than NaN.
    struct Case { FeatureStats stats; };
    // Each record is count, mean, m2. Counts of 1 and 0 leave no positive divisor in count - 1,
    // and a negative, NaN or infinite m2 has no usable root.
    const Case floorCases[] = { { { 1, 3.0, 0.0 } }, { { 0, 0.0, 0.0 } }, { { 5, 1.0, -4.0 } },
                                { { 5, 1.0, std::numeric_limits<double>::quiet_NaN() } },
                                { { 5, 1.0, std::numeric_limits<double>::infinity() } } };
    for (const auto& c : floorCases)
        EXPECT_DOUBLE_EQ (c.stats.standardDeviation (0.1), 0.1) << c.stats.count << " " << c.stats.m2;
}

TEST (LearnProfile, ValidityNeedsThreeHitsInADrumModeAndHitsAreClamped)
{
    struct Case { int mode, hits; bool valid; int clampedHits; };
    // Modes 1 to 3 can be valid; 0 and 4 cannot, whatever the hit count. Hits are held to 0..10
    // even when the profile is invalid, so 14 becomes 10 and -3 becomes 0.
    const Case cases[] = { { 1, 2, false, 2 }, { 1, 3, true, 3 }, { 3, 10, true, 10 }, { 2, 14, true, 10 },
                           { 0, 5, false, 5 }, { 4, 5, false, 5 }, { 1, -3, false, 0 } };
    for (const auto& c : cases)
    {
        LearnProfile p;
        p.mode = c.mode;
        p.hits = c.hits;
        // Starts at the opposite of the expected answer, so normalise() has to write the flag both
        // when it sets and when it clears it.
        p.valid = ! c.valid;
        p.normalise();
        EXPECT_EQ (p.valid, c.valid) << c.mode << " " << c.hits;
        EXPECT_EQ (p.hits, c.clampedHits);
    }
}

TEST (LearnProfile, ConfidenceCombinesSpreadAndHits)
{
    // Spreads at their floors: (0.926 + 0.961 + 0.833) / 3 x 0.3 plus 0.7 for ten hits.
    EXPECT_NEAR (learnConfidencePercent (identicalHits (GateMode::kick, 10), 10), 97.2, 0.01);
    EXPECT_NEAR (learnConfidencePercent (identicalHits (GateMode::kick, 5), 5), 27.2 + 35.0, 0.01);

    // Wide spreads earn nothing beyond the hit count.
    auto wide = identicalHits (GateMode::snare, 4);
    // With four hits, an m2 of 3 x 700 x 700 gives back a deviation of exactly 700; the next two
    // lines work the same way for 0.4 and 0.35. What remains is 4 / 10 of the 70 points for hits,
    // which is 28.
    wide.stats[learnCentroid] = { 4, 500.0, 3.0 * 700.0 * 700.0 };
    wide.stats[learnOnset] = { 4, 0.5, 3.0 * 0.4 * 0.4 };
    wide.stats[learnSubDecay] = { 4, 0.5, 3.0 * 0.35 * 0.35 };
    EXPECT_NEAR (learnConfidencePercent (wide, 4), 28.0, 1.0e-4);

    // Without a valid profile only the hits count.
    EXPECT_NEAR (learnConfidencePercent (identicalHits (GateMode::kick, 2), 2), 20.0, 1.0e-4);
    EXPECT_EQ (learnConfidencePercent (LearnProfile {}, 0), 0.0f);
    // The profile is the same empty one as above, so the ten percent comes from the hit count
    // passed as the argument.
    EXPECT_NEAR (learnConfidencePercent (LearnProfile {}, 1), 10.0, 1.0e-4);   // a run's first hits
}

TEST (LearnProfile, FeatureScoreFallsLinearlyToZeroAt175StandardDeviations)
{
    struct Case { float value; double mean, std; float score; };
    // The score is 1 - |value - mean| / (1.75 x std), held at 0. With a deviation of 90 the reach
    // is 157.5, so 377.5 scores 0 and 141.25, half the reach below the mean, scores 0.5. A NaN
    // mean scores 0 and does not spread.
    const Case cases[] = { { 220.0f, 220.0, 90.0, 1.0f },
                           { 220.0f + 1.75f * 90.0f, 220.0, 90.0, 0.0f },
                           { 220.0f - 0.875f * 90.0f, 220.0, 90.0, 0.5f },
                           { 1000.0f, 220.0, 90.0, 0.0f },
                           { 0.5f, std::numeric_limits<double>::quiet_NaN(), 0.1, 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (featureMatchScore (c.value, c.mean, c.std), c.score, 1.0e-5) << c.value << " " << c.mean;
}

TEST (LearnProfile, MatchIsTheWeightedSumOfEachModesFeatures)
{
    // Moving one feature far away costs exactly its weight; halfway to 1.75 floors
    // costs half of it; a feature the mode ignores costs nothing.
    struct Case { GateMode mode; LearnFeature feature; float weight; float floor; };
    // The weights of each mode add up to 1, so a frame on the means matches fully. Rows of weight
    // 0 name the one feature that mode ignores; their floor only sets how far the feature is
    // moved.
    const Case cases[] = {
        { GateMode::kick, learnLow, 0.34f, 0.06f }, { GateMode::kick, learnCentroid, 0.28f, 90.0f },
        { GateMode::kick, learnSubDecay, 0.18f, 0.05f }, { GateMode::kick, learnOnset, 0.1f, 0.04f },
        { GateMode::kick, learnHighToMid, 0.1f, 0.12f }, { GateMode::kick, learnMid, 0.0f, 1.0f },
        { GateMode::snare, learnMid, 0.26f, 0.06f }, { GateMode::snare, learnCentroid, 0.24f, 130.0f },
        { GateMode::snare, learnOnset, 0.18f, 0.04f }, { GateMode::snare, learnLow, 0.16f, 0.06f },
        { GateMode::snare, learnHighToMid, 0.16f, 0.14f }, { GateMode::snare, learnSubDecay, 0.0f, 1.0f },
        { GateMode::toms, learnLow, 0.22f, 0.07f }, { GateMode::toms, learnMid, 0.22f, 0.07f },
        { GateMode::toms, learnCentroid, 0.24f, 120.0f }, { GateMode::toms, learnSubDecay, 0.18f, 0.06f },
        { GateMode::toms, learnHighToMid, 0.14f, 0.14f }, { GateMode::toms, learnOnset, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto profile = identicalHits (c.mode, 10);
        const auto m = makeProfileMatch (profile, c.mode, true, 100.0f);
        // An unapplied match answers 1 for a frame far from the means, so without this stop the
        // rows of weight 0 could pass for the wrong reason.
        ASSERT_TRUE (m.applied);

        auto frame = frameAtMeans (profile);
        EXPECT_NEAR (m.match (frame), 1.0f, 1.0e-5);

        fieldOf (frame, c.feature) += 1000.0f;
        EXPECT_NEAR (m.match (frame), 1.0f - c.weight, 1.0e-5) << (int) c.mode << " " << learnFeatureNames()[c.feature];

        frame = frameAtMeans (profile);
        // Identical hits put the deviation at its floor, so this is half the reach. For the kick's
        // low share it is 0.0525, and the match drops by half of 0.34 to 0.83.
        fieldOf (frame, c.feature) -= 0.5f * 1.75f * c.floor;
        EXPECT_NEAR (m.match (frame), 1.0f - 0.5f * c.weight, 1.0e-4) << (int) c.mode << " " << learnFeatureNames()[c.feature];
    }
}

TEST (LearnProfile, MismatchScalesTheScoreAndVetoesBelowSixTenthsOfTheStrength)
{
    struct Case { float score, match, strength; float scaled; bool veto; };
    // The score is multiplied by 1 - 0.55 x strength x (1 - match). At strength 0.5 the veto limit
    // is 0.3, so a match of 0.29 is vetoed and its score becomes 0.8 x 0.80475, about 0.644.
    const Case cases[] = {
        { 0.8f, 1.0f, 1.0f, 0.8f, false },
        { 0.8f, 0.0f, 1.0f, 0.8f * 0.45f, true },
        { 0.8f, 0.5f, 0.5f, 0.8f * (1.0f - 0.55f * 0.5f * 0.5f), false },   // 0.5 >= 0.3
        { 0.8f, 0.29f, 0.5f, 0.8f * (1.0f - 0.55f * 0.5f * 0.71f), true },
        { 0.8f, 0.0f, 0.0001f, 0.8f * (1.0f - 0.55f * 0.0001f), false },    // too weak to veto
        { 0.8f, 0.0f, 0.0f, 0.8f, false },
        { 1.3f, 1.0f, 1.0f, 1.0f, false },                                  // clamped
    };
    for (const auto& c : cases)
    {
        const auto j = scaleByMatch (c.score, c.match, c.strength);
        EXPECT_NEAR (j.score, c.scaled, 1.0e-6) << c.match << " " << c.strength;
        EXPECT_EQ (j.veto, c.veto) << c.match << " " << c.strength;
    }
}

TEST (LearnProfile, ProfileAppliesOnlyWhenOnValidAndOfTheCurrentMode)
{
    const auto kick10 = identicalHits (GateMode::kick, 10);
    auto invalidKick = identicalHits (GateMode::kick, 2);

    struct Case { const char* name; LearnProfile profile; GateMode mode; bool learnOn; float influence; bool applied; float strength; };
    // Strength is influence / 200 times the confidence of 0.972, with influence limited to 200. An
    // influence of 100 therefore gives 0.486.
    const Case cases[] = {
        { "applied", kick10, GateMode::kick, true, 100.0f, true, 0.5f * 0.972f },
        { "full influence", kick10, GateMode::kick, true, 200.0f, true, 0.972f },
        { "influence clamped", kick10, GateMode::kick, true, 400.0f, true, 0.972f },
        { "LEARN off", kick10, GateMode::kick, false, 100.0f, false, 0.0f },
        { "other mode", kick10, GateMode::snare, true, 100.0f, false, 0.0f },
        { "basic", kick10, GateMode::basic, true, 100.0f, false, 0.0f },
        { "two hits", invalidKick, GateMode::kick, true, 100.0f, false, 0.0f },
    };

    // Each field lies beyond 1.75 deviations of the kick profile, so the match is 0 and the full
    // penalty for the strength applies.
    FeatureFrame farAway;
    farAway.lowShare = farAway.midShare = farAway.subDecay = farAway.transientness = farAway.highToMid = 100.0f;
    farAway.centroid = 5000.0f;

    for (const auto& c : cases)
    {
        const auto m = makeProfileMatch (c.profile, c.mode, c.learnOn, c.influence);
        EXPECT_EQ (m.applied, c.applied) << c.name;
        const auto j = m.judge (0.8f, farAway);
        if (c.applied)
        {
            EXPECT_NEAR (m.strength, c.strength, 1.0e-4) << c.name;
            EXPECT_NEAR (j.score, 0.8f * (1.0f - 0.55f * c.strength), 1.0e-4) << c.name;
            EXPECT_TRUE (j.veto) << c.name;
        }
        else
        {
            // An unapplied profile must be neutral, so the score is compared exactly and not
            // within a tolerance.
            EXPECT_EQ (m.match (farAway), 1.0f) << c.name;
            EXPECT_EQ (j.score, 0.8f) << c.name;
            EXPECT_FALSE (j.veto) << c.name;
        }
    }
}

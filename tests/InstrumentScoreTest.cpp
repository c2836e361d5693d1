#include "engine/FeatureBands.h"
#include "engine/InstrumentScore.h"

#include <gtest/gtest.h>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
FeatureFrame frameOf (float low, float mid, float high, float transientness, float subDecay)
{
    auto frame = describeBands (low, mid, high);
    frame.transientness = transientness;
    frame.subDecay = subDecay;
    return frame;
}

ClassifierChunkValues valuesFor (GateMode mode, bool mixing, float retRejPercent = 50.0f)
{
    ParameterSnapshot p;
    p.mode = mode;
    p.mixing = mixing;
    auto tuning = TuningValues().snapshot();
    tuning.values[(size_t) retRej] = retRejPercent;
    return computeClassifierChunkValues (p, tuning);
}
} // namespace

TEST (InstrumentScore, KickExampleFillsEveryTerm)
{
    // low 1, mid 0.4, high 0.05: low / (mid + high) = 2.2, mid / low = 0.4, high / low =
    // 0.05, low share 0.69, centroid 221 Hz; T 0.2 and S 0.3 are past their ramps.
    // Every term is 1, so the score is the sum of the weights (0.04 of it scaled by "DECAY WT").
    const auto frame = frameOf (1.0f, 0.4f, 0.05f, 0.2f, 0.3f);
    EXPECT_NEAR (frame.centroid, 220.69f, 0.01f);
    EXPECT_NEAR (frame.lowShare, 0.6897f, 0.0001f);

    ScoreWeights weights;
    EXPECT_NEAR (kickScore (frame, false, weights), 1.0f, 1.0e-6f);
    EXPECT_NEAR (kickScore (frame, true, weights), 1.0f, 1.0e-6f);
    EXPECT_NEAR (drumScore (GateMode::kick, frame, false, weights), 1.0f, 1.0e-6f);

    weights.decayWeight = 2.0f;
    EXPECT_NEAR (kickScore (frame, false, weights), 1.04f, 1.0e-6f);
    weights.decayWeight = 0.0f;
    EXPECT_NEAR (kickScore (frame, false, weights), 0.96f, 1.0e-6f);

    // A snare weight does nothing to the kick.
    weights = {};
    weights.snareBody = 0.0f;
    EXPECT_NEAR (kickScore (frame, false, weights), 1.0f, 1.0e-6f);

    // "Basic" is no drum: always 1.
    EXPECT_EQ (drumScore (GateMode::basic, frameOf (0.0f, 0.0f, 1.0f, 0.0f, 0.0f), false, weights), 1.0f);
}

TEST (InstrumentScore, SnareAndTomsWorkedByHand)
{
    struct Case { const char* what; GateMode mode; bool mixing; float low, mid, high, t, s; float expected; };
    const Case cases[] = {
        // Snare, LIVE: centroid 916 Hz, HM 0.6, mid share 0.42, high / mid 0.6, low / mid 0.8
        // put s1, s2, s4, s5, s6 at 1; s3 = ramp (mid / low 1.25, 0.9 -> 1.3) = 0.875;
        // s7 = ramp (0.095, 0.03 -> 0.16) = 0.5; s8 = ramp (0.105, 0.05 -> 0.16) = 0.5.
        // (0.24 + 0.18 x 0.875 + 0.08 + 0.12 + 0.18 + 0.12 + 0.08 x 0.5 + 0.06 x 0.5) / 1.06
        // = 0.9675 / 1.06
        { "snare LIVE", GateMode::snare, false, 0.8f, 1.0f, 0.6f, 0.095f, 0.105f, 0.912736f },
        // Toms, LIVE: low / high 2.4, mid / high 1, high / mid 1, low + mid share 0.77,
        // centroid 817 Hz put t1, t2, t4, t5, t6 at 1; t3 = fall (low / (mid + high) 1.2,
        // 0.96 -> 1.3) = 0.1 / 0.34; t7 = ramp (0.085, 0.03 -> 0.14) = 0.5;
        // t8 = fall (0.1, 0.05 -> 0.22) = 0.12 / 0.17.
        // 0.18 + 0.16 + 0.18 x 0.2941 + 0.1 + 0.14 + 0.12 + 0.04 x 0.5 + 0.08 x 0.7059
        { "toms LIVE", GateMode::toms, false, 1.2f, 0.5f, 0.5f, 0.085f, 0.1f, 0.829412f },
        // The same toms frame in MIXING: t3 = fall (1.2, 0.88 -> 1.15) = 0; t4 = fall (1,
        // 1.0 -> 1.5) = 1; the centroid is past 700 Hz: t6 = (1400 - 816.55) / 700 = 0.8335.
        // 0.18 + 0.16 + 0 + 0.1 + 0.14 + 0.12 x 0.8335 + 0.04 x 0.5 + 0.08 x 0.7059
        { "toms MIXING", GateMode::toms, true, 1.2f, 0.5f, 0.5f, 0.085f, 0.1f, 0.756491f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (drumScore (c.mode, frameOf (c.low, c.mid, c.high, c.t, c.s), c.mixing, {}), c.expected, 1.0e-5f)
            << c.what;
}

TEST (InstrumentScore, SnareWeightsStayNormalised)
{
    // Low equal to mid: s3 = ramp (1, 0.9 -> 1.3) = 0.25, s5 = fall (1, 0.9 -> 1.4 - 0.2 SV);
    // s1, s2, s4, s6 = 1, s7 = s8 = 0.5 as before.
    const auto frame = frameOf (1.0f, 1.0f, 0.6f, 0.095f, 0.105f);

    struct Case { const char* what; ScoreWeights weights; float expected; };
    const Case cases[] = {
        // s5 = 0.2 / 0.3: (0.16 + 0.045 + 0.08 + 0.12 + 0.18 + 0.12 + 0.04 + 0.03) / 1.06
        { "default", {}, 0.775f / 1.06f },
        // "SUB VETO" 200 moves s5's end to 1.0, so s5 = 0 and its doubled weight pulls the
        // score down: 0.615 / (0.48 + 0.36 + 0.08 + 0.12 + 0.12 + 0.08 + 0.06)
        { "sub veto 200", { 1.0f, 1.0f, 2.0f, 1.0f, 1.0f }, 0.615f / 1.30f },
        // "SNR BODY" 0 drops s1, s3 and s6 from sum and weight: 0.43 / 0.58
        { "body 0", { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f }, 0.43f / 0.58f },
        // Only s4 is left (weight 0.08): the score is s4 alone.
        { "all weights 0", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (snareScore (frame, false, c.weights), c.expected, 1.0e-5f) << c.what;
}

TEST (InstrumentScore, PeriodicityAndCymbalFactors)
{
    struct PeriodicityCase { GateMode mode; bool mixing; bool applies; float periodicity; float expected; };
    const PeriodicityCase periodicityCases[] = {
        { GateMode::kick, false, true, 0.19f, 0.92f + 0.08f * 0.5f },           // ramp 0.14 -> 0.24
        { GateMode::kick, true, true, 0.19f, 0.92f + 0.08f * (0.01f / 0.12f) }, // ramp 0.18 -> 0.3
        { GateMode::kick, false, false, 0.0f, 1.0f },                            // quiet: granted
        { GateMode::snare, false, true, 0.33f, 0.9f + 0.1f * 0.5f },            // fall 0.24 -> 0.42
        { GateMode::snare, true, true, 0.33f, 0.9f + 0.1f * (0.03f / 0.16f) },  // fall 0.2 -> 0.36
        { GateMode::toms, false, true, 0.24f, 0.88f + 0.12f * 0.5f },           // ramp 0.18 -> 0.3
        { GateMode::toms, true, true, 0.24f, 0.88f },                            // ramp 0.24 -> 0.4
    };
    for (const auto& c : periodicityCases)
        EXPECT_NEAR (withPeriodicity (1.0f, c.mode, c.mixing, c.applies, c.periodicity), c.expected, 1.0e-5f)
            << "mode " << (int) c.mode << (c.mixing ? " MIXING" : " LIVE") << " periodicity " << c.periodicity;

    struct CymbalCase { GateMode mode; bool mixing; float score, smoothedHm, hm; float expected; };
    const CymbalCase cymbalCases[] = {
        { GateMode::snare, false, 1.0f, 2.5f, 1.85f, 1.0f - 0.45f * 0.5f }, // c1 1, c2 0.5
        { GateMode::toms, true, 1.0f, 1.6f, 2.2f, 1.0f - 0.9f * 0.5f },     // c1 0.5, c2 1
        { GateMode::kick, false, 1.0f, 3.0f, 3.0f, 0.85f },
        { GateMode::kick, true, 1.0f, 3.0f, 3.0f, 0.65f },
        { GateMode::toms, false, 0.8f, 3.0f, 0.5f, 0.8f },                  // dark now: c2 = 0
        { GateMode::kick, false, 1.04f, 0.0f, 0.0f, 1.0f },                 // clamped
    };
    for (const auto& c : cymbalCases)
        EXPECT_NEAR (withCymbalFactor (c.score, c.mode, c.mixing, c.smoothedHm, c.hm), c.expected, 1.0e-5f)
            << "mode " << (int) c.mode << (c.mixing ? " MIXING" : " LIVE") << " HM " << c.hm;
}

TEST (InstrumentScore, AcceptanceLevelsWorkedByHand)
{
    struct Case { GateMode mode; bool mixing; float t, retRej; float strong, weak; };
    const Case cases[] = {
        // ramp (0.1, 0.02 -> 0.18) = 0.5: req = 0.3 - 0.5 x 0.04 = 0.28, r = 0.5 x 0.15 - 0.05
        // = 0.025: strong 0.305, weak 0.28 - 0.05 + 0.025 x 0.65 = 0.24625
        { GateMode::kick, false, 0.1f, 50.0f, 0.305f, 0.24625f },
        // req = 0.6 - 0.1 = 0.5, r = 0.1: strong 0.6, weak 0.5 - 0.08 + 0.1 x 0.85 = 0.505
        { GateMode::snare, true, 0.3f, 100.0f, 0.6f, 0.505f },
        // "RET/REJ" beyond 100 counts as 100.
        { GateMode::snare, true, 0.3f, 150.0f, 0.6f, 0.505f },
        // req = 0.32, r = -0.05: strong 0.27, weak 0.27 - 0.0325 = 0.2375
        { GateMode::toms, false, 0.0f, 0.0f, 0.27f, 0.2375f },
        // req = 0.57 - 0.5 x 0.07 = 0.535: strong 0.56, weak 0.455 + 0.025 x 0.85 = 0.47625
        { GateMode::toms, true, 0.1f, 50.0f, 0.56f, 0.47625f },
        // T at the bottom of its ramp: req = 0.54, r = -0.05: strong 0.49, weak 0.46 - 0.0425
        { GateMode::kick, true, 0.02f, 0.0f, 0.49f, 0.4175f },
    };

    for (const auto& c : cases)
    {
        const auto values = valuesFor (c.mode, c.mixing, c.retRej);
        const auto levels = acceptanceLevels (c.mode, c.mixing, c.t, values.acceptanceShift);
        EXPECT_NEAR (levels.strong, c.strong, 1.0e-5f) << "mode " << (int) c.mode << " T " << c.t;
        EXPECT_NEAR (levels.weak, c.weak, 1.0e-5f) << "mode " << (int) c.mode << " T " << c.t;

        // Below weak: nothing; between: weak only; from strong up: both.
        const auto below = acceptScore (c.weak - 0.01f, c.t, false, values);
        const auto between = acceptScore ((c.weak + c.strong) / 2.0f, c.t, false, values);
        const auto above = acceptScore (c.strong + 0.01f, c.t, true, values);
        EXPECT_FALSE (below.weak || below.strong);
        EXPECT_TRUE (between.weak && ! between.strong);
        EXPECT_TRUE (above.weak && above.strong);
        EXPECT_TRUE (above.veto);
        EXPECT_FLOAT_EQ (above.strongLevel, levels.strong);
        EXPECT_FLOAT_EQ (above.judgedScore, c.strong + 0.01f);
    }

    // The plain level gate accepts every sound.
    const auto basic = acceptScore (1.0f, 0.0f, false, valuesFor (GateMode::basic, false));
    EXPECT_TRUE (basic.weak && basic.strong);
}

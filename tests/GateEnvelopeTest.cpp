#include "engine/Curves.h"
#include "engine/DspHelpers.h"
#include "engine/GateEnvelope.h"

#include <gtest/gtest.h>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
constexpr double sampleRate = 48000.0;

GateChunkValues valuesFor (GateMode mode, float tailMs, float thresholdDb = -24.0f, float holdMs = 0.0f,
                           double rate = sampleRate)
{
    ParameterSnapshot p;
    p.mode = mode;
    p.mixing = false;
    p.tailMs = tailMs;
    p.thresholdDecibels = thresholdDb;
    p.holdMs = holdMs;
    return computeGateChunkValues (p, TuningValues().snapshot(), rate);
}

constexpr double everyRate[] = { 44100.0, 48000.0, 96000.0 };

/** Drives an envelope with a level that is loud for a while and then gone. */
struct Drive
{
    GateEnvelope envelope;
    std::vector<float> gains;

    Drive() { envelope.prepare(); }

    void run (int samples, bool trigger, float level, float floorGain, const GateChunkValues& v)
    {
        for (int i = 0; i < samples; ++i)
            gains.push_back (envelope.process (trigger, level, level, floorGain, v));
    }
};
} // namespace

TEST (GateEnvelope, OpensWithA2MsRaisedCosineAttackAtEveryRate)
{
    for (const auto rate : everyRate)
    {
        SCOPED_TRACE (rate);
        const auto v = valuesFor (GateMode::basic, 100.0f, -24.0f, 0.0f, rate);
        const auto length = (int) std::lround (0.002 * rate); // 96 samples at 48 kHz
        ASSERT_EQ (v.attackSamples, length);

        Drive d;
        d.run (400, true, 0.5f, 0.0f, v);

        const auto start = std::pow (10.0f, -0.3f); // a freshly prepared gate rests at half gain
        for (int i = 0; i < length - 1; ++i)
            EXPECT_NEAR (d.gains[(size_t) i], start + (1.0f - start) * raisedCosine ((float) i / (float) length), 1.0e-6f) << i;
        for (int i = length - 1; i < 400; ++i)
            EXPECT_EQ (d.gains[(size_t) i], 1.0f) << i;
    }
}

TEST (GateEnvelope, HoldsThenReleasesWithTheTailsTimeConstantAtEveryRate)
{
    struct Case { GateMode mode; float tail; float holdMs, releaseMs; };
    const Case cases[] = { { GateMode::basic, 100, 52, 67 }, { GateMode::basic, 20, 4, 16 }, { GateMode::snare, 5, 1, 4 },
                           { GateMode::toms, 1000, 520, 722.2f } };

    for (const auto rate : everyRate)
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tail " + std::to_string (c.tail) + " at " + std::to_string (rate));
        const auto perMs = rate * 0.001;
        const auto v = valuesFor (c.mode, c.tail, -24.0f, 0.0f, rate);
        const auto holdSamples = (int) std::lround (c.holdMs * perMs);
        EXPECT_EQ (v.holdSamples, holdSamples);
        EXPECT_NEAR (v.releaseCoefficient, std::exp (-1.0 / (c.releaseMs * perMs)), 1.0e-7);

        const auto floorGain = 0.0f;
        Drive d;
        d.run (2000, true, 0.5f, floorGain, v);      // open (the trigger keeps reloading the hold)
        const auto dropAt = d.gains.size();
        const auto releaseLength = holdSamples + v.releaseBlendSamples + 4 * (int) (c.releaseMs * perMs);
        d.run (releaseLength, false, 0.0f, floorGain, v); // the level is gone

        // Fully open through the hold.
        for (int i = 0; i < holdSamples; ++i)
            ASSERT_EQ (d.gains[dropAt + (size_t) i], 1.0f) << "hold sample " << i;
        EXPECT_LT (d.gains[dropAt + (size_t) (holdSamples + v.releaseBlendSamples)], 1.0f);

        // After the short blend, every release time constant the gain falls by a factor e.
        const auto afterBlend = dropAt + (size_t) (holdSamples + v.releaseBlendSamples + 10);
        const auto oneTimeConstant = (size_t) std::lround (c.releaseMs * perMs);
        EXPECT_NEAR (d.gains[afterBlend + oneTimeConstant] / d.gains[afterBlend], std::exp (-1.0), 2.0e-3);
    }
}

TEST (GateEnvelope, NeverFallsBelowTheReductionFloor)
{
    const auto v = valuesFor (GateMode::basic, 20.0f);
    const auto floorGain = 0.1f; // "Reduction" -20 dB

    Drive d;
    d.run (500, true, 0.5f, floorGain, v);
    d.run (48000, false, 0.0f, floorGain, v);
    EXPECT_GE (*std::min_element (d.gains.begin(), d.gains.end()), floorGain);
    EXPECT_NEAR (d.gains.back(), floorGain, 1.0e-5f);
}

TEST (GateEnvelope, ATriggerDuringTheReleaseRestartsTheAttackFromTheCurrentGain)
{
    const auto v = valuesFor (GateMode::basic, 20.0f);
    Drive d;
    d.run (500, true, 0.5f, 0.0f, v);
    d.run (1200, false, 0.0f, 0.0f, v);
    const auto gainBeforeHit = d.gains.back();
    ASSERT_GT (gainBeforeHit, 0.001f);
    ASSERT_LT (gainBeforeHit, 0.5f);

    d.run (96, true, 0.5f, 0.0f, v);
    const auto attackStart = d.gains.size() - 96;
    EXPECT_NEAR (d.gains[attackStart], gainBeforeHit, 1.0e-6f); // continues, no jump to the floor or to 1
    EXPECT_NEAR (d.gains[attackStart + 48], gainBeforeHit + (1.0f - gainBeforeHit) * raisedCosine (0.5f), 1.0e-5f);
    EXPECT_EQ (d.gains.back(), 1.0f);
}

TEST (GateEnvelope, RetriggerGuardKeepsOneHitFromClosingAndReopening)
{
    // A loud hit (above twice the threshold) guards 4 + 4 ms in "Basic", a quiet one 4 ms.
    struct Case { float level; int guardSamples; };
    const auto v = valuesFor (GateMode::basic, 5.0f);
    const Case cases[] = { { 0.5f, 384 }, { 0.1f, 192 } };

    for (const auto& c : cases)
    {
        Drive d;
        d.run (1, true, c.level, 0.0f, v);
        EXPECT_EQ (d.envelope.getRecord().retriggerGuard, c.guardSamples - 1) << c.level;

        // Even with the level gone, the gate stays open while the guard runs.
        d.run (c.guardSamples - 1, false, 0.0f, 0.0f, v);
        EXPECT_FALSE (d.envelope.getRecord().closed) << c.level;
        d.run (v.holdSamples + 2, false, 0.0f, 0.0f, v);
        EXPECT_TRUE (d.envelope.getRecord().closed) << c.level;
    }
}

TEST (GateEnvelope, SustainKeepsALongTailOpenWhileTheDrumRingsDown)
{
    const auto v = valuesFor (GateMode::snare, 500.0f, -24.0f);
    ASSERT_FLOAT_EQ (v.sustainAmount, 1.0f);
    ASSERT_FLOAT_EQ (v.sustainFactor, 0.11f);
    ASSERT_EQ (v.sustainSamples, 96);
    const auto closeGain = v.closeGain;

    // The hit triggers at a level of 0.2. After the hold, a level below the close
    // level but above 11 % of the trigger level (0.022) keeps the gate open while it
    // keeps falling (the drum ringing down); a level that stops falling lets it close.
    auto runFrom = [&] (bool ringingDown)
    {
        Drive d;
        d.run (500, true, 0.2f, 0.0f, v);
        auto level = closeGain * 0.9f;
        d.run (v.holdSamples, false, level, 0.0f, v);
        for (int i = 0; i < 1000; ++i)
        {
            level -= ringingDown ? 2.0e-5f : 0.0f;
            d.run (1, false, level, 0.0f, v);
        }
        return d;
    };

    const auto ringing = runFrom (true);
    EXPECT_EQ (ringing.gains.back(), 1.0f);
    EXPECT_FALSE (ringing.envelope.getRecord().closed);

    const auto steady = runFrom (false);
    EXPECT_LT (steady.gains.back(), 0.95f);
    EXPECT_TRUE (steady.envelope.getRecord().closed);
    EXPECT_EQ (steady.gains[steady.gains.size() - 1000 + 94], 1.0f); // 96 steady samples are tolerated
}

TEST (GateChunkValues, DerivedTimesAndLevels)
{
    const auto kick = valuesFor (GateMode::kick, 100.0f, -20.0f);
    EXPECT_NEAR (kick.closeGain, std::pow (10.0f, -23.0f / 20.0f), 1.0e-7f);
    EXPECT_NEAR (kick.confirmationLevel, std::pow (10.0f, -29.0f / 20.0f), 1.0e-7f);
    EXPECT_NEAR (kick.onsetFloor, std::pow (10.0f, -50.0f / 20.0f), 1.0e-9f);
    EXPECT_EQ (kick.releaseBlendSamples, 29); // 0.6 ms

    const auto snare = valuesFor (GateMode::snare, 20.0f, -20.0f);
    EXPECT_NEAR (snare.closeGain, std::pow (10.0f, -22.0f / 20.0f), 1.0e-7f);
    EXPECT_EQ (snare.releaseBlendSamples, 22); // 0.9 ms capped at 0.45 ms for a short tail

    ParameterSnapshot mixing;
    mixing.mixing = true;
    mixing.mode = GateMode::toms;
    auto tuning = TuningValues();
    tuning.set (evtConf, 2.0f);
    const auto toms = computeGateChunkValues (mixing, tuning.snapshot(), sampleRate);
    EXPECT_EQ (toms.onsetSamples, 96);
    EXPECT_EQ (toms.releaseBlendSamples, 37); // 1.2 ms x 0.65
    EXPECT_EQ (toms.sustainSamples, 144);

    // The onset slope is a rise per unit of time: the same sound is an onset at any rate.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        EXPECT_NEAR (computeGateChunkValues (mixing, tuning.snapshot(), rate).slopeThreshold * rate, 0.02 * 48000.0, 1.0e-3)
            << rate;
}

TEST (GateEnvelope, InTheDrumModesTheReleaseFollowsTheDrumsOwnBandOnceItHasRungOut)
{
    // The drum's band held under the close level (-26 dB at a -24 dB threshold) as the
    // gate releases: 20 ms on, while the tail's own release has fallen less than 4 dB,
    // the gain has gone followSlope dB under open for each dB the band is under that
    // level, or to the floor. "Basic" has no band and releases with the tail alone.
    struct Case { GateMode mode; float tail, bandUnderCloseDb, floorDb, expectedDb; };
    const Case cases[] = {
        { GateMode::toms, 100.0f, 10.0f, -120.0f, -20.0f },  // a short tail follows closely: 2 dB per dB
        { GateMode::kick, 300.0f, 10.0f, -120.0f, -10.0f },  // 1 dB per dB at 300 ms
        { GateMode::snare, 1000.0f, 20.0f, -120.0f, -10.0f }, // half a dB per dB from 600 ms on
        { GateMode::toms, 100.0f, 30.0f, -40.0f, -40.0f },   // the floor still holds
    };
    const auto toDb = [] (float gain) { return 20.0f * std::log10 (std::max (gain, 1.0e-30f)); };

    for (const auto rate : everyRate)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("mode " + std::to_string ((int) c.mode) + ", tail " + std::to_string (c.tail) + " at " + std::to_string (rate));
            const auto v = valuesFor (c.mode, c.tail, -24.0f, 0.0f, rate);
            const auto band = decibelsToGain (-26.0f - c.bandUnderCloseDb);
            Drive d;
            d.run (500, true, 0.5f, decibelsToGain (c.floorDb), v);
            for (int i = 0; i < v.holdSamples + (int) (0.02 * rate); ++i)
                d.gains.push_back (d.envelope.process (false, 0.0f, 0.0f, decibelsToGain (c.floorDb), v, band * band));
            // At the band's level, or a little under it: from there the tail releases on.
            EXPECT_LE (toDb (d.gains.back()), c.expectedDb + 0.05f);
            EXPECT_GE (toDb (d.gains.back()), c.expectedDb - 3.0f);
        }

        // A band still above the close level, or "Basic": the tail's release alone.
        for (const auto& [mode, band] : { std::pair { GateMode::toms, 0.1f }, std::pair { GateMode::basic, 0.0f } })
        {
            const auto v = valuesFor (mode, 100.0f, -24.0f, 0.0f, rate);
            Drive d;
            d.run (500, true, 0.5f, 0.0f, v);
            for (int i = 0; i < v.holdSamples + (int) (0.02 * rate); ++i)
                d.gains.push_back (d.envelope.process (false, 0.0f, 0.0f, 0.0f, v, band * band));
            EXPECT_GT (toDb (d.gains.back()), -4.0f) << (int) mode;
        }
    }
}

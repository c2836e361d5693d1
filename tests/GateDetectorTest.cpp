#include "engine/GateDetector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
GateChunkValues mixingValues (GateMode mode, float evtConfMs = 0.0f)
{
    ParameterSnapshot p;
    p.mode = mode;
    p.mixing = true;
    p.thresholdDecibels = -24.0f;
    TuningValues tuning;
    tuning.set (evtConf, evtConfMs);
    return computeGateChunkValues (p, tuning.snapshot(), 48000.0, 576);
}

/** A detector that has heard a loud sound which stopped 50 ms ago: the slow level is
    still above the threshold, the fast one has fallen well below it. */
struct Warmed
{
    GateDetector detector;
    DetectorLevels levels;

    explicit Warmed (const GateChunkValues& v)
    {
        detector.prepare (48000.0);
        const float loud = 1.0f, quiet = 0.0f;
        const float* loudPtr[1] = { &loud };
        const float* quietPtr[1] = { &quiet };
        for (int i = 0; i < 2000; ++i)
            detector.measure (loudPtr, 1, 0, 0.0f, 0.0f, v);
        for (int i = 0; i < 2400; ++i)
            levels = detector.measure (quietPtr, 1, 0, 0.0f, 0.0f, v);
    }
};
} // namespace

TEST (GateDetector, LookAheadScanSchedulesTheTriggerAheadOfTheOnset)
{
    // The detector hears an onset `ahead` samples after the current one; the scan
    // schedules the trigger lead samples (5/12 of the latency, 240) before it.
    struct Case { int ahead; float evtConfMs; int countdown; };
    const Case cases[] = { { 100, 0.0f, 0 }, { 400, 0.0f, 160 }, { 400, 2.0f, 160 }, { 575, 0.0f, 335 } };

    for (const auto& c : cases)
    {
        const auto v = mixingValues (GateMode::basic, c.evtConfMs);
        Warmed w (v);
        ASSERT_GT (w.levels.slow, v.thresholdGain);
        ASSERT_LT (w.levels.fast, v.lowerGain);

        std::vector<float> chunk (1024, 0.0f);
        std::fill (chunk.begin() + c.ahead, chunk.end(), 1.0f);
        const float* detector[1] = { chunk.data() };

        const auto fired = w.detector.decideTrigger (w.levels, {}, detector, 1, 0, 1024, 576, v);
        EXPECT_EQ (fired, c.countdown == 0) << "onset " << c.ahead << " ahead";
        EXPECT_EQ (w.detector.getCountdown(), c.countdown) << "onset " << c.ahead << " ahead";
        EXPECT_FALSE (w.detector.isPending());

        // The countdown then runs down and fires exactly once, on its last sample.
        // (Quiet levels from here on, so that no new scan starts.)
        w.detector.advanceLookAhead (w.levels.slow, v);
        int firedAt = fired ? 0 : -1;
        const DetectorLevels quiet;
        for (int i = 1; i <= c.countdown + 5; ++i)
        {
            if (w.detector.decideTrigger (quiet, {}, detector, 1, 1000, 1024, 576, v))
                firedAt = firedAt < 0 ? i : -2;
            w.detector.advanceLookAhead (w.levels.slow, v);
        }
        EXPECT_EQ (firedAt, c.countdown);
    }
}

TEST (GateDetector, AnUnconfirmedLookAheadIsArmedAndCancelledWhenTheLevelSags)
{
    const auto v = mixingValues (GateMode::basic);

    for (const bool sags : { false, true })
    {
        Warmed w (v);
        std::vector<float> chunk (64, 0.0f); // the chunk ends before anything shows
        const float* detector[1] = { chunk.data() };

        EXPECT_FALSE (w.detector.decideTrigger (w.levels, {}, detector, 1, 0, 64, 576, v));
        EXPECT_TRUE (w.detector.isPending());
        EXPECT_EQ (w.detector.getCountdown(), 576 - 63);

        const auto level = sags ? v.confirmationLevel * 0.5f : v.confirmationLevel * 2.0f;
        w.detector.advanceLookAhead (level, v);
        EXPECT_EQ (w.detector.isPending(), ! sags);
        EXPECT_EQ (w.detector.getCountdown(), sags ? -1 : 576 - 64);
    }
}

TEST (GateDetector, DrumModesNeedRecognitionToTrigger)
{
    struct Case { bool mixing; TriggerAcceptance acceptance; bool scansOrFires; };
    const Case cases[] = {
        { false, { false, false, false, false }, false },
        { false, { true, true, false, false }, true },
        { false, { true, true, true, false }, false },  // vetoed
        { true, { false, false, false, false }, false },
        { true, { true, false, false, false }, true },  // weak acceptance starts a scan
        { true, { true, false, true, false }, false },
    };

    for (const auto& c : cases)
    {
        auto v = mixingValues (GateMode::kick);
        v.mixing = c.mixing;
        GateDetector detector;
        detector.prepare (48000.0);

        const float loud = 1.0f;
        const float* loudPtr[1] = { &loud };
        DetectorLevels levels;
        for (int i = 0; i < 200; ++i)
            levels = detector.measure (loudPtr, 1, 0, 1.0f, 1.0f, v);

        const auto fired = detector.decideTrigger (levels, c.acceptance, loudPtr, 1, 0, 1, 576, v);
        const auto acted = fired || detector.getCountdown() >= 0;
        EXPECT_EQ (acted, c.scansOrFires) << "mixing " << c.mixing << " weak " << c.acceptance.weak
                                          << " strong " << c.acceptance.strong << " veto " << c.acceptance.veto;
    }
}

TEST (GateDetector, OnsetAndTransientness)
{
    ParameterSnapshot p;
    p.thresholdDecibels = -24.0f;
    const auto v = computeGateChunkValues (p, TuningValues().snapshot(), 48000.0, 0);
    GateDetector detector;
    detector.prepare (48000.0);

    const float zero = 0.0f;
    const float* silence[1] = { &zero };
    auto levels = detector.measure (silence, 1, 0, 0.0f, 0.0f, v);
    EXPECT_FALSE (levels.onset);
    EXPECT_FALSE (levels.candidate);

    // A steep rise of the input is an onset (and so a candidate) even below the threshold.
    const float step = 0.05f;
    const float* stepPtr[1] = { &step };
    levels = detector.measure (stepPtr, 1, 0, 0.05f, 0.0f, v);
    EXPECT_TRUE (levels.onset);
    EXPECT_TRUE (levels.candidate);
    EXPECT_GT (levels.transientness, 0.0f);
    EXPECT_LE (levels.transientness, 1.0f);

    // Held steady it is no longer an onset, and the followers converge.
    for (int i = 0; i < 48000; ++i)
        levels = detector.measure (stepPtr, 1, 0, 0.05f, 0.0f, v);
    EXPECT_FALSE (levels.onset);
    EXPECT_FALSE (levels.candidate);
    EXPECT_NEAR (levels.transientness, 0.0f, 1.0e-4f);
}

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
    return computeGateChunkValues (p, tuning.snapshot(), 48000.0);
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

TEST (GateDetector, ArmedLookAheadFiresWhenTheFastLevelConfirms)
{
    // The slow level is still up from a sound that stopped, the fast one has fallen:
    // that arms the trigger without firing. A new sound then fires it on the first
    // sample where the fast level is above the threshold after "EVT CONF" above the
    // level 2 dB under it.
    for (const float evtConfMs : { 0.0f, 2.0f })
    {
        SCOPED_TRACE ("EVT CONF " + std::to_string (evtConfMs));
        const auto v = mixingValues (GateMode::basic, evtConfMs);
        Warmed w (v);
        ASSERT_GT (w.levels.slow, v.thresholdGain);
        ASSERT_LT (w.levels.fast, v.lowerGain);

        EXPECT_FALSE (w.detector.decideTrigger (w.levels, {}, 576, v));
        EXPECT_TRUE (w.detector.isArmed());

        const float loud = 1.0f;
        const float* loudPtr[1] = { &loud };
        int firedAt = -1, firstAboveLower = -1, expected = -1;
        for (int i = 0; i < 400 && firedAt < 0; ++i)
        {
            const auto levels = w.detector.measure (loudPtr, 1, 0, 1.0f, 1.0f, v);
            if (firstAboveLower < 0 && levels.fast > v.lowerGain)
                firstAboveLower = i;
            if (expected < 0 && firstAboveLower >= 0 && levels.fast > v.thresholdGain && i - firstAboveLower >= v.onsetSamples)
                expected = i;
            if (w.detector.decideTrigger (levels, {}, 576, v))
                firedAt = i;
        }
        EXPECT_EQ (firedAt, expected);
        EXPECT_EQ (firedAt - firstAboveLower >= v.onsetSamples, true);
        EXPECT_FALSE (w.detector.isArmed());
    }
}

TEST (GateDetector, AnUnconfirmedArmingLapsesWhenTheLevelSagsOrTheLatencyHasPassed)
{
    const auto v = mixingValues (GateMode::basic);
    for (const bool sags : { false, true })
    {
        SCOPED_TRACE (sags ? "sags" : "holds");
        Warmed w (v);
        ASSERT_FALSE (w.detector.decideTrigger (w.levels, {}, 576, v));
        ASSERT_TRUE (w.detector.isArmed());

        // Levels that no longer start an arming, the fast one never confirming.
        DetectorLevels later;
        later.slow = sags ? v.confirmationLevel * 0.5f : v.confirmationLevel * 2.0f;
        later.fast = 0.0f;
        int lapsedAfter = -1;
        for (int i = 1; i <= 600 && lapsedAfter < 0; ++i)
        {
            EXPECT_FALSE (w.detector.decideTrigger (later, {}, 576, v));
            if (! w.detector.isArmed())
                lapsedAfter = i;
        }
        EXPECT_EQ (lapsedAfter, sags ? 1 : 576);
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
        { true, { true, false, false, false }, true },  // weak acceptance arms (and here fires)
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

        const auto fired = detector.decideTrigger (levels, c.acceptance, 576, v);
        const auto acted = fired || detector.isArmed();
        EXPECT_EQ (acted, c.scansOrFires) << "mixing " << c.mixing << " weak " << c.acceptance.weak
                                          << " strong " << c.acceptance.strong << " veto " << c.acceptance.veto;
    }
}

TEST (GateDetector, OnsetAndTransientness)
{
    ParameterSnapshot p;
    p.thresholdDecibels = -24.0f;
    const auto v = computeGateChunkValues (p, TuningValues().snapshot(), 48000.0);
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

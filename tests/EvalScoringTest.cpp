// The bleed evaluation's scores on gain traces whose answers are known, and its
// scenarios' ground truth.

#include "tools/eval/Scenario.h"
#include "tools/eval/Scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zolv::eval;

namespace
{
constexpr double rate = 48000.0;
int ms (double t) { return (int) std::lround (t * 0.001 * rate); }

/** A track of steady noise-like input and a gain trace drawn piece by piece; the output
    is the input times the gain, as a gate makes it. */
struct Trace
{
    explicit Trace (double seconds)
        : input ((size_t) ms (seconds * 1000.0)), gain (input.size(), 0.0f)
    {
        juce::Random random (7);
        for (auto& x : input)
            x = random.nextFloat() - 0.5f;
    }

    void setGain (int from, int to, float g) { std::fill (gain.begin() + from, gain.begin() + to, g); }

    RunScores score (const GroundTruth& truth)
    {
        output.resize (input.size());
        for (size_t i = 0; i < input.size(); ++i)
            output[i] = input[i] * gain[i];
        ScoringRules rules;
        rules.sampleRate = rate;
        return scoreRun (truth, input.data(), output.data(), gain.data(), (int) input.size(), rules);
    }

    std::vector<float> input, gain, output;
};
} // namespace

TEST (EvalScoring, CountsPassedHitsAttackLossBleedOpeningsAndRestAttenuation)
{
    Trace trace (4.0);
    GroundTruth truth;
    truth.targetOnsets = { ms (500), ms (1000), ms (1500), ms (2000) };
    truth.bleedEvents = { ms (1100), ms (2400), ms (2700), ms (3000), ms (3300), ms (1900) };
    truth.bleedSources = { "Snare", "Snare", "HatClosed", "Snare", "Ride", "Snare" };
    // The hit at 1500 still rings until 1870: the bleed at 1900 comes too soon after it.
    truth.targetSounding = { { ms (500), ms (700) }, { ms (1000), ms (1200) }, { ms (1500), ms (1870) }, { ms (2000), ms (2200) } };
    truth.restPassages = { { ms (3500), ms (3900) } };

    trace.setGain (ms (500), ms (600), 1.0f);           // passed, nothing lost
    trace.setGain (ms (995), ms (1100), 0.85f);         // never within 1 dB of open: not passed
    trace.setGain (ms (1500), ms (1600), 0.5f);         // passed late, its first 5 ms at -6 dB
    trace.setGain (ms (1508), ms (1600), 1.0f);
    trace.setGain (ms (1990), ms (2100), 1.0f);         // passed, opened early (look-ahead)
    // Bleed: 1100 lies under the tail of the hit at 1000 and is not judged; the gate stays
    // shut at 2400, opens to -14 dB at 2700, stays below -20 dB at 3000 and is open
    // already before 3300.
    trace.setGain (ms (2695), ms (2730), 0.2f);
    trace.setGain (ms (3000), ms (3030), 0.05f);
    trace.setGain (ms (3250), ms (3350), 1.0f);
    trace.setGain (ms (3500), ms (3900), 0.01f);        // the rest passage at -40 dB

    const auto scores = trace.score (truth);
    EXPECT_EQ (scores.targets, 4);
    EXPECT_EQ (scores.passed, 3);
    // The hit at 1000 is lost, so its attack is not judged.
    ASSERT_EQ (scores.attackLossDb.size(), 3u);
    EXPECT_NEAR (scores.attackLossDb[0], 0.0, 1.0e-6);
    EXPECT_NEAR (scores.attackLossDb[1], 20.0 * std::log10 (0.5), 1.0e-3);

    EXPECT_EQ (scores.bleedEvents, 6);
    EXPECT_EQ (scores.bleedJudged, 4);
    EXPECT_EQ (scores.bleedOpened, 2);
    EXPECT_EQ (scores.bleedHeldOpen, 1);
    ASSERT_EQ (scores.bleedBySource.size(), 3u);
    EXPECT_EQ (scores.bleedBySource.at ("Snare").judged, 2);
    EXPECT_EQ (scores.bleedBySource.at ("Snare").opened, 0);
    EXPECT_EQ (scores.bleedBySource.at ("HatClosed").opened, 1);
    EXPECT_EQ (scores.bleedBySource.at ("Ride").heldOpen, 1);

    EXPECT_NEAR (scores.restAttenuationDb(), -40.0, 1.0e-3);
    const auto open = ms (100) + ms (105) + ms (100) + ms (110) + ms (100);
    EXPECT_EQ (scores.openSamples, open);
}

TEST (EvalScoring, MeasuresBetweenHitsApartFromRestAndQuietHitsApartFromThePassRate)
{
    Trace trace (3.0);
    GroundTruth truth;
    truth.targetOnsets = { ms (200), ms (800), ms (2600) };
    truth.quietTargetOnsets = { ms (1400) };
    // The hit at 200 rings to 400, the others less than the 50 ms every gap keeps clear of.
    truth.targetSounding = { { ms (200), ms (400) }, { ms (800), ms (830) }, { ms (1400), ms (1420) }, { ms (2600), ms (2620) } };
    truth.restPassages = { { ms (1700), ms (2400) } };

    ScoringRules rules;
    rules.sampleRate = rate;
    const auto passages = betweenHitPassages (truth, (int) trace.input.size(), rules);
    // From the end of each hit's ring (or 50 ms) to 20 ms before the next onset, the rest cut out.
    const std::vector<juce::Range<int>> expected { { ms (400), ms (780) }, { ms (850), ms (1380) }, { ms (1450), ms (1700) },
                                                   { ms (2400), ms (2580) } };
    EXPECT_EQ (passages, expected);

    // Open on the hits, -30 dB between them, -60 dB in the rest: each measure sees its own.
    trace.setGain (0, ms (3000), 1.0f);
    for (const auto passage : expected)
        trace.setGain (passage.getStart(), passage.getEnd(), 0.031623f);
    trace.setGain (ms (1700), ms (2400), 0.001f);
    trace.setGain (ms (1390), ms (1450), 0.0f); // the quiet hit left shut

    const auto scores = trace.score (truth);
    EXPECT_NEAR (scores.betweenAttenuationDb(), -30.0, 1.0e-3);
    EXPECT_NEAR (scores.restAttenuationDb(), -60.0, 1.0e-3);
    EXPECT_EQ (scores.targets, 3);
    EXPECT_EQ (scores.passed, 3);
    EXPECT_EQ (scores.quietTargets, 1);
    EXPECT_EQ (scores.quietPassed, 0);

    // A track whose target plays once has nothing between hits: no figure, not 0 dB counted.
    GroundTruth oneHit;
    oneHit.targetOnsets = { ms (100) };
    oneHit.targetSounding = { { ms (100), ms (200) } };
    Trace shortTrace (1.0);
    shortTrace.setGain (0, ms (1000), 1.0f);
    Aggregate sum;
    sum.add (scores);
    sum.add (shortTrace.score (oneHit));
    EXPECT_EQ (sum.betweenRuns, 1);
    EXPECT_NEAR (sum.betweenMeanDb(), -30.0, 1.0e-3);
    EXPECT_EQ (sum.quietTargets, 1);
    EXPECT_DOUBLE_EQ (sum.passedPercent(), 100.0);
}

TEST (EvalScoring, ReadsAGateGainBackFromItsOutput)
{
    // An output at 1, then -20 dB, then the input falling silent: the gain is read back
    // away from the steps and held through the silence.
    Trace trace (0.3);
    trace.setGain (0, ms (100), 1.0f);
    trace.setGain (ms (100), ms (300), 0.1f);
    std::fill (trace.input.begin() + ms (200), trace.input.end(), 0.0f);
    trace.score ({});

    const auto gain = gainFromOutput (trace.input.data(), trace.output.data(), (int) trace.input.size(), rate);
    ASSERT_EQ (gain.size(), trace.input.size());
    for (const auto& [at, expected] : { std::pair { 50, 1.0f }, { 99, 1.0f }, { 150, 0.1f }, { 250, 0.1f } })
        EXPECT_NEAR (gain[(size_t) ms (at)], expected, expected * 0.02f) << at << " ms";
    EXPECT_GT (gain[(size_t) ms (100)], 0.1f); // the step is smeared over the window, not shifted
    EXPECT_LT (gain[(size_t) ms (100)], 1.0f);
}

TEST (EvalScoring, AggregatesRunsKeepingTheWorstOfEach)
{
    RunScores a, b;
    a.targets = 10, a.passed = 10, a.attackLossDb = { -0.5, -1.5 };
    a.bleedJudged = 20, a.bleedOpened = 2, a.restInputEnergy = 1.0, a.restOutputEnergy = 1.0e-4; // -40 dB
    b.targets = 10, b.passed = 9, b.attackLossDb = { -4.0 };
    b.bleedJudged = 20, b.bleedOpened = 6, b.restInputEnergy = 1.0, b.restOutputEnergy = 1.0e-2; // -20 dB
    RunScores noRest;
    noRest.targets = 0;

    Aggregate sum;
    for (const auto* run : { &a, &b, &noRest })
        sum.add (*run);
    EXPECT_EQ (sum.runs, 3);
    EXPECT_DOUBLE_EQ (sum.passedPercent(), 95.0);
    EXPECT_DOUBLE_EQ (sum.attackMeanDb(), -2.0);
    EXPECT_DOUBLE_EQ (sum.attackWorstDb, -4.0);
    EXPECT_DOUBLE_EQ (sum.bleedOpenedPercent(), 20.0);
    EXPECT_NEAR (sum.restMeanDb(), -30.0, 1.0e-9);  // a run without rest passages does not count
    EXPECT_NEAR (sum.restWorstDb, -20.0, 1.0e-9);   // the least attenuated run

    // Summed over kits: the same as adding every run to one aggregate.
    Aggregate first, second;
    first.add (a);
    second.add (b);
    second.add (noRest);
    first.add (second);
    EXPECT_EQ (first.runs, sum.runs);
    EXPECT_DOUBLE_EQ (first.passedPercent(), sum.passedPercent());
    EXPECT_DOUBLE_EQ (first.attackMeanDb(), sum.attackMeanDb());
    EXPECT_DOUBLE_EQ (first.attackWorstDb, sum.attackWorstDb);
    EXPECT_DOUBLE_EQ (first.bleedOpenedPercent(), sum.bleedOpenedPercent());
    EXPECT_NEAR (first.restMeanDb(), sum.restMeanDb(), 1.0e-9);
    EXPECT_NEAR (first.restWorstDb, sum.restWorstDb, 1.0e-9);
}

TEST (EvalScenario, GroundTruthIsConsistentAndTheTrackRepeats)
{
    if (! zolv::tools::defaultKitFolder().isDirectory())
        GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";

    for (const auto drum : { Drum::kick, Drum::snare, Drum::toms })
    {
        SCOPED_TRACE (modeNameOf (drum).toStdString());
        zolv::tools::DrumKit kit (zolv::tools::defaultKitFolder(), rate);
        const ScenarioSpec spec { drum, 140.0, 2, 8, rate };
        Scenario first, second;
        ASSERT_TRUE (buildScenario (kit, spec, first).wasOk());
        ASSERT_TRUE (buildScenario (kit, spec, second).wasOk());

        const auto& audio = first.audio;
        const auto length = audio.getNumSamples();
        ASSERT_EQ (length, second.audio.getNumSamples());
        EXPECT_EQ (std::memcmp (audio.getReadPointer (0), second.audio.getReadPointer (0), sizeof (float) * (size_t) length), 0);

        const auto& truth = first.truth;
        ASSERT_GE (truth.targetOnsets.size(), 10u);
        ASSERT_GE (truth.bleedEvents.size(), 10u);
        ASSERT_EQ (truth.restPassages.size(), 2u); // bars 3 and 7 of 8
        for (const auto bleed : truth.bleedEvents)
            for (const auto target : truth.targetOnsets)
                EXPECT_GT (std::abs (bleed - target), ms (50));
        for (const auto passage : truth.restPassages)
        {
            for (const auto target : truth.targetOnsets)
                EXPECT_FALSE (passage.contains (target));
            // The bleed is there, and well below the mic's own drum.
            const auto restPeak = audio.getMagnitude (0, passage.getStart(), passage.getLength());
            EXPECT_GT (restPeak, juce::Decibels::decibelsToGain (-50.0f));
            EXPECT_LT (restPeak, audio.getMagnitude (0, 0, length) * juce::Decibels::decibelsToGain (-5.0f));
        }
        EXPECT_GT (truth.targetSoundingSamples, 0);
        EXPECT_LT (truth.targetSoundingSamples, length);
        ASSERT_EQ (truth.targetSounding.size(), truth.targetOnsets.size());
        for (size_t h = 0; h < truth.targetOnsets.size(); ++h)
            EXPECT_EQ (truth.targetSounding[h].getStart(), truth.targetOnsets[h]);
        EXPECT_EQ (truth.bleedSources.size(), truth.bleedEvents.size());
    }
}

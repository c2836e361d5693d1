// LEARN on a real snare track, judged as the evaluation judges it: the learned profile
// may only make the gate better.

#include "tools/eval/GateRuns.h"
#include "tools/eval/Scenario.h"
#include "tools/eval/Scoring.h"

#include <gtest/gtest.h>

using namespace zolv::eval;

namespace
{
RunScores runAndScore (const Scenario& scenario, const Configuration& configuration)
{
    GateRun run;
    const auto result = runZolv (scenario, configuration, run);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    ScoringRules rules;
    rules.sampleRate = scenario.spec.sampleRate;
    return scoreRun (scenario.truth, scenario.audio.getReadPointer (0), run.output.getReadPointer (0), run.gain.data(),
                     scenario.audio.getNumSamples(), rules);
}
} // namespace

// The groove has a soft snare whose crack matches the learned profile and whose body
// alone does not; in MIXING the level confirms it only after the crack. Judged sample by
// sample the body vetoed it; it must pass as it does without LEARN.
TEST (EvalLearn, ALearnedSnareProfileInMixingKeepsEveryHitAndLetsNoMoreBleedThrough)
{
    if (! zolv::tools::defaultKitFolder().isDirectory())
        GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";

    zolv::tools::DrumKit kit (zolv::tools::defaultKitFolder(), 48000.0);
    Scenario scenario;
    ASSERT_TRUE (buildScenario (kit, { Drum::snare, 120.0, 2, 12, 48000.0 }, scenario).wasOk());

    const auto plain = runAndScore (scenario, { "Starting Point MIXING", Configuration::Gate::zolv, true, false, {}, 0.0f });
    const auto learned = runAndScore (scenario, { "+LEARN MIXING", Configuration::Gate::zolv, true, true, {}, 0.0f });

    EXPECT_EQ (plain.passed, plain.targets);
    EXPECT_EQ (learned.passed, learned.targets);
    for (const auto loss : learned.attackLossDb)
        EXPECT_GT (loss, -1.0);
    EXPECT_LE (learned.bleedOpened, plain.bleedOpened);
    EXPECT_LE (learned.restAttenuationDb(), plain.restAttenuationDb() + 0.1);
}

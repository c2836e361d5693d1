// The drum modes on real close-mic grooves (GMRockKit), judged as the evaluation judges
// them: the hold runs from the hit, and LIVE keeps the attack.

#include "tools/eval/GateRuns.h"
#include "tools/eval/KitCatalogue.h"
#include "tools/eval/Scenario.h"
#include "tools/eval/Scoring.h"

#include <gtest/gtest.h>

using namespace zolv::eval;

namespace
{
/** The drum's Starting Point preset on one groove, scored as the evaluation scores it. */
RunScores startingPointOn (zolv::tools::DrumKit& kit, const ScenarioSpec& spec, bool mixing)
{
    Scenario scenario;
    const auto built = buildScenario (kit, spec, scenario);
    EXPECT_TRUE (built.wasOk()) << built.getErrorMessage();
    GateRun run;
    const auto result = runZolv (scenario, { "Starting Point", Configuration::Gate::zolv, mixing, false, {}, 0.0f }, run);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return scoreRun (scenario.truth, scenario.audio.getReadPointer (0), run.output.getReadPointer (0), run.gain.data(),
                     scenario.audio.getNumSamples(), ScoringRules {});
}

/** The Starting Point preset of the drum over the evaluation's nine GMRockKit grooves
    (90, 120 and 160 BPM, three seeds, twelve bars), summed. */
Aggregate startingPoint (Drum drum, bool mixing)
{
    zolv::tools::DrumKit kit (zolv::tools::defaultKitFolder(), 48000.0);
    Aggregate sum;
    for (const auto tempo : { 90.0, 120.0, 160.0 })
        for (int seed = 1; seed <= 3; ++seed)
            sum.add (startingPointOn (kit, { drum, tempo, seed, 12, 48000.0 }, mixing));
    return sum;
}

/** The snare's Starting Point in MIXING over three BJA_Pacific grooves at 120 BPM with
    room and dynamics (soft strokes down to 20 dB under the loudest), summed. */
Aggregate bjaSnareMixing()
{
    Aggregate sum;
    const auto* entry = findKit ("BJA_Pacific");
    std::unique_ptr<zolv::tools::DrumKit> kit;
    if (entry == nullptr || ! openKit (*entry, 48000.0, kit).wasOk())
        return sum;
    for (int seed = 1; seed <= 3; ++seed)
    {
        ScenarioSpec spec { Drum::snare, 120.0, seed, 12, 48000.0 };
        spec.room = spec.dynamics = true;
        spec.kitName = entry->name;
        sum.add (startingPointOn (*kit, spec, true));
    }
    return sum;
}

bool haveKit()
{
    return zolv::tools::defaultKitFolder().isDirectory();
}
} // namespace

// Without look-ahead the gate used to open once the score had heard the kick's body, a
// few milliseconds in, and the beater's click was gone (-11 dB over the first 5 ms, now
// -4 dB: the softest kicks still wait for the score). A
// stroke as loud as the kick's recent hits now opens at once, and opens in half a
// millisecond; bleed, 14 dB and more under the kick, still waits for the score.
TEST (EvalDrumModes, KickInLiveKeepsItsAttackWithoutOpeningForMoreBleed)
{
    if (! haveKit())
        GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";

    const auto live = startingPoint (Drum::kick, false);
    EXPECT_EQ (live.passed, live.targets);
    EXPECT_GT (live.attackMeanDb(), -6.0);
    EXPECT_LE (live.bleedOpenedPercent(), 6.0);
}

// A snare's hold used to start over whenever the detector sat above the close level, so
// the snare's ring, then hats and toms right after the hit, held the gate open into the
// next bleed (4 % of the bleed events opened it, most of them held open). The hold now
// runs from the hit: once the snare has decayed only what is left of it runs.
TEST (EvalDrumModes, SnareGateHoldsFromTheHitNotFromTheLastBleed)
{
    if (! haveKit())
        GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";

    const auto mixing = startingPoint (Drum::snare, true);
    EXPECT_EQ (mixing.passed, mixing.targets);
    EXPECT_GE (mixing.attackWorstDb, -1.0);
    EXPECT_LE (mixing.bleedOpenedPercent(), 2.0);
    EXPECT_LE (mixing.bleedHeldOpen, 3);
}

// The detector reads a snare about 12 dB under its peak at the input, so strokes a few
// dB under the loudest read under the threshold and were lost: 86 of 130 passed here, and
// 3.4 % of the bleed opened the gate. In MIXING each onset is now judged by its first
// 10 ms against the snare's own loud hits. While the score still decided in the 10 ms
// after each verdict, 103 passed (2.6 % bleed); with what the verdict turns away kept
// shut meanwhile, the bar can ask for more: 110 pass, and 4 of the 117 bleed events
// open it (over all nine of the evaluation's grooves on this kit the bleed share halves).
TEST (EvalDrumModes, SnareInMixingKeepsTheStrokesAFewDecibelsUnderItsLoudest)
{
    const auto* entry = findKit ("BJA_Pacific");
    if (entry == nullptr || ! kitFolder (*entry).isDirectory())
        GTEST_SKIP() << "needs the BJA_Pacific samples (apt-get install hydrogen-drumkits)";

    const auto mixing = bjaSnareMixing();
    EXPECT_GE (mixing.passed * 100, mixing.targets * 82);
    EXPECT_LE (mixing.bleedOpenedPercent(), 3.5);
}

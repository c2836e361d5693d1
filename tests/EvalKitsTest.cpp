// The evaluation's kits, room and dynamics: kits read from their lists pick the right
// samples, the room is the one asked for, and the dynamics keep their levels.

#include "tools/eval/Groove.h"
#include "tools/eval/KitCatalogue.h"
#include "tools/eval/Room.h"
#include "tools/eval/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zolv::eval;
using zolv::tools::Velocity;

namespace
{
// The comparison with the kit opened by name loads each role at all five, so a list that differs
// in a single layer shows up.
constexpr Velocity everyVelocity[] = { Velocity::softest, Velocity::soft, Velocity::medium, Velocity::hard, Velocity::hardest };

// Sum of squares over the half-open range [from, to), gathered in double so that long tails of
// small floats are not rounded away. It is not divided by the length, so callers comparing
// stretches of different length must do that, and `to` must not pass the end of the data.
double energyOf (const float* x, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return sum;
}
} // namespace

// The softest velocity lies in all three overlapping layers and still has to give "a", so the
// order of the list decides and not the tightest fit.
TEST (EvalKits, PicksTheFirstLayerHoldingTheVelocityOrTheNearest)
{
    using zolv::tools::KitLayer;
    // Overlapping ranges as some kits list them: each layer from 0 up to its own top.
    const std::vector<KitLayer> overlapping { { "a", 0.0f, 0.3f }, { "b", 0.0f, 0.6f }, { "c", 0.0f, 1.0f } };
    // Nothing covers 0.2 to 0.8: a velocity in there is held by no layer and has to go to the
    // nearer range instead of coming back as null.
    const std::vector<KitLayer> gapped { { "low", 0.0f, 0.2f }, { "high", 0.8f, 1.0f } };
    const struct
    {
        const std::vector<KitLayer>* layers;
        Velocity velocity;
        const char* expected;
    } cases[] = {
        { &overlapping, Velocity::softest, "a" }, { &overlapping, Velocity::medium, "b" }, { &overlapping, Velocity::hard, "c" },
        { &gapped, Velocity::soft, "low" },       { &gapped, Velocity::hard, "high" },
    };
    for (const auto& c : cases)
    {
        const auto* layer = zolv::tools::pickLayer (*c.layers, c.velocity);
        ASSERT_NE (layer, nullptr);
        EXPECT_EQ (layer->fileName, c.expected) << zolv::tools::velocityLayerName (c.velocity);
    }
    // An empty list is the case with no nearest layer either, so callers must be ready for null.
    EXPECT_EQ (zolv::tools::pickLayer ({}, Velocity::medium), nullptr);
}

TEST (EvalKits, GMRockKitReadFromItsListPlaysTheSameFilesAsByName)
{
    // The quick run's figures hold only while this kit's samples stay the same.
    const auto& gm = evaluationKits().front();
    // The test takes the first catalogue entry, so moving another kit to the front stops it here
    // instead of comparing the wrong samples.
    ASSERT_STREQ (gm.name, "GMRockKit");
    if (! kitFolder (gm).isDirectory())
        GTEST_SKIP() << "needs hydrogen-data";

    // One kit is opened through its catalogue entry, the other straight from the folder. Both use
    // 44100 Hz, because the lengths and bytes below can only match at one common rate.
    std::unique_ptr<zolv::tools::DrumKit> listed;
    ASSERT_TRUE (openKit (gm, 44100.0, listed).wasOk());
    zolv::tools::DrumKit byName (zolv::tools::defaultKitFolder(), 44100.0);
    for (const auto* role : kitRoles)
        for (const auto velocity : everyVelocity)
        {
            SCOPED_TRACE (juce::String (role) + " " + zolv::tools::velocityLayerName (velocity));
            const zolv::tools::DrumKit::Sample *a = nullptr, *b = nullptr;
            ASSERT_TRUE (listed->load (role, velocity, a).wasOk());
            ASSERT_TRUE (byName.load (role, velocity, b).wasOk());
            // This has to stop the test on a mismatch: memcmp below reads a's sample count from
            // both buffers and would run past the end of a shorter b.
            ASSERT_EQ (a->audio.getNumSamples(), b->audio.getNumSamples());
            EXPECT_EQ (std::memcmp (a->audio.getReadPointer (0), b->audio.getReadPointer (0), sizeof (float) * (size_t) a->audio.getNumSamples()), 0);
        }
}

TEST (EvalKits, EveryKitOpensAndSoundsInEachOfItsRoles)
{
    // Counted before the check for an installed package, so the total at the end holds on a
    // machine with none of the kits.
    int heldOut = 0;
    for (const auto& entry : evaluationKits())
    {
        SCOPED_TRACE (entry.name);
        heldOut += entry.heldOut ? 1 : 0;
        // Compares addresses: the full name must lead back to this very entry, which a duplicate
        // name in the catalogue would break.
        EXPECT_EQ (findKit (entry.name), &entry);
        if (! kitFolder (entry).isDirectory())
            continue; // the package is not installed here

        std::unique_ptr<zolv::tools::DrumKit> kit;
        const auto opened = openKit (entry, 44100.0, kit);
        ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage();
        int toms = 0;
        for (size_t r = 0; r < std::size (kitRoles); ++r)
        {
            // entry.instruments runs parallel to kitRoles, index for index, and null marks a role
            // the kit does not have. Reordering one without the other fails here.
            EXPECT_EQ (kit->hasInstrument (kitRoles[r]), entry.instruments[r] != nullptr) << kitRoles[r];
            toms += juce::String (kitRoles[r]).startsWith ("Tom") && kit->hasInstrument (kitRoles[r]) ? 1 : 0;
            if (! kit->hasInstrument (kitRoles[r]))
                continue;
            for (const auto velocity : { Velocity::softest, Velocity::hardest })
            {
                const zolv::tools::DrumKit::Sample* sample = nullptr;
                ASSERT_TRUE (kit->load (kitRoles[r], velocity, sample).wasOk()) << kitRoles[r];
                // A peak of 0.001 is -60 dB, enough to tell a real sample from a silent one even
                // at the softest velocity.
                EXPECT_GT (sample->audio.getMagnitude (0, 0, sample->audio.getNumSamples()), 0.001f) << kitRoles[r];
            }
        }
        EXPECT_TRUE (kit->hasInstrument ("Kick") && kit->hasInstrument ("Snare"));
        EXPECT_GE (toms, 2);
    }
    EXPECT_EQ (heldOut, 1);
}

TEST (EvalKits, FindsAKitByAPartOfItsNameWhenOnlyOneHasIt)
{
    // Case does not matter, and a space in the request matches the underscore in "BJA_Pacific".
    for (const auto& [asked, expected] : { std::pair { "pearl", "The Black Pearl 1.0" }, { "MILLO", "Millo_MultiLayered2" },
                                           { "bja pacific", "BJA_Pacific" }, { "gmrockkit", "GMRockKit" } })
    {
        const auto* kit = findKit (asked);
        ASSERT_NE (kit, nullptr) << asked;
        EXPECT_STREQ (kit->name, expected);
    }
    // A request that fits several kits gets null just like one that fits none, so no kit is picked
    // by its place in the list.
    for (const auto* ambiguousOrUnknown : { "kit", "", "TR808EmulationKit" })
        EXPECT_EQ (findKit (ambiguousOrUnknown), nullptr) << ambiguousOrUnknown;
}

TEST (EvalRoom, ImpulseHasTheAskedDirectToReverbRatioAndConvolvesExactly)
{
    constexpr double rate = 48000.0;
    for (const auto directToReverb : { 0.0, 6.0, 20.0 })
    {
        // Seeded anew for each ratio, so every pass starts from the same random sequence.
        juce::Random random (3);
        const auto room = drawRoom (random);
        ASSERT_GE (room.rt60Seconds, 0.3);
        ASSERT_LE (room.rt60Seconds, 0.8);
        const auto impulse = roomImpulse (room, directToReverb, rate, random);

        // The direct sound is the first sample; nothing else arrives before 3 ms.
        const auto threeMs = (size_t) (0.003 * rate);
        EXPECT_EQ (energyOf (impulse.data(), 1, threeMs), 0.0);
        const auto reverb = energyOf (impulse.data(), 1, impulse.size());
        // The 1.0 is the energy of the direct sound, so the first sample must have magnitude 1. At
        // 6 dB the reverb's energy then comes to about 0.25, at 20 dB to 0.01.
        EXPECT_NEAR (10.0 * std::log10 (1.0 / reverb), directToReverb, 0.01);

        // The tail falls about 60 dB in RT60: the last 10 % far under the first 50 ms.
        const auto tenth = impulse.size() / 10;
        // Both sides are energy per sample, as the stretches differ in length. The factor 1.0e-4
        // asks for a drop of at least 40 dB, which leaves room for the randomness of the tail.
        EXPECT_LT (energyOf (impulse.data(), impulse.size() - tenth, impulse.size()) / (double) tenth,
                   energyOf (impulse.data(), threeMs, (size_t) (0.05 * rate)) / (0.05 * rate - (double) threeMs) * 1.0e-4);

        // Two clicks through it come out as the impulse twice, cut at the end of the track.
        juce::AudioBuffer<float> clicks (1, (int) impulse.size() + 1000);
        // A JUCE buffer made with a size is not zeroed, so without this the convolution would also
        // pick up whatever the memory held.
        clicks.clear();
        clicks.setSample (0, 0, 1.0f);
        clicks.setSample (0, 1000, -0.5f);
        applyImpulse (clicks, impulse);
        // The points cover the direct sound, the early reverb of the first click alone, the
        // middle, and the first sample after the first click's copy has ended, where only the
        // second click is left.
        for (size_t n : { (size_t) 0, threeMs + 17, impulse.size() / 2, impulse.size() })
        {
            const auto expected = (n < impulse.size() ? impulse[n] : 0.0f) + (n >= 1000 ? -0.5f * impulse[n - 1000] : 0.0f);
            EXPECT_NEAR (clicks.getSample (0, (int) n), expected, 1.0e-5f) << n;
        }
    }
}

TEST (EvalDynamics, SoftHitsStayAboveTheThresholdAndQuietOnesWellUnder)
{
    const DynamicsLevels levels { -3.0f, -24.0f };
    for (const auto* microphone : { "Kick", "Snare", "Tom2" })
    {
        SCOPED_TRACE (microphone);
        juce::Random random (5);
        auto strokes = rockGroove (8, 120.0, microphone, random);
        // Strokes from this index on are taken as the added ones, which relies on addDynamics
        // appending behind the groove without reordering it.
        const auto grooveStrokes = strokes.size();
        addDynamics (8, 120.0, microphone, levels, random, strokes);

        int soft = 0, quiet = 0, flams = 0;
        for (size_t s = grooveStrokes; s < strokes.size(); ++s)
        {
            const auto& stroke = strokes[s];
            if (! stroke.peakDb.has_value())
            {
                EXPECT_NE (stroke.instrument, microphone); // the mic's drum is played to a level
                continue;
            }
            EXPECT_EQ (stroke.instrument, microphone);
            const auto peak = *stroke.peakDb;
            EXPECT_LE (peak, levels.loudestDb);
            // Either a hit the gate must pass or one it may leave out, never one in between.
            EXPECT_TRUE (peak >= softestPassingPeakDb (levels) || (peak <= levels.thresholdDb - 3.0f && peak >= levels.thresholdDb - 10.0f))
                << peak;
            (peak >= softestPassingPeakDb (levels) ? soft : quiet) += 1;
            // Counts a flam when the same drum is struck again 15 to 40 ms after an added stroke;
            // the partner may come from the groove itself. Looking only at later strokes keeps a
            // pair from counting twice, and the 1.0e-9 absorbs rounding at the two limits.
            for (const auto& other : strokes)
                if (&other != &stroke && other.instrument == microphone && other.time > stroke.time
                    && other.time - stroke.time >= 0.015 - 1.0e-9 && other.time - stroke.time <= 0.040 + 1.0e-9)
                    ++flams;
        }
        EXPECT_GE (soft, 8);
        EXPECT_GE (quiet, 1);
        // The kick is not required to have flams, and none are forbidden either.
        if (juce::String (microphone) != "Kick")
        {
            EXPECT_GE (flams, 1);
        }
    }
}

TEST (EvalScenario, RoomAndDynamicsKeepTheGroundTruthConsistent)
{
    if (! zolv::tools::defaultKitFolder().isDirectory())
        GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";

    constexpr double rate = 48000.0;
    zolv::tools::DrumKit kit (zolv::tools::defaultKitFolder(), rate);
    ScenarioSpec dry { Drum::snare, 120.0, 1, 8, rate };
    auto wet = dry;
    // Copied from the dry spec, so seed, tempo and length agree and the room is the only
    // difference.
    wet.room = true;
    Scenario plain, roomed, dynamic;
    ASSERT_TRUE (buildScenario (kit, dry, plain).wasOk());
    ASSERT_TRUE (buildScenario (kit, wet, roomed).wasOk());

    // The room changes the sound, not where anything starts.
    EXPECT_EQ (roomed.truth.targetOnsets, plain.truth.targetOnsets);
    EXPECT_EQ (roomed.truth.bleedEvents, plain.truth.bleedEvents);
    const auto length = (size_t) plain.audio.getNumSamples();
    const auto* a = plain.audio.getReadPointer (0);
    const auto* b = roomed.audio.getReadPointer (0);
    double difference = 0.0;
    for (size_t i = 0; i < length; ++i)
        difference += (double) (a[i] - b[i]) * (a[i] - b[i]);
    // The room must change the track by more than 1 % of its energy, that is by a difference less
    // than 20 dB under the dry signal.
    EXPECT_GT (difference, energyOf (a, 0, length) * 0.01); // bleed arrives with as much room as itself

    wet.dynamics = true;
    ASSERT_TRUE (buildScenario (kit, wet, dynamic).wasOk());
    const auto& truth = dynamic.truth;
    EXPECT_GT (truth.targetOnsets.size(), plain.truth.targetOnsets.size() + 10);
    EXPECT_FALSE (truth.quietTargetOnsets.empty());
    // Holds the quiet strokes as well as the ones that must pass. targetSounding has one range for
    // each of them, and bleed has to keep more than 50 ms (2400 samples) away from the quiet ones
    // too.
    const auto all = truth.allTargetOnsets();
    ASSERT_EQ (truth.targetSounding.size(), all.size());
    for (const auto bleed : truth.bleedEvents)
        for (const auto target : all)
            EXPECT_GT (std::abs (bleed - target), (int) (0.05 * rate));
    // Each passage is widened by 20 ms (960 samples) on both sides and must still hold no stroke,
    // quiet ones included. The range's end is exclusive, so an onset exactly 20 ms after a passage
    // is allowed.
    ScoringRules rules;
    for (const auto passage : betweenHitPassages (truth, dynamic.audio.getNumSamples(), rules))
        for (const auto target : all)
            EXPECT_FALSE (passage.expanded ((int) (0.02 * rate)).contains (target));
}

// The evaluation's kits: read from their lists, they pick the right samples.

#include "tools/eval/KitCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zolv::eval;
using zolv::tools::Velocity;

namespace
{
constexpr Velocity everyVelocity[] = { Velocity::softest, Velocity::soft, Velocity::medium, Velocity::hard, Velocity::hardest };

} // namespace

TEST (EvalKits, PicksTheFirstLayerHoldingTheVelocityOrTheNearest)
{
    using zolv::tools::KitLayer;
    // Overlapping ranges as some kits list them: each layer from 0 up to its own top.
    const std::vector<KitLayer> overlapping { { "a", 0.0f, 0.3f }, { "b", 0.0f, 0.6f }, { "c", 0.0f, 1.0f } };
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
    EXPECT_EQ (zolv::tools::pickLayer ({}, Velocity::medium), nullptr);
}

TEST (EvalKits, GMRockKitReadFromItsListPlaysTheSameFilesAsByName)
{
    // The quick run's figures hold only while this kit's samples stay the same.
    const auto& gm = evaluationKits().front();
    ASSERT_STREQ (gm.name, "GMRockKit");
    if (! kitFolder (gm).isDirectory())
        GTEST_SKIP() << "needs hydrogen-data";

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
            ASSERT_EQ (a->audio.getNumSamples(), b->audio.getNumSamples());
            EXPECT_EQ (std::memcmp (a->audio.getReadPointer (0), b->audio.getReadPointer (0), sizeof (float) * (size_t) a->audio.getNumSamples()), 0);
        }
}

TEST (EvalKits, EveryKitOpensAndSoundsInEachOfItsRoles)
{
    int heldOut = 0;
    for (const auto& entry : evaluationKits())
    {
        SCOPED_TRACE (entry.name);
        heldOut += entry.heldOut ? 1 : 0;
        EXPECT_EQ (findKit (entry.name), &entry);
        if (! kitFolder (entry).isDirectory())
            continue; // the package is not installed here

        std::unique_ptr<zolv::tools::DrumKit> kit;
        const auto opened = openKit (entry, 44100.0, kit);
        ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage();
        int toms = 0;
        for (size_t r = 0; r < std::size (kitRoles); ++r)
        {
            EXPECT_EQ (kit->hasInstrument (kitRoles[r]), entry.instruments[r] != nullptr) << kitRoles[r];
            toms += juce::String (kitRoles[r]).startsWith ("Tom") && kit->hasInstrument (kitRoles[r]) ? 1 : 0;
            if (! kit->hasInstrument (kitRoles[r]))
                continue;
            for (const auto velocity : { Velocity::softest, Velocity::hardest })
            {
                const zolv::tools::DrumKit::Sample* sample = nullptr;
                ASSERT_TRUE (kit->load (kitRoles[r], velocity, sample).wasOk()) << kitRoles[r];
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
    for (const auto& [asked, expected] : { std::pair { "pearl", "The Black Pearl 1.0" }, { "MILLO", "Millo_MultiLayered2" },
                                           { "bja pacific", "BJA_Pacific" }, { "gmrockkit", "GMRockKit" } })
    {
        const auto* kit = findKit (asked);
        ASSERT_NE (kit, nullptr) << asked;
        EXPECT_STREQ (kit->name, expected);
    }
    for (const auto* ambiguousOrUnknown : { "kit", "", "TR808EmulationKit" })
        EXPECT_EQ (findKit (ambiguousOrUnknown), nullptr) << ambiguousOrUnknown;
}

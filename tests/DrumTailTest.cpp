// What keeps the gate open once a drum has opened it, and how loud the drum's own hits
// have been: fed level by level, as the engine feeds them.

#include "engine/DrumTail.h"
#include "engine/OwnHitLevel.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
constexpr double rate = 48000.0;
constexpr int captureSamples = 960; // 20 ms
} // namespace

// Over the hit's first 20 ms the detector level holds the gate and sets the scale; after
// that only the drum's own band does, so a detector level kept up by bleed no longer counts.
TEST (DrumTail, FollowsTheDrumsOwnBandOnceTheHitHasSetTheScale)
{
    DrumTail tail;
    tail.prepare (rate);

    // The hit: the detector peaks at 0.8 while the band peaks at 0.2 (a scale of 4).
    EXPECT_FLOAT_EQ (tail.keepOpenLevel (true, 0.5f, 0.05f), 0.5f);
    for (int i = 1; i < captureSamples; ++i)
        EXPECT_FLOAT_EQ (tail.keepOpenLevel (false, i == 100 ? 0.8f : 0.6f, i == 500 ? 0.2f : 0.1f), i == 100 ? 0.8f : 0.6f);

    struct Case { float slow, band, expected; const char* what; };
    const Case cases[] = {
        { 0.6f, 0.1f, 0.4f, "the band's level, scaled to the detector's" },
        { 0.6f, 0.01f, 0.04f, "bleed keeps the detector up while the drum has decayed" },
        { 0.05f, 0.1f, 0.05f, "never above the detector level itself" },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (tail.keepOpenLevel (false, c.slow, c.band), c.expected, 1.0e-6f) << c.what;

    // The next hit takes its own scale.
    tail.keepOpenLevel (true, 0.3f, 0.3f);
    for (int i = 1; i < captureSamples; ++i)
        tail.keepOpenLevel (false, 0.3f, 0.3f);
    EXPECT_NEAR (tail.keepOpenLevel (false, 1.0f, 0.15f), 0.15f, 1.0e-6f);
}

TEST (DrumTail, OwnBandIsTheBandEachDrumRingsIn)
{
    FeatureFrame frame;
    frame.low = 0.3f;
    frame.mid = 0.5f;
    frame.high = 0.9f;
    EXPECT_EQ (DrumTail::ownBandLevel (GateMode::kick, frame), 0.3f);
    EXPECT_EQ (DrumTail::ownBandLevel (GateMode::snare, frame), 0.5f);
    EXPECT_EQ (DrumTail::ownBandLevel (GateMode::toms, frame), 0.5f);
    frame.low = 0.7f;
    EXPECT_EQ (DrumTail::ownBandLevel (GateMode::toms, frame), 0.7f);
    EXPECT_EQ (DrumTail::ownBandLevel (GateMode::basic, frame), 0.0f);
}

namespace
{
/** One hit the gate opened for: its input level peaks at `peak` within 10 ms. */
void hit (OwnHitLevel& hits, float peak)
{
    hits.update (true, 0.1f * peak);
    for (int i = 1; i < 480; ++i)
        hits.update (false, i == 50 ? peak : 0.5f * peak);
}
} // namespace

// No reference before the first hit; louder hits are followed at once, softer ones (or
// a bleed the score let through) by a quarter of a dB a hit, so bleed cannot talk the
// reference down to its own level.
TEST (OwnHitLevel, FollowsLouderHitsAtOnceAndSofterOnesSlowly)
{
    OwnHitLevel hits;
    hits.prepare (rate);
    EXPECT_FALSE (hits.isWithinReach (1.0f, 0.316f));

    hit (hits, 0.5f);
    EXPECT_FLOAT_EQ (hits.getReference(), 0.5f);
    EXPECT_TRUE (hits.isWithinReach (0.2f, 0.316f));   // 8 dB under
    EXPECT_FALSE (hits.isWithinReach (0.15f, 0.316f)); // 10.5 dB under

    hit (hits, 0.9f);
    EXPECT_FLOAT_EQ (hits.getReference(), 0.9f);

    for (int i = 0; i < 8; ++i)
        hit (hits, 0.05f); // 25 dB under: bleed let through now and then
    EXPECT_NEAR (juce::Decibels::gainToDecibels (hits.getReference() / 0.9f), -2.0f, 0.05f);
    EXPECT_FALSE (hits.isWithinReach (0.05f, 0.316f));

    hits.reset();
    EXPECT_EQ (hits.getReference(), 0.0f);
}

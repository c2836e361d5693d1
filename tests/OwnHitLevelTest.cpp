// How loud the drum's own hits have been, fed level by level as the engine feeds it.

#include "engine/OwnHitLevel.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

using namespace zolv::dsp;

namespace
{
constexpr double rate = 48000.0;
} // namespace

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
    EXPECT_FALSE (hits.isWithinReach (1.0f, 0.316f, 0.0f));

    // Bleed let through before the drum first played sets a reference near the
    // threshold: it does not count until a hit well above it comes.
    hit (hits, 0.06f);
    EXPECT_FALSE (hits.isWithinReach (0.06f, 0.316f, 0.25f));

    hit (hits, 0.5f);
    EXPECT_FLOAT_EQ (hits.getReference(), 0.5f);
    EXPECT_TRUE (hits.isWithinReach (0.2f, 0.316f, 0.25f));   // 8 dB under
    EXPECT_FALSE (hits.isWithinReach (0.15f, 0.316f, 0.25f)); // 10.5 dB under

    hit (hits, 0.9f);
    EXPECT_FLOAT_EQ (hits.getReference(), 0.9f);

    for (int i = 0; i < 8; ++i)
        hit (hits, 0.05f); // 25 dB under: bleed let through now and then
    EXPECT_NEAR (juce::Decibels::gainToDecibels (hits.getReference() / 0.9f), -2.0f, 0.05f);
    EXPECT_FALSE (hits.isWithinReach (0.05f, 0.316f, 0.25f));

    hits.reset();
    EXPECT_EQ (hits.getReference(), 0.0f);
}

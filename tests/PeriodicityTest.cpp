#include "engine/Periodicity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
void pushSine (DetectorHistory& history, double frequency, double sampleRate, int count)
{
    for (int n = 0; n < count; ++n)
        history.push ((float) std::sin (2.0 * M_PI * frequency * n / sampleRate));
}

/** Deterministic white noise, -1..1. */
void pushNoise (DetectorHistory& history, int count, uint32_t seed = 12345u)
{
    for (int n = 0; n < count; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        history.push ((float) (seed >> 8) / (float) (1u << 23) - 1.0f);
    }
}
} // namespace

TEST (Periodicity, EveryDrumsPitchRangeScoresHighAtEveryRateAndNoiseLow)
{
    // The window spans three periods of the mode's lowest pitch at about 1600 values a
    // second, so a 50 Hz kick and a 300 Hz tom are both in reach at any rate.
    struct Case { GateMode mode; double frequency; };
    const Case cases[] = {
        { GateMode::kick, 50.0 }, { GateMode::kick, 60.0 }, { GateMode::kick, 100.0 }, { GateMode::kick, 190.0 },
        { GateMode::snare, 70.0 }, { GateMode::snare, 200.0 },
        { GateMode::toms, 85.0 }, { GateMode::toms, 150.0 }, { GateMode::toms, 290.0 },
    };

    for (const double sampleRate : { 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        const auto length = PeriodicityWindow::forMode (GateMode::kick, sampleRate).span() + 100;
        for (const auto& c : cases)
        {
            DetectorHistory periodic;
            periodic.clear();
            pushSine (periodic, c.frequency, sampleRate, length);
            EXPECT_GT (measurePeriodicity (periodic, c.mode, sampleRate), 0.55f)
                << c.frequency << " Hz, mode " << (int) c.mode << ", at " << sampleRate;
        }

        for (const auto mode : { GateMode::kick, GateMode::snare, GateMode::toms })
        {
            DetectorHistory noise;
            noise.clear();
            pushNoise (noise, length);
            const auto score = measurePeriodicity (noise, mode, sampleRate);
            EXPECT_GE (score, 0.0f);
            EXPECT_LT (score, 0.35f) << "noise, mode " << (int) mode << ", at " << sampleRate;
        }

        // Silence has no periodicity at all (and no division by its zero energy).
        DetectorHistory silence;
        silence.clear();
        for (int n = 0; n < length; ++n)
            silence.push (0.0f);
        EXPECT_EQ (measurePeriodicity (silence, GateMode::kick, sampleRate), 0.0f);
    }
}

TEST (Periodicity, NeedsSixtyFourValues)
{
    DetectorHistory history;
    history.clear();
    pushSine (history, 150.0, 48000.0, 63);
    EXPECT_LT (measurePeriodicity (history, GateMode::toms, 48000.0), 0.0f);

    PeriodicityMeasure measure;
    measure.reset();
    measure.afterChunk (history, 63, GateMode::toms, false, 48000.0);
    EXPECT_FALSE (measure.isMeasuredFor (GateMode::toms));
    EXPECT_EQ (measure.getScore(), 0.0f);
    EXPECT_EQ (measure.getCountdown(), 0);

    // The next value makes it due at once.
    history.push (0.5f);
    measure.afterChunk (history, 1, GateMode::toms, false, 48000.0);
    EXPECT_TRUE (measure.isMeasuredFor (GateMode::toms));
    EXPECT_EQ (measure.getCountdown(), 86);
}

TEST (Periodicity, CountdownRules)
{
    struct Interval { double sampleRate; GateMode mode; bool mixing; int samples; };
    const Interval intervals[] = {
        { 48000.0, GateMode::kick, false, 86 },  // round (0.0018 sr)
        { 48000.0, GateMode::toms, false, 86 },
        { 48000.0, GateMode::kick, true, 48 },   // round (0.001 sr)
        { 48000.0, GateMode::toms, true, 38 },   // round (0.0008 sr)
        { 8000.0, GateMode::snare, false, 16 },  // at least 16
        { 8000.0, GateMode::snare, true, 8 },    // at least 8
        { 8000.0, GateMode::toms, true, 8 },
    };
    for (const auto& c : intervals)
        EXPECT_EQ (PeriodicityMeasure::intervalSamples (c.mode, c.mixing, c.sampleRate), c.samples)
            << "mode " << (int) c.mode << (c.mixing ? " MIXING" : " LIVE") << " at " << c.sampleRate;

    constexpr double sr = 48000.0;
    DetectorHistory history;
    history.clear();
    pushSine (history, 150.0, sr, 4000);

    PeriodicityMeasure measure;
    measure.reset();
    measure.afterChunk (history, 32, GateMode::toms, false, sr); // never measured: due
    ASSERT_TRUE (measure.isMeasuredFor (GateMode::toms));
    const auto periodicScore = measure.getScore();
    EXPECT_GT (periodicScore, 0.55f);
    EXPECT_EQ (measure.getCountdown(), 86);

    // Still counting down: the score stays although the history changed.
    pushNoise (history, 4000);
    measure.afterChunk (history, 32, GateMode::toms, false, sr);
    EXPECT_EQ (measure.getCountdown(), 54);
    EXPECT_EQ (measure.getScore(), periodicScore);

    // The countdown runs out within this chunk (not below 0): measured again.
    measure.afterChunk (history, 60, GateMode::toms, false, sr);
    EXPECT_LT (measure.getScore(), 0.3f);
    EXPECT_EQ (measure.getCountdown(), 86);

    // Another mode is due at once, whatever the countdown.
    measure.afterChunk (history, 1, GateMode::snare, true, sr);
    EXPECT_TRUE (measure.isMeasuredFor (GateMode::snare));
    EXPECT_FALSE (measure.isMeasuredFor (GateMode::toms));
    EXPECT_EQ (measure.getCountdown(), 48);

    // "Basic" leaves it alone.
    measure.afterChunk (history, 1000, GateMode::basic, true, sr);
    EXPECT_EQ (measure.getCountdown(), 48);
    EXPECT_TRUE (measure.isMeasuredFor (GateMode::snare));

    measure.reset();
    EXPECT_FALSE (measure.isMeasuredFor (GateMode::snare));
    EXPECT_EQ (measure.getScore(), 0.0f);
    EXPECT_EQ (measure.getCountdown(), 0);
}

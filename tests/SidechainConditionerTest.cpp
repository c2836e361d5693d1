/*
 * Tests the signal path that prepares the side-chain, from parameter and tuning snapshots down to
 * filter coefficients. A ModeEqualiser is prepared from a designed record and later updated with a
 * new one, and its stages are judged by their frequency response. SidechainConditioner is prepared
 * with starting parameters and then given blocks of audio, with changed settings taking effect
 * from the following condition() call. The expected numbers depend on the default tuning and on
 * the sample rate passed to prepare().
 */
#include "engine/SidechainConditioner.h"

#include <gtest/gtest.h>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
// Sets just the two fields that choose a design; the rest keep their defaults. The ramp test
// relies on this, as its expected values start from a default high-pass cutoff of 10 Hz.
ParameterSnapshot paramsFor (GateMode mode, bool mixing)
{
    ParameterSnapshot p;
    p.mode = mode;
    p.mixing = mixing;
    return p;
}

// Takes an amplitude ratio, not a power ratio: 1 gives 0 dB and 10 gives 20 dB.
double decibels (double magnitude) { return 20.0 * std::log10 (magnitude); }

TuningSnapshot defaultTuning() { return TuningValues().snapshot(); }
} // namespace

TEST (SidechainConditioner, BasicModeHearsTheInputWhateverTheSidechainSettings)
{
    // Includes extreme tilts and a high-pass set above the low-pass (2000 and 20 Hz), settings
    // that would plainly alter the signal if they were applied.
    for (const auto& [hp, lp, tilt] : { std::tuple { 10.0f, 20000.0f, 100.0f }, { 2000.0f, 20.0f, 0.0f }, { 500.0f, 900.0f, 73.0f } })
    {
        auto params = paramsFor (GateMode::basic, true);
        params.scHpfFreq = hp, params.scLpfFreq = lp, params.scTransientDesigner = tilt;

        SidechainConditioner conditioner;
        conditioner.prepare (48000.0, 1024, params, defaultTuning());

        juce::AudioBuffer<float> input (2, 1024);
        // The fixed seed repeats the same noise on each run.
        juce::Random random (3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1024; ++i)
                input.setSample (c, i, random.nextFloat() - 0.5f);

        const auto signal = conditioner.condition (input.getArrayOfReadPointers(), 2, 1024, params, defaultTuning());
        // Exact equality on purpose: in basic mode not even rounding from a neutral filter is
        // allowed.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1024; ++i)
                ASSERT_EQ (signal.channels[c][i], input.getSample (c, i)) << "channel " << c << " sample " << i;
    }
}

TEST (ModeEqualiser, KickMixingDesignHitsItsBands)
{
    const auto tuning = defaultTuning();
    ModeEqualiser eq;
    eq.prepare (48000.0, designEqualiserRecord (GateMode::kick, true, tuning), GateMode::kick, true);

    // Each peaking stage has its full gain at its own centre.
    struct Case { ModeEqualiser::Stage stage; double hz, decibels; };
    // Frequency and gain for one stage at a time. Band 2 is flat in this design, so it must show 0
    // dB even at band 3's centre.
    const Case cases[] = { { ModeEqualiser::band1, 56, 12 }, { ModeEqualiser::band3, 1800, -16 }, { ModeEqualiser::band4, 340, -14 },
                           { ModeEqualiser::band2, 1800, 0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (decibels (eq.coefficients (c.stage).magnitudeAt (c.hz, 48000.0)), c.decibels, 0.01) << c.hz << " Hz";

    // The whole chain keeps those shapes (neighbouring bands and corners add a little).
    EXPECT_NEAR (decibels (eq.magnitudeAt (56.0)), 12.0, 1.5);
    EXPECT_NEAR (decibels (eq.magnitudeAt (1800.0)), -16.0, 1.5);
    EXPECT_NEAR (decibels (eq.magnitudeAt (340.0)), -14.0, 1.5);
    // 24 dB per octave below the 30 Hz high-pass and above the 5 kHz low-pass in MIXING.
    EXPECT_LT (decibels (eq.magnitudeAt (7.5)), -40.0);
    // Both test points are two octaves outside their corner (30 / 4 = 7.5 Hz, 5000 * 4 = 20000
    // Hz), which makes about 48 dB and leaves some room under the -40 dB limit.
    EXPECT_LT (decibels (eq.magnitudeAt (20000.0)), -40.0);
}

TEST (ModeEqualiser, MixingEngagesTheSecondCornerStagesAndNothingElseAtTheCorners)
{
    const auto tuning = defaultTuning();
    ModeEqualiser eq;
    eq.prepare (48000.0, designEqualiserRecord (GateMode::kick, false, tuning), GateMode::kick, false);
    EXPECT_TRUE (eq.isBypassed (ModeEqualiser::highPassB));
    EXPECT_TRUE (eq.isBypassed (ModeEqualiser::lowPassB));
    // A copy by value, so it keeps the LIVE coefficients after eq is updated below.
    const auto live = eq;

    EXPECT_TRUE (eq.update (designEqualiserRecord (GateMode::kick, true, tuning), GateMode::kick, true));
    EXPECT_FALSE (eq.isBypassed (ModeEqualiser::highPassB));
    EXPECT_FALSE (eq.isBypassed (ModeEqualiser::lowPassB));

    // The B stages are compared as well: they hold their coefficients even while bypassed, so
    // MIXING engages them without a new design.
    for (auto stage : { ModeEqualiser::highPassA, ModeEqualiser::highPassB, ModeEqualiser::lowPassA,
                        ModeEqualiser::lowPassB, ModeEqualiser::band1, ModeEqualiser::band2 })
        EXPECT_TRUE (eq.coefficients (stage) == live.coefficients (stage)) << "stage " << stage;

    // The neighbour dips are the LIVE ("L") and MIXING ("M") values.
    EXPECT_NEAR (decibels (live.coefficients (ModeEqualiser::band3).magnitudeAt (1800, 48000)), -8.0, 0.01);
    EXPECT_NEAR (decibels (eq.coefficients (ModeEqualiser::band3).magnitudeAt (1800, 48000)), -16.0, 0.01);

    // A bypassed stage passes the signal untouched: LIVE with flat bands is just stage A.
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    ModeEqualiser flat;
    EqualiserRecord neutral;
    // LIVE leaves both B stages bypassed, so six stages remain in the chain.
    flat.prepare (48000.0, neutral, GateMode::basic, false);
    flat.process (impulse.getArrayOfWritePointers(), 1, 64);
    // With no history in the filters, the first output sample of a chain is the product of the b0
    // coefficients. A bypassed stage that still ran would add its own factor.
    EXPECT_FLOAT_EQ (impulse.getSample (0, 0), flat.coefficients (ModeEqualiser::highPassA).b0
                                                 * flat.coefficients (ModeEqualiser::band1).b0
                                                 * flat.coefficients (ModeEqualiser::band2).b0
                                                 * flat.coefficients (ModeEqualiser::band3).b0
                                                 * flat.coefficients (ModeEqualiser::band4).b0
                                                 * flat.coefficients (ModeEqualiser::lowPassA).b0);
}

TEST (ModeEqualiser, RedesignsOnlyForChangesAboveOneHundredth)
{
    TuningValues tuning;
    ModeEqualiser eq;
    eq.prepare (48000.0, designEqualiserRecord (GateMode::kick, true, tuning.snapshot()), GateMode::kick, true);

    struct Case { float kSnrM; bool redesigns; };
    // The steps build on each other from -16. A change of 0.005 is ignored and 0.02 redesigns. The
    // last value is 0.025 from the start but 0.005 from -16.02, so it shows that the comparison is
    // with the latest design.
    const Case cases[] = { { -16.005f, false }, { -16.02f, true }, { -16.02f, false }, { -16.025f, false } };
    for (const auto& c : cases)
    {
        // The bare kSnrM is the tuning key; c.kSnrM is the value to store under it.
        tuning.set (kSnrM, c.kSnrM);
        EXPECT_EQ (eq.update (designEqualiserRecord (GateMode::kick, true, tuning.snapshot()), GateMode::kick, true), c.redesigns)
            << "K SNR M " << c.kSnrM;
    }

    // A change of mode and a change of mixing each lead to a redesign.
    EXPECT_TRUE (eq.update (designEqualiserRecord (GateMode::snare, true, tuning.snapshot()), GateMode::snare, true));
    EXPECT_TRUE (eq.update (designEqualiserRecord (GateMode::snare, false, tuning.snapshot()), GateMode::snare, false));
}

TEST (SidechainConditioner, TiltIsTransparentAtFiftyAndCornersAt180Hz)
{
    EXPECT_FLOAT_EQ (SidechainConditioner::tiltGainFor (50.0f), 1.0f);
    // The ends of the control are +12 dB and -12 dB, gains of about 3.981 and 0.251.
    EXPECT_NEAR (SidechainConditioner::tiltGainFor (100.0f), std::pow (10.0f, 12.0f / 20.0f), 1.0e-5f);
    EXPECT_NEAR (SidechainConditioner::tiltGainFor (0.0f), std::pow (10.0f, -12.0f / 20.0f), 1.0e-6f);

    SidechainConditioner conditioner;
    conditioner.prepare (44100.0, 512, paramsFor (GateMode::kick, true), defaultTuning());
    // 2 pi * 180 / 44100 is about 0.0256. Both exp (-0.0256) and 1 / (1 + 0.0256) lie within the
    // tolerance, so the test does not settle which form is used.
    EXPECT_NEAR (conditioner.getTiltCoefficient(), 0.975f, 0.0005f);
}

TEST (SidechainConditioner, HighPassCutoffRampsOverThirtyMillisecondsInStepsOfEight)
{
    auto params = paramsFor (GateMode::kick, false);
    SidechainConditioner conditioner;
    conditioner.prepare (48000.0, 4096, params, defaultTuning());

    juce::AudioBuffer<float> input (1, 240);
    input.clear();
    // Changed after prepare(), so the first condition() call has a ramp to start; a value given to
    // prepare() is taken as already reached.
    params.scHpfFreq = 2000.0f;

    // 1440 samples is 30 ms: in chunks of 240, the cutoff applied at each chunk's
    // last sample follows the ramp, and it stands at 2000 Hz after the sixth chunk.
    for (int chunk = 1; chunk <= 7; ++chunk)
    {
        conditioner.condition (input.getArrayOfReadPointers(), 1, 240, params, defaultTuning());
        // A straight line in Hz: the first chunk ends at 10 + 1990 * 240 / 1440 = 341.7 Hz. The
        // limit holds the seventh chunk at 2000.
        const auto expected = std::min (2000.0f, 10.0f + 1990.0f * (float) (chunk * 240) / 1440.0f);
        EXPECT_NEAR (conditioner.getAppliedHighPassHz(), expected, 0.05f) << "chunk " << chunk;
    }

    // Within a chunk the cutoff moves only on every eighth sample and on the last:
    // a 1440-sample ramp in one chunk recomputes at 0, 8, ..., 1432 and at 1439.
    SidechainConditioner stepping;
    // params still holds 2000 from the first part and must go back to 10 before prepare(), or
    // there would be no ramp.
    params.scHpfFreq = 10.0f;
    stepping.prepare (48000.0, 4096, params, defaultTuning());
    params.scHpfFreq = 2000.0f;
    juce::AudioBuffer<float> ramp (1, 1440);
    ramp.clear();
    stepping.condition (ramp.getArrayOfReadPointers(), 1, 1440, params, defaultTuning());
    // 1440 / 8 = 180 updates on the grid, and one more for the last sample, which is not on it.
    EXPECT_EQ (stepping.getCutoffUpdateCount(), 181);
    EXPECT_NEAR (stepping.getAppliedHighPassHz(), 2000.0f, 0.01f);

    // Once the ramp has arrived nothing is recomputed.
    stepping.condition (ramp.getArrayOfReadPointers(), 1, 1440, params, defaultTuning());
    // The count runs on across calls, so an unchanged total means no update in this block.
    EXPECT_EQ (stepping.getCutoffUpdateCount(), 181);
}

#include "engine/InstrumentClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
constexpr double sr = 48000.0;

ClassifierChunkValues valuesFor (GateMode mode, bool mixing)
{
    ParameterSnapshot p;
    p.mode = mode;
    p.mixing = mixing;
    return computeClassifierChunkValues (p, TuningValues().snapshot());
}

GateChunkValues gateFor (GateMode mode, bool mixing)
{
    ParameterSnapshot p;
    p.mode = mode;
    p.mixing = mixing;
    p.thresholdDecibels = -30.0f;
    return computeGateChunkValues (p, TuningValues().snapshot(), sr);
}

struct Noise
{
    uint32_t seed = 987654321u;
    float operator()() noexcept
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / (float) (1u << 23) - 1.0f;
    }
};

/** Feeds the same signal as input and detector; returns the last frame. */
FeatureFrame feed (InstrumentClassifier& classifier, const std::function<float (int)>& signal, int count,
                   const ClassifierChunkValues& values)
{
    FeatureFrame frame;
    for (int n = 0; n < count; ++n)
    {
        const auto x = signal (n);
        frame = classifier.analyse (x, x, {}, values);
    }
    return frame;
}
} // namespace

TEST (InstrumentFeatureBands, DesignsHitTheirCornerGains)
{
    struct Case { double sampleRate; float frequency; int band; double gain, tolerance; };
    const Case cases[] = {
        { 48000.0, 72.0f, 0, 1.0, 1.0e-3 },    // band-passes: unity at the centre
        { 48000.0, 220.0f, 1, 1.0, 1.0e-3 },
        { 44100.0, 220.0f, 1, 1.0, 1.0e-3 },
        { 48000.0, 1400.0f, 2, 0.7, 1.0e-3 },  // high-pass: Q at the corner
        { 96000.0, 1400.0f, 2, 0.7, 1.0e-3 },
        { 48000.0, 12000.0f, 2, 1.0, 0.02 },
        { 48000.0, 100.0f, 2, 0.0051, 0.001 }, // a kick's body hardly reaches the high band (-46 dB)
        { 48000.0, 3000.0f, 0, 0.044, 0.002 }, // nor a crack the low band (-27 dB)
    };

    for (const auto& c : cases)
    {
        const auto bands = FeatureBandCoefficients::design (c.sampleRate);
        const BiquadCoefficients* filters[] = { &bands.low, &bands.mid, &bands.high };
        EXPECT_NEAR (filters[c.band]->magnitudeAt (c.frequency, c.sampleRate), c.gain, c.tolerance)
            << "band " << c.band << " at " << c.frequency << " Hz, " << c.sampleRate;
    }
}

TEST (InstrumentClassifier, BandsBlendInputAndDetectorBySidechainBias)
{
    // A tone on the input, silence on the detector side: each band holds (1 - w) of
    // the input's magnitude, w = "SC BIAS" / 100.
    struct Case { float scBiasPercent; float inputShare; };
    const Case cases[] = { { 0.0f, 1.0f }, { 60.0f, 0.4f }, { 100.0f, 0.0f }, { 150.0f, 0.0f } };

    InstrumentClassifier reference;
    reference.prepare (sr);
    auto referenceValues = valuesFor (GateMode::toms, false);
    referenceValues.bandBlend = 0.0f;

    for (const auto& c : cases)
    {
        ParameterSnapshot p;
        p.mode = GateMode::toms;
        auto tuning = TuningValues().snapshot();
        tuning.values[(size_t) scBias] = c.scBiasPercent;
        const auto values = computeClassifierChunkValues (p, tuning);

        InstrumentClassifier classifier;
        classifier.prepare (sr);
        reference.prepare (sr);
        for (int n = 0; n < 500; ++n)
        {
            const auto x = (float) (std::sin (2.0 * M_PI * 150.0 * n / sr) + 0.3 * std::sin (2.0 * M_PI * 3000.0 * n / sr));
            const auto blended = classifier.analyse (x, 0.0f, {}, values);
            const auto fromInput = reference.analyse (x, 0.0f, {}, referenceValues);
            ASSERT_NEAR (blended.low, c.inputShare * fromInput.low, 1.0e-6f) << c.scBiasPercent;
            ASSERT_NEAR (blended.mid, c.inputShare * fromInput.mid, 1.0e-6f) << c.scBiasPercent;
            ASSERT_NEAR (blended.high, c.inputShare * fromInput.high, 1.0e-6f) << c.scBiasPercent;
        }
        // The history takes the input's low band whatever the blend.
        EXPECT_NE (reference.getHistory().fromNewest (0), 0.0f);
        EXPECT_EQ (classifier.getHistory().fromNewest (0), reference.getHistory().fromNewest (0));
    }
}

TEST (InstrumentClassifier, CymbalLikelihoodFollowsBrightSoundsOutsideKick)
{
    Noise noise;
    const auto bright = [&noise] (int) { return 0.5f * noise(); };
    const auto dark = [] (int n) { return 0.5f * (float) std::sin (2.0 * M_PI * 80.0 * n / sr); };

    struct Case { const char* what; GateMode mode; bool isBright; float minimum, maximum; };
    const Case cases[] = {
        { "noise, snare", GateMode::snare, true, 0.5f, 1.0f },
        { "noise, toms", GateMode::toms, true, 0.5f, 1.0f },
        { "noise, kick", GateMode::kick, true, 0.0f, 0.0f },
        { "80 Hz, snare", GateMode::snare, false, 0.0f, 0.05f },
    };

    for (const auto& c : cases)
    {
        InstrumentClassifier classifier;
        classifier.prepare (sr);
        const auto values = valuesFor (c.mode, false);
        float highest = 0.0f;
        const auto frame = feed (classifier, [&] (int n)
        {
            highest = std::max (highest, classifier.getCymbalLikelihood());
            return c.isBright ? bright (n) : dark (n);
        }, (int) (0.1 * sr), values);

        EXPECT_GE (frame.cymbalLikelihood, c.minimum) << c.what;
        EXPECT_LE (highest, c.maximum) << c.what;
    }
}

TEST (InstrumentClassifier, BasicOnlyDecaysTheCymbalLikelihood)
{
    InstrumentClassifier classifier;
    classifier.prepare (sr);
    Noise noise;
    feed (classifier, [&noise] (int) { return 0.5f * noise(); }, (int) (0.1 * sr), valuesFor (GateMode::snare, false));
    const auto start = classifier.getCymbalLikelihood();
    const auto historySize = classifier.getHistory().size();
    ASSERT_GT (start, 0.5f);

    // 70 ms of "Basic": the likelihood falls to 1/e whatever it hears; nothing else runs.
    const auto basic = valuesFor (GateMode::basic, false);
    const auto frame = feed (classifier, [&noise] (int) { return 0.5f * noise(); }, (int) (0.07 * sr), basic);
    EXPECT_NEAR (frame.cymbalLikelihood, start * std::exp (-1.0f), start * 1.0e-3f);
    EXPECT_EQ (frame.low + frame.mid + frame.high + frame.centroid + frame.subDecay, 0.0f);
    EXPECT_EQ (classifier.getHistory().size(), historySize);
    EXPECT_EQ (classifier.score (frame, {}, gateFor (GateMode::basic, false), basic), 1.0f);

    // A "Mixing" or de-bleed split change forgets the likelihood.
    classifier.resetForSplitChange();
    EXPECT_EQ (classifier.getCymbalLikelihood(), 0.0f);
}

TEST (InstrumentClassifier, SubDecayRisesAsTheLowBandFallsFromItsPeak)
{
    // A steady 60 Hz tone, then silence: while it sounds the low band stays near its
    // peak (only the wave's own swing shows); once it stops the sub-decay climbs to 1.
    InstrumentClassifier classifier;
    classifier.prepare (sr);
    const auto values = valuesFor (GateMode::kick, false);
    float highestWhileSounding = 0.0f;
    for (int n = 0; n < (int) (0.1 * sr); ++n)
    {
        const auto x = (float) std::sin (2.0 * M_PI * 60.0 * n / sr);
        const auto frame = classifier.analyse (x, x, {}, values);
        if (n > (int) (0.05 * sr))
            highestWhileSounding = std::max (highestWhileSounding, frame.subDecay);
    }
    const auto after = feed (classifier, [] (int) { return 0.0f; }, (int) (0.03 * sr), values);
    EXPECT_LT (highestWhileSounding, 0.75f);
    EXPECT_GT (after.subDecay, 0.95f);
}

TEST (InstrumentClassifier, LiveJudgesTheRawScoreAndMixingTheSmoothedOne)
{
    // The kick example's frame scores 1 (its HM 0.125 leaves no cymbal factor).
    auto frame = describeBands (1.0f, 0.4f, 0.05f);
    frame.transientness = 0.2f;
    frame.subDecay = 0.3f;
    const DetectorLevels quiet;

    InstrumentClassifier classifier;
    classifier.prepare (sr);
    classifier.resetSmoothedScore (GateMode::kick);
    EXPECT_EQ (classifier.getSmoothedScore(), 0.0f);

    EXPECT_NEAR (classifier.score (frame, quiet, gateFor (GateMode::kick, false), valuesFor (GateMode::kick, false)),
                 1.0f, 1.0e-6f);

    // After a reset, one sample in MIXING: the smoothed score has risen 1 - exp (-1 / 144)
    // (3 ms at 48 kHz) of the way to 1.
    classifier.resetSmoothedScore (GateMode::kick);
    const auto judged = classifier.score (frame, quiet, gateFor (GateMode::kick, true), valuesFor (GateMode::kick, true));
    EXPECT_NEAR (classifier.getUnsmoothedScore(), 1.0f, 1.0e-6f);
    EXPECT_NEAR (judged, 1.0f - std::exp (-1.0f / 144.0f), 1.0e-5f);
    EXPECT_EQ (judged, classifier.getSmoothedScore());

    classifier.resetSmoothedScore (GateMode::basic);
    EXPECT_EQ (classifier.getSmoothedScore(), 1.0f);
}

TEST (InstrumentClassifier, PeriodicityCountsOnlyWhileTheDrumSounds)
{
    // A window of silence gives a measurement for "Kick" with score 0: the worst fit.
    InstrumentClassifier classifier;
    classifier.prepare (sr);
    const auto values = valuesFor (GateMode::kick, false);
    const auto gate = gateFor (GateMode::kick, false);
    const auto span = PeriodicityWindow::forMode (GateMode::kick, sr).span();
    feed (classifier, [] (int) { return 0.0f; }, span, values);
    classifier.advancePeriodicity (span, values);
    ASSERT_TRUE (classifier.getPeriodicity().isMeasuredFor (GateMode::kick));

    auto frame = describeBands (1.0f, 0.4f, 0.05f);
    frame.transientness = 0.2f;
    frame.subDecay = 0.3f;

    DetectorLevels loud;
    loud.slow = loud.fast = 2.0f * gate.thresholdGain;
    EXPECT_NEAR (classifier.score (frame, loud, gate, values), 0.92f, 1.0e-6f);
    EXPECT_NEAR (classifier.score (frame, {}, gate, values), 1.0f, 1.0e-6f);

    // A "Mixing" change forgets the measurement, and with it the penalty.
    classifier.resetForSplitChange();
    EXPECT_FALSE (classifier.getPeriodicity().isMeasuredFor (GateMode::kick));
    EXPECT_NEAR (classifier.score (frame, loud, gate, values), 1.0f, 1.0e-6f);
}

TEST (InstrumentClassifier, HistoryCarriesTheInputLowBand)
{
    // A 60 Hz kick note at 96 kHz: the measure, fed by the classifier, finds its period.
    constexpr double highRate = 96000.0;
    InstrumentClassifier classifier;
    classifier.prepare (highRate);
    const auto values = valuesFor (GateMode::kick, false);
    const auto input = [] (int n) { return (float) std::sin (2.0 * M_PI * 60.0 * n / highRate); };
    const auto length = PeriodicityWindow::forMode (GateMode::kick, highRate).span() + 1000;
    for (int n = 0; n < length; ++n)
        classifier.analyse (input (n), 0.0f, {}, values); // the detector side stays silent
    classifier.advancePeriodicity (length, values);

    EXPECT_EQ (classifier.getHistory().size(), length);
    EXPECT_GT (classifier.getPeriodicity().getScore(), 0.6f);

    // prepare clears it all.
    classifier.prepare (highRate);
    EXPECT_EQ (classifier.getHistory().size(), 0);
    EXPECT_FALSE (classifier.getPeriodicity().isMeasuredFor (GateMode::kick));
}

TEST (InstrumentClassifier, BandRatiosHoldStillThroughTheWaveformAndFollowANewSound)
{
    // A steady low and mid tone at equal level: each band-pass output crosses zero twice
    // a cycle, yet the bands' shares must not swing with it (momentary magnitudes swung
    // the low share between 0 and 1 and let any sound score as any drum for a moment).
    InstrumentClassifier classifier;
    classifier.prepare (sr);
    const auto values = valuesFor (GateMode::snare, false);
    const auto tones = [] (int n) { return (float) (std::sin (2.0 * M_PI * 72.0 * n / sr) + std::sin (2.0 * M_PI * 220.0 * n / sr)); };
    feed (classifier, tones, (int) (0.1 * sr), values);
    float lowest = 1.0f, highest = 0.0f;
    for (int n = (int) (0.1 * sr); n < (int) (0.14 * sr); ++n)
    {
        const auto x = tones (n);
        const auto share = classifier.analyse (x, x, {}, values).lowShare;
        lowest = std::min (lowest, share);
        highest = std::max (highest, share);
    }
    EXPECT_GT (lowest, 0.3f);
    EXPECT_LT (highest - lowest, 0.2f);

    // A bright burst 20 dB over the tones: within 3 ms the high band leads.
    Noise noise;
    const auto start = (int) (0.14 * sr);
    const auto frame = feed (classifier, [&] (int n) { return tones (start + n) + 10.0f * noise(); }, (int) (0.003 * sr), values);
    EXPECT_GT (frame.highToMid, 2.0f);
}

#include "InstrumentClassifier.h"

#include "DrumSounding.h"
#include "InstrumentScore.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
namespace
{
    constexpr double bandPowerSeconds = 0.002;

    using Lanes = shape::Lanes;
    constexpr int groupSize = 4;
    static_assert (InstrumentClassifier::maxRun % groupSize == 0);

    // Four samples of a run's array from index on (the arrays hold whole groups of four, so
    // the last group of a short run reads and writes lanes past its end that nobody uses).
    inline Lanes lanesAt (const std::array<float, InstrumentClassifier::maxRun>& values, int index) noexcept
    {
        Lanes lanes;
        __builtin_memcpy (&lanes, values.data() + index, sizeof lanes);
        return lanes;
    }

    // The square root of each lane, correctly rounded as std::sqrt is: one instruction
    // for all four where the processor has one.
    inline Lanes rootsOf (Lanes x) noexcept
    {
       #if defined(__SSE__)
        return __builtin_ia32_sqrtps (x);
       #else
        return { std::sqrt (x[0]), std::sqrt (x[1]), std::sqrt (x[2]), std::sqrt (x[3]) };
       #endif
    }

    inline void storeLanes (std::array<float, InstrumentClassifier::maxRun>& values, int index, Lanes lanes) noexcept
    {
        __builtin_memcpy (values.data() + index, &lanes, sizeof lanes);
    }
} // namespace

void InstrumentClassifier::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    bandCoefficients = FeatureBandCoefficients::design (sampleRate);
    bands.setCoefficients (bandCoefficients);
    bands.reset();
    history.clear();
    periodicity.reset();

    bandPower = {};
    for (int band = 0; band < 3; ++band)
        bandPower.prepare (band, sampleRate, bandPowerSeconds, bandPowerSeconds);
    lowPeak = 0.0f;
    lowPeakDecay = EnvelopeFollower::coefficientFor (0.18, sampleRate);
    subDecay.prepare (sampleRate, 0.008, 0.05);
    highToMid.prepare (sampleRate, 0.01, 0.01);
    cymbalLikelihood.prepare (sampleRate, 0.004, 0.07);
    smoothedScore.prepare (sampleRate, 0.003, 0.01);
    unsmoothedScore = 0.0f;
}

void InstrumentClassifier::resetSmoothedScore (GateMode mode) noexcept
{
    smoothedScore.value = isDrumMode (mode) ? 0.0f : 1.0f;
}

void InstrumentClassifier::resetForSplitChange() noexcept
{
    cymbalLikelihood.value = 0.0f;
    periodicity.reset();
}

FeatureFrame InstrumentClassifier::analyse (float inputMono, float detectorMono, const DetectorLevels& levels,
                                            const ClassifierChunkValues& values) noexcept
{
    if (isDrumMode (values.mode))
        bands.process (inputMono, detectorMono, inputBandRun[0], detectorBandRun[0]);
    analyseRun (&levels, 1, values);
    if (isDrumMode (values.mode))
        history.push (inputBandRun[0].low);
    return frameAt (0);
}

void InstrumentClassifier::measureBands (const float* const* input, const float* const* detector, int numChannels,
                                         int numSamples, const ClassifierChunkValues& values) noexcept
{
    if (! isDrumMode (values.mode))
        return;
    const auto* input1 = numChannels > 1 ? input[1] : input[0];
    const auto* detector1 = numChannels > 1 ? detector[1] : detector[0];
    // The filters in a local: kept in the member, every store to the run's bands would
    // make the compiler fetch their state again.
    auto filters = bands;
    for (int i = 0; i < numSamples; ++i)
        filters.process (0.5f * (input[0][i] + input1[i]), 0.5f * (detector[0][i] + detector1[i]),
                         inputBandRun[(size_t) i], detectorBandRun[(size_t) i]);
    bands = filters;
}

void InstrumentClassifier::analyseRun (const DetectorLevels* levels, int numSamples, const ClassifierChunkValues& values) noexcept
{
    runIsDrum = isDrumMode (values.mode);
    if (! runIsDrum)
    {
        // "Basic" measures no bands; the cymbal likelihood only decays.
        auto cymbal = cymbalLikelihood.value;
        for (int i = 0; i < numSamples; ++i)
        {
            cymbal *= cymbalLikelihood.release;
            features.cymbalLikelihood[(size_t) i] = cymbal;
            features.transientness[(size_t) i] = levels[i].transientness;
        }
        cymbalLikelihood.value = cymbal;
        return;
    }

    followRun (levels, numSamples, values);
    judgeRun (numSamples, values);
}

void InstrumentClassifier::followRun (const DetectorLevels* levels, int numSamples, const ClassifierChunkValues& values) noexcept
{
    auto& f = features;
    const auto blend = [w = values.bandBlend] (float fromInput, float fromDetector)
    {
        const auto magnitude = std::abs (fromInput);
        return magnitude + (std::abs (fromDetector) - magnitude) * w;
    };

    // What carries over from sample to sample, one sample at a time, in locals: kept in
    // members, every store to the run's arrays would make the compiler fetch them again.
    // The bands' levels, not their momentary values: a band-pass output crosses zero twice
    // a cycle, and ratios of momentary magnitudes swing from nothing to everything with the
    // waveform. Over 2 ms each band's mean square is steady, and at an onset every band
    // rises from the same start, so their ratios describe the new sound at once.
    auto power = bandPower;
    auto peak = lowPeak;
    auto decay = subDecay;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto& a = inputBandRun[(size_t) i];
        const auto& b = detectorBandRun[(size_t) i];
        const auto low = blend (a.low, b.low), mid = blend (a.mid, b.mid), high = blend (a.high, b.high);
        const auto levels3 = rootsOf (power.process (Lanes { low * low, mid * mid, high * high, 0.0f }));
        f.low[(size_t) i] = levels3[0];
        f.mid[(size_t) i] = levels3[1];
        f.high[(size_t) i] = levels3[2];

        // How far the input's low band has fallen from its recent peak: a kick's body
        // drops away quickly after the hit, a tom's keeps ringing.
        const auto lowA = std::abs (a.low);
        peak = std::max (lowA, peak * lowPeakDecay);
        const auto drop = peak > 1.0e-9f ? std::clamp (1.0f - lowA / peak, 0.0f, 1.0f) : 0.0f;
        f.subDecay[(size_t) i] = decay.process (drop);
        f.transientness[(size_t) i] = levels[i].transientness;
    }
    bandPower = power;
    lowPeak = peak;
    subDecay = decay;

    // The bands' shape, four samples at a time.
    for (int i = 0; i < numSamples; i += groupSize)
    {
        const auto shape = shapeOfBands (lanesAt (f.low, i), lanesAt (f.mid, i), lanesAt (f.high, i));
        storeLanes (f.lowShare, i, shape.lowShare);
        storeLanes (f.midShare, i, shape.midShare);
        storeLanes (f.centroid, i, shape.centroid);
        storeLanes (f.highToMid, i, shape.highToMid);
    }

    // A cymbal is bright and stays bright: the high band well above the mid band,
    // both now and over the last 10 ms. The kick's own score ignores it.
    auto wash = highToMid;
    auto cymbal = cymbalLikelihood;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto smoothed = wash.process (f.highToMid[(size_t) i]);
        f.smoothedHighToMid[(size_t) i] = smoothed;
        float z = 0.0f;
        if (values.mode != GateMode::kick)
        {
            const auto high = f.high[(size_t) i], mid = f.mid[(size_t) i];
            z = std::clamp ((smoothed - 1.15f) / 1.2f, 0.0f, 1.0f)
              * std::clamp ((high - 0.85f * mid) / (high + mid + 1.0e-9f), 0.0f, 1.0f);
        }
        f.cymbalLikelihood[(size_t) i] = cymbal.process (z);
    }
    highToMid = wash;
    cymbalLikelihood = cymbal;
}

void InstrumentClassifier::judgeRun (int numSamples, const ClassifierChunkValues& values) noexcept
{
    auto& f = features;
    const auto judge = [&] (auto drumScoreOf)
    {
        for (int i = 0; i < numSamples; i += groupSize)
        {
            const FeatureLanes frame { lanesAt (f.low, i), lanesAt (f.mid, i), lanesAt (f.high, i),
                                       lanesAt (f.lowShare, i), lanesAt (f.midShare, i), lanesAt (f.centroid, i),
                                       lanesAt (f.highToMid, i), lanesAt (f.subDecay, i), lanesAt (f.transientness, i) };
            storeLanes (f.rawScore, i, drumScoreOf (frame));
            storeLanes (f.cymbalKeep, i, cymbalKeep (values.mode, values.mixing, lanesAt (f.smoothedHighToMid, i), frame.highToMid));
            const auto levels = acceptanceLevelsOf (values.mode, values.mixing, frame.transientness, values.acceptanceShift);
            storeLanes (f.strongLevel, i, levels.strong);
            storeLanes (f.weakLevel, i, levels.weak);
        }
    };

    const auto mixing = values.mixing;
    const auto& weights = values.weights;
    switch (values.mode)
    {
        case GateMode::kick:  judge ([&] (const FeatureLanes& frame) { return kickScoreOf (frame, mixing, weights); }); break;
        case GateMode::snare: judge ([&] (const FeatureLanes& frame) { return snareScoreOf (frame, mixing, weights); }); break;
        case GateMode::toms:  judge ([&] (const FeatureLanes& frame) { return tomsScoreOf (frame, mixing, weights); }); break;
        case GateMode::basic: break;
    }
}

FeatureFrame InstrumentClassifier::frameAt (int index) const noexcept
{
    const auto i = (size_t) index;
    FeatureFrame frame;
    if (runIsDrum)
    {
        frame.low = features.low[i];
        frame.mid = features.mid[i];
        frame.high = features.high[i];
        frame.lowShare = features.lowShare[i];
        frame.midShare = features.midShare[i];
        frame.centroid = features.centroid[i];
        frame.highToMid = features.highToMid[i];
        frame.smoothedHighToMid = features.smoothedHighToMid[i];
        frame.subDecay = features.subDecay[i];
    }
    frame.cymbalLikelihood = features.cymbalLikelihood[i];
    frame.transientness = features.transientness[i];
    return frame;
}

float InstrumentClassifier::scoreAt (int index, const DetectorLevels& levels, const GateChunkValues& gate,
                                     const ClassifierChunkValues& values) noexcept
{
    if (! isDrumMode (values.mode))
        return score ({}, levels, gate, values);

    history.push (inputBandRun[(size_t) index].low);
    return finishScore (features.rawScore[(size_t) index], features.cymbalKeep[(size_t) index], levels, gate, values);
}

float InstrumentClassifier::score (const FeatureFrame& frame, const DetectorLevels& levels, const GateChunkValues& gate,
                                   const ClassifierChunkValues& values) noexcept
{
    if (! isDrumMode (values.mode))
    {
        unsmoothedScore = 1.0f;
        return 1.0f;
    }

    return finishScore (drumScore (values.mode, frame, values.mixing, values.weights),
                        cymbalKeep (values.mode, values.mixing, frame.smoothedHighToMid, frame.highToMid), levels, gate, values);
}

float InstrumentClassifier::finishScore (float rawScore, float keep, const DetectorLevels& levels, const GateChunkValues& gate,
                                         const ClassifierChunkValues& values) noexcept
{
    // Periodicity only means something while the drum is sounding.
    const auto sounding = soundingForPeriodicity (levels, gate);
    const auto applies = sounding && periodicity.isMeasuredFor (values.mode);
    auto s = withPeriodicity (rawScore, values.mode, values.mixing, applies, periodicity.getScore());
    s = std::clamp (keep * s, 0.0f, 1.0f);

    unsmoothedScore = s;
    smoothedScore.process (s);
    return values.mixing ? smoothedScore.value : s;
}

void InstrumentClassifier::advancePeriodicity (int numSamples, const ClassifierChunkValues& values) noexcept
{
    periodicity.afterChunk (history, numSamples, values.mode, values.mixing, sampleRate);
}
} // namespace zolv::dsp

#include "InstrumentClassifier.h"

#include "DrumSounding.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
namespace
{
    constexpr double bandPowerSeconds = 0.002;
} // namespace

void InstrumentClassifier::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    bandCoefficients = FeatureBandCoefficients::design (sampleRate);
    bands.setCoefficients (bandCoefficients);
    bands.reset();
    history.clear();
    periodicity.reset();

    for (auto* power : { &lowPower, &midPower, &highPower })
        power->prepare (sampleRate, bandPowerSeconds, bandPowerSeconds);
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
    if (! isDrumMode (values.mode))
    {
        cymbalLikelihood.value *= cymbalLikelihood.release;
        FeatureFrame frame;
        frame.cymbalLikelihood = cymbalLikelihood.value;
        frame.transientness = levels.transientness;
        return frame;
    }

    BandSample a, b;
    bands.process (inputMono, detectorMono, a, b);
    return analyseBands (a, b, levels, values);
}

void InstrumentClassifier::measureBands (const float* const* input, const float* const* detector, int numChannels,
                                         int numSamples, const ClassifierChunkValues& values) noexcept
{
    if (! isDrumMode (values.mode))
        return;
    const auto* input1 = numChannels > 1 ? input[1] : input[0];
    const auto* detector1 = numChannels > 1 ? detector[1] : detector[0];
    for (int i = 0; i < numSamples; ++i)
        bands.process (0.5f * (input[0][i] + input1[i]), 0.5f * (detector[0][i] + detector1[i]),
                       inputBandRun[(size_t) i], detectorBandRun[(size_t) i]);
}

FeatureFrame InstrumentClassifier::analyseMeasured (int index, const DetectorLevels& levels,
                                                    const ClassifierChunkValues& values) noexcept
{
    if (! isDrumMode (values.mode))
        return analyse (0.0f, 0.0f, levels, values);
    return analyseBands (inputBandRun[(size_t) index], detectorBandRun[(size_t) index], levels, values);
}

FeatureFrame InstrumentClassifier::analyseBands (BandSample a, BandSample b, const DetectorLevels& levels,
                                                 const ClassifierChunkValues& values) noexcept
{
    history.push (a.low);

    const auto lowA = std::abs (a.low);
    const auto blend = [w = values.bandBlend] (float fromInput, float fromDetector)
    {
        const auto magnitude = std::abs (fromInput);
        return magnitude + (std::abs (fromDetector) - magnitude) * w;
    };
    // The bands' levels, not their momentary values: a band-pass output crosses zero
    // twice a cycle, and ratios of momentary magnitudes swing from nothing to
    // everything with the waveform. Over 2 ms each band's mean square is steady, and
    // at an onset every band rises from the same start, so their ratios describe the
    // new sound at once.
    const auto level = [] (EnvelopeFollower& power, float magnitude) { return std::sqrt (power.process (magnitude * magnitude)); };
    auto frame = describeBands (level (lowPower, blend (a.low, b.low)), level (midPower, blend (a.mid, b.mid)),
                                level (highPower, blend (a.high, b.high)));
    frame.transientness = levels.transientness;

    // How far the input's low band has fallen from its recent peak: a kick's body
    // drops away quickly after the hit, a tom's keeps ringing.
    lowPeak = std::max (lowA, lowPeak * lowPeakDecay);
    const auto drop = lowPeak > 1.0e-9f ? std::clamp (1.0f - lowA / lowPeak, 0.0f, 1.0f) : 0.0f;
    frame.subDecay = subDecay.process (drop);

    // A cymbal is bright and stays bright: the high band well above the mid band,
    // both now and over the last 10 ms. The kick's own score ignores it.
    frame.smoothedHighToMid = highToMid.process (frame.highToMid);
    float z = 0.0f;
    if (values.mode != GateMode::kick)
        z = std::clamp ((frame.smoothedHighToMid - 1.15f) / 1.2f, 0.0f, 1.0f)
          * std::clamp ((frame.high - 0.85f * frame.mid) / (frame.high + frame.mid + 1.0e-9f), 0.0f, 1.0f);
    frame.cymbalLikelihood = cymbalLikelihood.process (z);
    return frame;
}

float InstrumentClassifier::score (const FeatureFrame& frame, const DetectorLevels& levels, const GateChunkValues& gate,
                                   const ClassifierChunkValues& values) noexcept
{
    if (! isDrumMode (values.mode))
    {
        unsmoothedScore = 1.0f;
        return 1.0f;
    }

    auto s = drumScore (values.mode, frame, values.mixing, values.weights);

    // Periodicity only means something while the drum is sounding.
    const auto sounding = soundingForPeriodicity (levels, gate);
    const auto applies = sounding && periodicity.isMeasuredFor (values.mode);
    s = withPeriodicity (s, values.mode, values.mixing, applies, periodicity.getScore());
    s = withCymbalFactor (s, values.mode, values.mixing, frame.smoothedHighToMid, frame.highToMid);

    unsmoothedScore = s;
    smoothedScore.process (s);
    return values.mixing ? smoothedScore.value : s;
}

void InstrumentClassifier::advancePeriodicity (int numSamples, const ClassifierChunkValues& values) noexcept
{
    periodicity.afterChunk (history, numSamples, values.mode, values.mixing, sampleRate);
}
} // namespace zolv::dsp

#pragma once

#include "EnvelopeFollower.h"
#include "FeatureBands.h"
#include "GateChunkValues.h"
#include "GateDetector.h"
#include "InstrumentScore.h"
#include "Periodicity.h"

#include <array>

namespace zolv::dsp
{
/** Says, sample by sample, whether the sound is the selected drum. Per sample the
    caller runs analyse, then score; the learned profile may then scale the judged
    score and veto the sound; acceptScore (InstrumentScore.h) judges the result.
    After each chunk, afterChunk keeps the periodicity measure up to date. Nothing
    here allocates after prepare. */
class InstrumentClassifier
{
public:
    /** Designs the band filters and clears all state, the history included. */
    void prepare (double sampleRate) noexcept;

    /** "Mode" or "Mixing" changed: the smoothed score starts over, at 1 for
        "Basic" (which always scores 1) and at 0 for a drum. */
    void resetSmoothedScore (GateMode mode) noexcept;

    /** "Mixing" or the de-bleed live flag changed: the cymbal likelihood and the
        periodicity measurement start over. */
    void resetForSplitChange() noexcept;

    /** Measures the bands of the undelayed input and of the detector signal (each the
        mean of the channels, or channel 0 alone). In "Basic" only the cymbal
        likelihood moves (it decays); the band fields stay 0. */
    FeatureFrame analyse (float inputMono, float detectorMono, const DetectorLevels& levels,
                          const ClassifierChunkValues& values) noexcept;
    /** The same over a run of at most maxRun samples, in two steps: the bands of the whole
        run first (they depend on the signals alone), then analyseMeasured for each sample
        of the run in turn. */
    void measureBands (const float* const* input, const float* const* detector, int numChannels, int numSamples,
                       const ClassifierChunkValues& values) noexcept;
    FeatureFrame analyseMeasured (int index, const DetectorLevels& levels, const ClassifierChunkValues& values) noexcept;

    /** The undelayed input's bands of one sample of the run measureBands filled (drum modes only). */
    const BandSample& inputBandsAt (int index) const noexcept { return inputBandRun[(size_t) index]; }

    static constexpr int maxRun = 256;

    /** The score to judge before the learned profile scales it: the unsmoothed score
        in LIVE, the smoothed one in MIXING; 1 in "Basic". */
    float score (const FeatureFrame& frame, const DetectorLevels& levels, const GateChunkValues& gate,
                 const ClassifierChunkValues& values) noexcept;

    /** Moves the periodicity countdown on by numSamples and measures when it is due
        (drum modes only). The processor calls it every sample. */
    void advancePeriodicity (int numSamples, const ClassifierChunkValues& values) noexcept;

    float getUnsmoothedScore() const noexcept { return unsmoothedScore; }
    float getSmoothedScore() const noexcept { return smoothedScore.value; }
    float getCymbalLikelihood() const noexcept { return cymbalLikelihood.value; }
    const PeriodicityMeasure& getPeriodicity() const noexcept { return periodicity; }
    const DetectorHistory& getHistory() const noexcept { return history; }

private:
    double sampleRate = 48000.0;

    FeatureBandCoefficients bandCoefficients;
    FeatureBandBank bands;
    FeatureFrame analyseBands (BandSample a, BandSample b, const DetectorLevels& levels,
                               const ClassifierChunkValues& values) noexcept;
    // A run's bands, measured ahead of its samples' analysis.
    std::array<BandSample, maxRun> inputBandRun {}, detectorBandRun {};

    DetectorHistory history;
    PeriodicityMeasure periodicity;

    float lowPeak = 0.0f;
    float lowPeakDecay = 0.0f;
    EnvelopeFollower lowPower, midPower, highPower; // the bands' mean square over about 4 ms
    EnvelopeFollower subDecay;          // rises in 8 ms, falls in 50 ms
    EnvelopeFollower highToMid;         // 10 ms both ways
    EnvelopeFollower cymbalLikelihood;  // rises in 4 ms, falls in 70 ms
    EnvelopeFollower smoothedScore;     // rises in 3 ms, falls in 10 ms
    float unsmoothedScore = 0.0f;
};
} // namespace zolv::dsp

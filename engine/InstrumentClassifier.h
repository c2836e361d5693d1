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
/** Says, sample by sample, whether the sound is the selected drum. Over a run the
    caller runs measureBands and analyseRun, then per sample scoreAt (or, one sample at
    a time, analyse then score); the learned profile may then scale the judged score and
    veto the sound; acceptScore (InstrumentScore.h) judges the result against the
    acceptance levels. Per sample, advancePeriodicity keeps the periodicity measure up to
    date. Nothing here allocates after prepare. */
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
    /** The same over a run of at most maxRun samples, stage by stage: the bands of the
        whole run first (they depend on the signals alone), then, once the detector levels
        of the run are known, analyseRun; then, sample by sample, scoreAt. */
    void measureBands (const float* const* input, const float* const* detector, int numChannels, int numSamples,
                       const ClassifierChunkValues& values) noexcept;
    /** The features of every sample of the run, with the drum's score before the
        periodicity, what a cymbal leaves of it and the acceptance levels: each a stage
        over the whole run, four samples at a time where nothing carries over from one
        sample to the next. */
    void analyseRun (const DetectorLevels* levels, int numSamples, const ClassifierChunkValues& values) noexcept;
    /** One sample of the run analyseRun described. */
    FeatureFrame frameAt (int index) const noexcept;
    float cymbalLikelihoodAt (int index) const noexcept { return features.cymbalLikelihood[(size_t) index]; }
    /** The score of a sample of the run, as score would give for its frame. */
    float scoreAt (int index, const DetectorLevels& levels, const GateChunkValues& gate,
                   const ClassifierChunkValues& values) noexcept;
    AcceptanceLevels acceptanceAt (int index) const noexcept
    {
        return { features.strongLevel[(size_t) index], features.weakLevel[(size_t) index] };
    }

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
    // A run's bands, measured ahead of its samples' analysis.
    std::array<BandSample, maxRun> inputBandRun {}, detectorBandRun {};

    /** A run's features and what is judged from them, one array per field. */
    struct RunFeatures
    {
        using Values = std::array<float, maxRun>;
        Values low, mid, high, lowShare, midShare, centroid, highToMid, smoothedHighToMid, subDecay,
            cymbalLikelihood, transientness, rawScore, cymbalKeep, strongLevel, weakLevel;
    };
    RunFeatures features {};
    bool runIsDrum = false;

    void followRun (const DetectorLevels* levels, int numSamples, const ClassifierChunkValues& values) noexcept;
    void judgeRun (int numSamples, const ClassifierChunkValues& values) noexcept;
    float finishScore (float rawScore, float cymbalKeep, const DetectorLevels& levels, const GateChunkValues& gate,
                       const ClassifierChunkValues& values) noexcept;

    DetectorHistory history;
    PeriodicityMeasure periodicity;

    float lowPeak = 0.0f;
    float lowPeakDecay = 0.0f;
    EnvelopeFollowerLanes bandPower;    // the low, mid and high bands' mean square over about 4 ms
    EnvelopeFollower subDecay;          // rises in 8 ms, falls in 50 ms
    EnvelopeFollower highToMid;         // 10 ms both ways
    EnvelopeFollower cymbalLikelihood;  // rises in 4 ms, falls in 70 ms
    EnvelopeFollower smoothedScore;     // rises in 3 ms, falls in 10 ms
    float unsmoothedScore = 0.0f;
};
} // namespace zolv::dsp

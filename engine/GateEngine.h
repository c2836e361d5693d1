#pragma once

#include "DebleedStage.h"
#include "DrumBandPower.h"
#include "EnvelopeFollower.h"
#include "GateDetector.h"
#include "GateEnvelope.h"
#include "InstrumentClassifier.h"
#include "LearnEngine.h"
#include "LookAheadDelay.h"
#include "OwnHitLevel.h"
#include "OnsetVerdict.h"
#include "ParameterSnapshot.h"
#include "RecognitionHold.h"
#include "SidechainConditioner.h"
#include "TuningValues.h"

#include <array>
#include <functional>

namespace zolv::dsp
{
/** Told what the gate did, sample by sample, by whoever wants to know (the display,
    the tools' traces). Every method is called on the audio thread inside process. */
class GateObserver
{
public:
    virtual ~GateObserver() = default;
    /** The slow detector level of sample i, while the gate is processing and only when
        this flag asks for it (it costs a call per sample). */
    bool wantsDetectorLevels = true;
    virtual void detectorLevel (int /*i*/, float /*slowLevel*/) noexcept {}
    /** Where the gate gain of each sample goes, as the output hears it (64 samples later
        on the linear-phase path), unless null: room for a whole chunk. */
    float* gainTrace = nullptr;
    /** An attack starts; i is where the output hears it, with the judged instrument score. */
    virtual void attack (int /*i*/, float /*judgedScore*/) noexcept {}
};

/** What one chunk is processed with: the parameters and tuning values read once at its
    start, the look-ahead latency in force and whether the gate works at all (a fully
    bypassed plug-in only keeps its delays running). */
struct GateSettings
{
    ParameterSnapshot params;
    TuningSnapshot tuning;
    int latencySamples = 0;
    bool active = true;
};

/** The gate with de-bleed as plain DSP: no plug-in, parameter tree, slots or files.
    Per sample it measures the detector, classifies the sound, decides on a trigger,
    runs the gate envelope and the de-bleed stage, over the audio held back by the
    latency. The caller owns the input and output gains, the bypass and the latency
    it reports. Nothing allocates after prepare. */
class GateEngine
{
public:
    /** `learnNotify` is passed on to the learn engine (see LearnEngine). */
    explicit GateEngine (std::function<void()> learnNotify = {});

    /** Sizes everything for chunks of up to chunkCapacity samples and clears all state. */
    void prepare (double sampleRate, int chunkCapacity, const ParameterSnapshot& params, const TuningSnapshot& tuning);

    /** Starts from these settings without ramping toward them (the first chunk after
        prepare, when a host changed values in between). */
    void snapTo (const ParameterSnapshot& params, const TuningSnapshot& tuning) noexcept;

    /** Processes numSamples (at most the chunk capacity) of one or two channels in place:
        the input becomes the gated, de-bled output, held back by the latency. delayedDry,
        unless null, receives the input held back by the same latency, for a bypass
        crossfade. A NaN or infinite input sample is taken as silence. */
    void process (float* const* channels, float* const* delayedDry, int numChannels, int numSamples,
                  const GateSettings& settings, GateObserver* observer = nullptr) noexcept;

    int getChunkCapacity() const noexcept { return chunkCapacity; }
    double getSampleRate() const noexcept { return sampleRate; }

    LearnEngine& getLearn() noexcept { return learn; }
    const LearnEngine& getLearn() const noexcept { return learn; }
    const SidechainConditioner& getSidechain() const noexcept { return sidechain; }
    const DebleedStage& getDebleed() const noexcept { return debleed; }
    const InstrumentClassifier& getClassifier() const noexcept { return classifier; }
    const GateEnvelope& getEnvelope() const noexcept { return envelope; }

private:
    void resetOnSwitches (const GateSettings& settings) noexcept;
    /** Measures, classifies, triggers and runs the envelope and the de-bleed gains for
        samples start..start+n of the chunk, into the run's gain arrays. */
    void decide (float* const* channels, const float* const* detectorChannels, int numChannels, int start, int n,
                 const GateSettings& settings, const GateChunkValues& gate, const DebleedChunkValues& debleedValues,
                 const ClassifierChunkValues& classifierValues, float previousFloor, float floorStep, int chunkSamples,
                 bool withDebleed, GateObserver* observer) noexcept;

    double sampleRate = 48000.0;
    int chunkCapacity = 0;

    LookAheadDelay lookAheadDelay;
    SidechainConditioner sidechain;
    GateDetector detector;
    GateEnvelope envelope;
    DebleedStage debleed;
    InstrumentClassifier classifier;
    LearnEngine learn;

    // How long a recognition of the drum lasts: for the level that holds the gate open,
    // and for the de-bleed's own, more lenient one.
    static constexpr double recognitionHoldMs = 10.0;
    RecognitionHold strongRecognition, debleedRecognition;

    // MIXING judges the smoothed score, which falls over 10 ms; the learned profile's
    // match that scales it is held as long (it follows a better match at once).
    static constexpr double heldMatchFallSeconds = 0.01;
    EnvelopeFollower heldMatch;

    // How loud the drum's own hits have been, for LIVE to open on a stroke as loud at once.
    OwnHitLevel ownHits;
    // In MIXING, whether a snare onset sounds like the drum's own hits by its first 10 ms.
    OnsetVerdict onsetVerdict;
    // How loud the drum's own band is, for the release to follow it once it has rung out.
    DrumBandPower drumBand;

    // One run of a chunk, stage by stage: the delayed audio, the split's input, and each
    // sample's gate gain and de-bleed gains, and the level of the detector's upper band.
    static constexpr int maxRun = DebleedSplit::maxBlock;
    static_assert (maxRun <= OnsetVerdict::maxRun);
    std::array<std::array<float, maxRun>, 2> delayedRun {}, splitRun {};
    std::array<float, maxRun> gateGainRun {}, highGainRun {}, hfGainRun {}, upperBandRun {};
    std::array<DetectorLevels, maxRun> levelsRun {};

    // "Reduction" ramps from one chunk to the next.
    float floorGain = 0.0f;

    // The linear-phase split delays the gated signal by its centre tap; the observed
    // gain follows it so that it stays aligned with the output.
    std::array<float, DebleedFirTable::centreTap> observedGainDelay {};
    int observedGainIndex = 0;

    // Values of the previous chunk, to notice switches that reset detector state.
    GateMode previousMode = GateMode::basic;
    bool previousMixing = true;
    bool previousDebleedLive = false;
    // The de-bleed stage gave its runs back untouched ("Debleed" 0) and must wake first.
    bool debleedInert = false;
};
} // namespace zolv::dsp

#pragma once

#include "DebleedChunkValues.h"
#include "DebleedGain.h"
#include "DebleedSplit.h"
#include "HighFrequencyCompressor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zolv::dsp
{
/** The de-bleed chain after the gate: the cut (smoothed, moved once per chunk), the
    split per channel, the gain of the band above the cut and the high-frequency
    compressor. */
class DebleedStage
{
public:
    /** Builds the FIR table for the sample rate (allocates; message thread). */
    void prepare (double sampleRate, float initialCutHz);
    /** Back to open gains and empty filters ("Mixing" or the live split switched). */
    void reset() noexcept;

    /** Moves the cut toward the chunk's target by n samples and applies it. */
    void beginChunk (const DebleedChunkValues& v, int numSamples) noexcept;

    /** The gain for the band above the cut on this sample. */
    float highBandGain (const DebleedSampleInputs& in, const DebleedChunkValues& v, float upperBandLevel) noexcept
    {
        return gain.process (in, v, upperBandLevel);
    }
    /** Follows the upper band of a run of the detector signal, for highBandGain. */
    void followUpperBand (const float* const* detector, int numChannels, const DebleedChunkValues& v, float* levels,
                          int numSamples) noexcept
    {
        gain.followUpperBand (detector, numChannels, v, levels, numSamples);
    }
    /** The high-frequency compressor's gains for a run of the delayed dry audio. While
        the compressor does nothing ("Debleed" up to 50) its follower stands still and
        the run is kept; once it works again, the follower starts over on what was kept. */
    void compressorGains (const float* const* dry, int numChannels, const DebleedChunkValues& v, float* gains,
                          int numSamples) noexcept;

    /** Gates a run of at most DebleedSplit::maxBlock samples of one or two channels (the
        split's input times the gate gain of each sample), splits it, applies each
        sample's gains and writes the result to out. */
    void processRun (const float* const* splitInput, int numChannels, const float* gateGains, const float* highGains,
                     const float* hfGains, bool linearPhase, float* const* out, int numSamples) noexcept;

    /** "Debleed" at 0 with the band gain settled at 1: every gain is exactly 1, so the
        stage gives the gated signal back as it is, and only keeps what it needs to wake. */
    bool isInert (const DebleedChunkValues& v) const noexcept
    {
        return ! v.active && v.hfAmount <= 0.0f && v.upperAmount <= 0.0f && gain.hasSettledOpen();
    }

    /** A run of the inert stage: see DebleedGain::skipRun. */
    void skipRun (int numSamples, float lastSlowLevel, float thresholdGain) noexcept
    {
        gain.skipRun (numSamples, lastSlowLevel, thresholdGain);
    }

    /** The inert stage's run: the gated signal (64 samples back on the linear-phase path,
        whose FIR keeps hearing it), its filters and followers left alone. The last samples
        it gives out and the detector's are kept for wake. */
    void passInert (const float* const* splitInput, const float* const* detector, int numChannels,
                    const float* gateGains, bool linearPhase, float* const* out, int numSamples) noexcept;

    /** The first run after inert ones: the filters and followers that stood still start
        over on the kept signals, so they carry the sound of the moment, not silence or a
        stale state (either would come out of the band as a click). */
    void wake (int numChannels, const DebleedChunkValues& v) noexcept;

    /** While the plug-in is bypassed and the stage rests: the split and the compressor's
        filters keep hearing one channel's gated signal (no FIR is computed), so that when
        processing resumes, their memory holds the audio of that moment, not of the moment
        the bypass began; the old audio would come out as a click. */
    void rest (int channel, const float* splitInput, float gateGain, bool linearPhase, int numSamples) noexcept;

    float getCutInUse() const noexcept { return cutInUse; }
    int getFirIndex() const noexcept { return firIndex; }
    const DebleedFirTable& getFirTable() const noexcept { return firTable; }
    const DebleedGain& getGain() const noexcept { return gain; }

private:
    void applyCut (float cutHz) noexcept;

    DebleedFirTable firTable;
    std::array<DebleedSplit, 2> splits;
    DebleedGain gain;
    HighFrequencyCompressor compressor;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> cut;
    // One run's gated signal and its low band.
    std::array<std::array<float, DebleedSplit::maxBlock>, 2> gated {}, low {};
    float cutInUse = -1.0f;
    int firIndex = -1;

    // The last samples the inert stage gave out and the detector samples it was given.
    static constexpr int keptSamples = DebleedSplit::maxBlock;
    std::array<std::array<float, keptSamples>, 2> keptOutput {}, keptDetector {};
    int keptIndex = 0;
    // The last delayed dry samples the resting compressor was given.
    std::array<std::array<float, keptSamples>, 2> keptDry {};
    int keptDryIndex = 0;
    // The compressor's follower of the dry audio stood still (it was not working) and
    // must start over.
    bool dryAsleep = false;
};
} // namespace zolv::dsp

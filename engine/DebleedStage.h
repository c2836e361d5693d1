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
    float highBandGain (const DebleedSampleInputs& in, const DebleedChunkValues& v) noexcept { return gain.process (in, v); }
    /** The high-frequency compressor's gain on this sample, from the delayed dry audio. */
    float compressorGain (const float* dry, int numChannels, const DebleedChunkValues& v) noexcept
    {
        return compressor.gainFor (dry, numChannels, v);
    }

    /** Splits one channel's gated sample, applies the gains and returns the result. */
    float processChannel (int channel, float gated, bool linearPhase, float highGain, float hfGain) noexcept
    {
        auto& split = splits[(size_t) channel];
        const auto bands = linearPhase ? split.splitLinearPhase (gated) : split.splitLive (gated);
        return compressor.apply (channel, DebleedSplit::recombine (bands, highGain), hfGain);
    }

    /** While the plug-in is bypassed and the stage rests: the split and the compressor's
        filters keep hearing one channel's gated signal (no FIR is computed), so that when
        processing resumes, their memory holds the audio of that moment, not of the moment
        the bypass began; the old audio would come out as a click. */
    void rest (int channel, float gated, bool linearPhase) noexcept
    {
        auto& split = splits[(size_t) channel];
        if (linearPhase)
            split.pushLinearPhase (gated);
        else
            split.splitLive (gated);
        compressor.follow (channel, gated);
    }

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
    float cutInUse = -1.0f;
    int firIndex = -1;
};
} // namespace zolv::dsp

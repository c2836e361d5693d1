/*
 * Turns the gate's gains into finished audio: each channel is multiplied by the gate gain, split
 * at the cut, its high band scaled by the de-bleed gain, and the band above the compressor's own
 * filter scaled by a second gain. The cut moves once per chunk in beginChunk, and the gains reach
 * processRun as one value per sample. passInert gives out the gated signal with neither gain
 * applied and records rings, from which wake rebuilds the filter states before processRun takes
 * over again. The buffers gated and low double as scratch space in wake and compressorGains, so
 * both must finish before processRun fills them.
 */
#include "DebleedStage.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
void DebleedStage::prepare (double sampleRate, float initialCutHz)
{
    firTable.build (sampleRate);
    for (auto& split : splits)
        split.prepare (sampleRate);
    gain.prepare (sampleRate);
    compressor.prepare (sampleRate);

    cut.reset ((int) std::floor (0.03 * sampleRate));
    cut.setCurrentAndTargetValue (initialCutHz);
    // Neither value can match a real index or a clamped cut (20 Hz at least), so applyCut hands
    // every split its cutoff and a pointer into the newly built table. Without this, an unchanged
    // cut would leave the splits on the old coefficients.
    firIndex = -1;
    cutInUse = -1.0f;
    applyCut (initialCutHz);
}

void DebleedStage::reset() noexcept
{
    for (auto& split : splits)
        split.reset();
    gain.reset();
    compressor.reset();
}

void DebleedStage::beginChunk (const DebleedChunkValues& v, int numSamples) noexcept
{
    cut.setTargetValue (v.cutHz);
    // Advances the smoother by the whole chunk at once: the cut is constant within a chunk and
    // steps between chunks. At 48 kHz the 30 ms glide is 1440 samples, so chunks of 144 would
    // cross it in ten steps.
    cut.skip (numSamples);
    applyCut (cut.getCurrentValue());
}

namespace
{
    // Keeps the last samples of a run in a ring of keptSamples (a run is never longer).
    template <size_t size>
    void keep (std::array<float, size>& ring, int index, const float* samples, int numSamples) noexcept
    {
        // The run may wrap: in a ring of 8 at index 6, a run of 5 puts 2 samples at the end and 3
        // at the front. The index is left to the caller, since the channels share it and it may
        // advance only after the last one.
        const auto first = std::min (numSamples, (int) size - index);
        std::copy (samples, samples + first, ring.begin() + index);
        std::copy (samples + first, samples + numSamples, ring.begin());
    }

    // A ring's samples, oldest first (the next to be written is the oldest).
    template <size_t size>
    void unroll (const std::array<float, size>& ring, int index, float* into) noexcept
    {
        std::copy (ring.begin() + index, ring.end(), into);
        std::copy (ring.begin(), ring.begin() + index, into + (size - (size_t) index));
    }
} // namespace

void DebleedStage::compressorGains (const float* const* dry, int numChannels, const DebleedChunkValues& v,
                                    float* gains, int numSamples) noexcept
{
    if (! HighFrequencyCompressor::isWorking (v))
    {
        for (int channel = 0; channel < numChannels; ++channel)
            keep (keptDry[(size_t) channel], keptDryIndex, dry[channel], numSamples);
        // The mask wraps the index correctly only while keptSamples is a power of two.
        keptDryIndex = (keptDryIndex + numSamples) & (keptSamples - 1);
        dryAsleep = true;
    }
    else if (dryAsleep)
    {
        // The kept dry audio, oldest first, into the run buffers (free until the split).
        for (int channel = 0; channel < numChannels; ++channel)
            unroll (keptDry[(size_t) channel], keptDryIndex, gated[(size_t) channel].data());
        const float* kept[2] = { gated[0].data(), gated[1].data() };
        // The ring ends just before this run, so the follower catches up on the past and gainsFor
        // then continues with the present samples.
        compressor.restartFollower (kept, numChannels, v, low[0].data(), keptSamples);
        dryAsleep = false;
    }
    compressor.gainsFor (dry, numChannels, v, gains, numSamples);
}

void DebleedStage::processRun (const float* const* splitInput, int numChannels, const float* gateGains,
                               const float* highGains, const float* hfGains, bool linearPhase, float* const* out,
                               int numSamples) noexcept
{
    using Lanes = StateVariablePair::Lanes;
    const auto stereo = numChannels > 1;
    // All gating is done before the first write to out, so the later steps read only the copy.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            gated[(size_t) channel][(size_t) i] = splitInput[channel][i] * gateGains[i];

    // Each channel's own arithmetic, both channels in the lanes of one register: the
    // split's filter, then the compressor's on what the split gives.
    auto* second = stereo ? out[1] : out[0];
    // In mono both lanes carry channel 0's samples and refer to the same filter; only lane 0 is
    // written out.
    StateVariablePair upper (compressor.getProcessedHighPass (0), compressor.getProcessedHighPass (stereo ? 1 : 0));
    const auto compress = [&upper, hfGains, out, second, stereo] (int i, Lanes processed)
    {
        // The filter runs even when the gain leaves the sample alone, so its state is current once
        // the gain drops. A gain of 0.5 takes away half of the band above.
        const auto above = upper.processHighPass (processed);
        const auto hfGain = hfGains[i];
        const auto result = hfGain < 0.9999f ? processed + (hfGain - 1.0f) * above : processed;
        out[0][i] = result[0];
        if (stereo)
            second[i] = result[1];
    };

    if (linearPhase)
    {
        // out holds the aligned input until each sample is recombined in place.
        for (int channel = 0; channel < numChannels; ++channel)
            splits[(size_t) channel].splitLinearPhase (gated[(size_t) channel].data(), low[(size_t) channel].data(),
                                                       out[channel], numSamples);
        const auto& low1 = low[stereo ? 1 : 0];
        for (int i = 0; i < numSamples; ++i)
        {
            const Lanes whole { out[0][i], second[i], 0.0f, 0.0f };
            const Lanes lowBand { low[0][(size_t) i], low1[(size_t) i], 0.0f, 0.0f };
            // whole - lowBand is the high band, so a gain of 0.25 removes three quarters of it and
            // leaves low + 0.25 x high.
            compress (i, whole + (whole - lowBand) * (highGains[i] - 1.0f));
        }
    }
    else
    {
        auto& firstSplit = splits[0].getLiveHighPass();
        StateVariablePair split (firstSplit, stereo ? splits[1].getLiveHighPass() : firstSplit);
        const auto& gated1 = gated[stereo ? 1 : 0];
        for (int i = 0; i < numSamples; ++i)
        {
            const Lanes whole { gated[0][(size_t) i], gated1[(size_t) i], 0.0f, 0.0f };
            compress (i, whole + split.processHighPass (whole) * (highGains[i] - 1.0f));
        }
    }
}

void DebleedStage::passInert (const float* const* splitInput, const float* const* detector, int numChannels,
                              const float* gateGains, bool linearPhase, float* const* out, int numSamples) noexcept
{
    // The detector first: in "Basic" it is the very buffer the output goes to.
    for (int channel = 0; channel < numChannels; ++channel)
        keep (keptDetector[(size_t) channel], keptIndex, detector[channel] != nullptr ? detector[channel] : detector[0], numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // The linear-phase path gives the gated signal back from its FIR line.
        auto* gatedTo = linearPhase ? gated[(size_t) channel].data() : out[channel];
        for (int i = 0; i < numSamples; ++i)
            gatedTo[i] = splitInput[channel][i] * gateGains[i];
        // The null low band skips the FIR's arithmetic, but its memory still advances and the
        // output keeps its 64-sample delay.
        if (linearPhase)
            splits[(size_t) channel].splitLinearPhase (gatedTo, nullptr, out[channel], numSamples);
        keep (keptOutput[(size_t) channel], keptIndex, out[channel], numSamples);
    }
    // Advances once, after both rings of every channel, because the detector and output rings
    // share this index.
    keptIndex = (keptIndex + numSamples) & (keptSamples - 1);
}

void DebleedStage::wake (int numChannels, const DebleedChunkValues& v) noexcept
{
    // The kept rings, oldest first, into the run buffers (free until the next run).
    for (int channel = 0; channel < numChannels; ++channel)
        unroll (keptDetector[(size_t) channel], keptIndex, gated[(size_t) channel].data());
    const float* detector[2] = { gated[0].data(), gated[1].data() };
    // Must come before the loop below, which overwrites the detector samples in gated with the
    // kept output.
    gain.restartUpperBand (detector, numChannels, v, low[0].data(), keptSamples);

    // What the stage gave out is what its split and the compressor's filter heard.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        unroll (keptOutput[(size_t) channel], keptIndex, gated[(size_t) channel].data());
        auto& split = splits[(size_t) channel].getLiveHighPass();
        auto& upper = compressor.getProcessedHighPass (channel);
        split.reset();
        upper.reset();
        for (const auto x : gated[(size_t) channel])
        {
            // The results are dropped; only the filter states matter. The FIR's memory needs no
            // replay, as passInert feeds it on the linear-phase path.
            split.processHighPass (x);
            upper.processHighPass (x);
        }
    }
}

// Feeds one channel's filters and the compressor at a constant gate gain without producing output,
// so that their memories follow the audio.
void DebleedStage::rest (int channel, const float* splitInput, float gateGain, bool linearPhase, int numSamples) noexcept
{
    auto& channelGated = gated[(size_t) channel];
    auto& split = splits[(size_t) channel];
    for (int i = 0; i < numSamples; ++i)
        channelGated[(size_t) i] = splitInput[i] * gateGain;

    if (linearPhase)
        split.pushLinearPhase (channelGated.data(), numSamples);
    else
        for (int i = 0; i < numSamples; ++i)
            split.splitLive (channelGated[(size_t) i]);
    for (int i = 0; i < numSamples; ++i)
        compressor.follow (channel, channelGated[(size_t) i]);
}

void DebleedStage::applyCut (float cutHz) noexcept
{
    // Clamping before the comparison means that a cut moving beyond either limit causes no filter
    // updates.
    const auto clamped = std::clamp (cutHz, firTable.lowestCut(), firTable.highestCut());
    if (clamped != cutInUse)
    {
        cutInUse = clamped;
        for (auto& split : splits)
            split.setCutoff (clamped);
    }

    // Only a pointer (and its reference count) changes on the audio thread.
    const auto index = firTable.indexFor (clamped);
    // Nearby cuts share an entry: with a top cut of 20 kHz, 325 Hz and 330 Hz both give 103, and
    // 335 Hz gives 104. The table holds its own reference to each entry, so letting go of the
    // previous one during a chunk frees no memory.
    if (index != firIndex)
    {
        firIndex = index;
        for (auto& split : splits)
            split.setFirCoefficients (firTable.sharedEntry (index));
    }
}
} // namespace zolv::dsp

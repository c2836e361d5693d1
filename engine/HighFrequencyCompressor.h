#pragma once

#include "DebleedChunkValues.h"

#include "StateVariableFilter.h"

#include <array>

namespace zolv::dsp
{
/** Above "Debleed" 50, tames loud upper content: a follower of the dry audio above
    1 kHz sets a cut of up to 12 dB that is applied above 350 Hz of the processed
    signal. Kicks are spared most, snares least. */
class HighFrequencyCompressor
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    /** Whether it does anything at all: above "Debleed" 50 (below, every gain is 1). */
    static bool isWorking (const DebleedChunkValues& v) noexcept { return v.upperAmount > 0.00001f; }

    /** Follows a run of the delayed dry audio: each sample's gain for the band above 350 Hz into gains. */
    void gainsFor (const float* const* dry, int numChannels, const DebleedChunkValues& v, float* gains,
                   int numSamples) noexcept;

    /** Clears the follower of the dry audio and its filter and follows a stretch of the
        dry audio from there (waking after it rested); scratch takes the followed levels. */
    void restartFollower (const float* const* dry, int numChannels, const DebleedChunkValues& v, float* scratch,
                          int numSamples) noexcept;

    /** Applies the gain to one channel's processed sample; the filter runs every sample. */
    float apply (int channel, float processed, float hfGain) noexcept
    {
        const auto upper = processedHighPass[(size_t) channel].processHighPass (processed);
        return hfGain < 0.9999f ? processed + (hfGain - 1.0f) * upper : processed;
    }

    /** Runs the processed signal's filter alone (while the plug-in is bypassed). */
    void follow (int channel, float processed) noexcept { processedHighPass[(size_t) channel].processHighPass (processed); }

    /** The filter apply runs on a channel's processed signal, for running both channels'
        side by side. */
    StateVariableFilter& getProcessedHighPass (int channel) noexcept { return processedHighPass[(size_t) channel]; }

private:
    /** The dry audio's upper band followed over a run, each sample's level into levels. */
    void follow (const float* const* dry, int numChannels, const DebleedChunkValues& v, float* levels,
                 int numSamples) noexcept;
    /** The gain for a followed level of the upper band. */
    static float gainForLevel (float followed, const DebleedChunkValues& v) noexcept;

    std::array<StateVariableFilter, 2> dryHighPass, processedHighPass;
    float follower = 0.0f;
};
} // namespace zolv::dsp

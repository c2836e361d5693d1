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

    /** Follows the delayed dry audio for this sample and returns the gain for the band above 350 Hz. */
    float gainFor (const float* dry, int numChannels, const DebleedChunkValues& v) noexcept;

    /** Applies the gain to one channel's processed sample; the filter runs every sample. */
    float apply (int channel, float processed, float hfGain) noexcept
    {
        const auto upper = processedHighPass[(size_t) channel].processHighPass (processed);
        return hfGain < 0.9999f ? processed + (hfGain - 1.0f) * upper : processed;
    }

    /** Runs the processed signal's filter alone (while the plug-in is bypassed). */
    void follow (int channel, float processed) noexcept { processedHighPass[(size_t) channel].processHighPass (processed); }

private:
    std::array<StateVariableFilter, 2> dryHighPass, processedHighPass;
    float follower = 0.0f;
};
} // namespace zolv::dsp

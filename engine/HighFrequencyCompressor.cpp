#include "HighFrequencyCompressor.h"

#include "DspHelpers.h"
#include "EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
void HighFrequencyCompressor::prepare (double sampleRate)
{
    for (auto* filters : { &dryHighPass, &processedHighPass })
        for (auto& filter : *filters)
        {
            filter.prepare (sampleRate);
            filter.setResonance (1.0f / std::sqrt (2.0f));
        }
    for (auto& filter : dryHighPass)
        filter.setCutoffFrequency ((float) std::min (1000.0, 0.49 * sampleRate));
    for (auto& filter : processedHighPass)
        filter.setCutoffFrequency ((float) std::min (350.0, 0.49 * sampleRate));
    reset();
}

void HighFrequencyCompressor::reset() noexcept
{
    for (auto* filters : { &dryHighPass, &processedHighPass })
        for (auto& filter : *filters)
            filter.reset();
    follower = 0.0f;
}

void HighFrequencyCompressor::gainsFor (const float* const* dry, int numChannels, const DebleedChunkValues& v,
                                        float* gains, int numSamples) noexcept
{
    if (! isWorking (v))
    {
        std::fill (gains, gains + numSamples, 1.0f);
        return;
    }

    // The follower over the run first, into gains; then each followed level becomes its gain.
    follow (dry, numChannels, v, gains, numSamples);
    for (int i = 0; i < numSamples; ++i)
        gains[i] = gainForLevel (gains[i], v);
}

void HighFrequencyCompressor::restartFollower (const float* const* dry, int numChannels, const DebleedChunkValues& v,
                                               float* scratch, int numSamples) noexcept
{
    for (auto& filter : dryHighPass)
        filter.reset();
    follower = 0.0f;
    follow (dry, numChannels, v, scratch, numSamples);
}

void HighFrequencyCompressor::follow (const float* const* dry, int numChannels, const DebleedChunkValues& v,
                                      float* levels, int numSamples) noexcept
{
    // The follower in a local, so the stores to levels do not make the compiler fetch it again.
    const auto stereo = numChannels > 1;
    const auto* second = stereo ? dry[1] : dry[0];
    StateVariablePair highPass (dryHighPass[0], dryHighPass[stereo ? 1 : 0]);
    EnvelopeFollower followed { v.hfFollowerAttack, v.hfFollowerRelease, follower };
    for (int i = 0; i < numSamples; ++i)
    {
        const auto bands = highPass.processHighPass (StateVariablePair::Lanes { dry[0][i], second[i], 0.0f, 0.0f });
        auto level = std::abs (bands[0]);
        if (stereo)
            level = 0.5f * (level + std::abs (bands[1]));
        levels[i] = followed.process (level);
    }
    follower = followed.value;
}

float HighFrequencyCompressor::gainForLevel (float followed, const DebleedChunkValues& v) noexcept
{
    // Below the reference the cut is 0 dB: no need for the logarithm.
    if (followed <= v.compressorQuietLevel)
        return 1.0f;
    // And from 18 dB over it the cut is the deepest, the same on every sample.
    if (followed >= v.compressorLoudLevel)
        return v.compressorLoudGain;

    const auto levelDb = std::max (20.0f * std::log10 (std::max (followed, 1.0e-9f)), -100.0f);
    const auto x = std::clamp (std::clamp ((levelDb - v.compressorReferenceDecibels) / 18.0f, 0.0f, 1.0f) * v.compressorModeFactor, 0.0f, 1.0f);
    return decibelsToGain (-12.0f * v.upperAmount * x);
}
} // namespace zolv::dsp

#include "HighFrequencyCompressor.h"

#include "DspHelpers.h"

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

float HighFrequencyCompressor::gainFor (const float* dry, int numChannels, const DebleedChunkValues& v) noexcept
{
    if (v.upperAmount <= 0.00001f)
        return 1.0f;

    auto level = std::abs (dryHighPass[0].processHighPass (dry[0]));
    if (numChannels > 1)
        level = 0.5f * (level + std::abs (dryHighPass[1].processHighPass (dry[1])));

    const auto k = level > follower ? v.hfFollowerAttack : v.hfFollowerRelease;
    follower = (1.0f - k) * level + k * follower;

    // Below the reference the cut is 0 dB: no need for the logarithm.
    if (follower <= v.compressorQuietLevel)
        return 1.0f;

    const auto levelDb = std::max (20.0f * std::log10 (std::max (follower, 1.0e-9f)), -100.0f);
    const auto x = std::clamp (std::clamp ((levelDb - v.compressorReferenceDecibels) / 18.0f, 0.0f, 1.0f) * v.compressorModeFactor, 0.0f, 1.0f);
    return decibelsToGain (-12.0f * v.upperAmount * x);
}
} // namespace zolv::dsp

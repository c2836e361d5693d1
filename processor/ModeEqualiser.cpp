/*
 * Filters up to two channels in place through a fixed chain of biquads: high-pass, four peak
 * bands, low-pass, with a second section of each pass filter that runs while mixing is on. The
 * update step compares the record with the values of the last design and recomputes coefficients
 * when they differ. Coefficients are shared by both channels, while each channel keeps its own
 * filter state, which a redesign leaves running.
 */
#include "ModeEqualiser.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
namespace
{
    std::array<float, 10> cacheValuesOf (const EqualiserRecord& r) noexcept
    {
        return { r.highPassHz, r.lowPassHz,
                 r.bands[0].hz, r.bands[0].decibels, r.bands[1].hz, r.bands[1].decibels,
                 r.bands[2].hz, r.bands[2].decibels, r.bands[3].hz, r.bands[3].decibels };
    }
} // namespace

void ModeEqualiser::prepare (double newSampleRate, const EqualiserRecord& record, GateMode mode, bool mixing) noexcept
{
    sampleRate = newSampleRate;
    reset();
    // Forces a design even for an unchanged record, because the coefficients also depend on the
    // sample rate, which the cache does not compare.
    designed = false;
    design (record, mode, mixing);
}

void ModeEqualiser::reset() noexcept
{
    for (auto& channel : state)
        for (auto& stage : channel)
            stage.reset();
}

bool ModeEqualiser::differsFromCache (const EqualiserRecord& record, GateMode mode, bool mixing) const noexcept
{
    if (! designed || mode != cachedMode || mixing != cachedMixing)
        return true;

    // Compares with the last design, not the last call, so slow drift still counts: from 100 Hz,
    // 100.006 is ignored but 100.012 triggers a redesign.
    const auto values = cacheValuesOf (record);
    for (size_t i = 0; i < values.size(); ++i)
        if (std::abs (values[i] - cachedValues[i]) > 0.01f)
            return true;

    return false;
}

bool ModeEqualiser::update (const EqualiserRecord& record, GateMode mode, bool mixing) noexcept
{
    if (! differsFromCache (record, mode, mixing))
        return false;

    design (record, mode, mixing);
    return true;
}

void ModeEqualiser::design (const EqualiserRecord& record, GateMode mode, bool mixing) noexcept
{
    // Low sample rates would put a corner at or past Nyquist, where the designs break down.
    auto belowNyquist = [this] (float hz) { return std::min ((double) hz, 0.49 * sampleRate); };

    stages[highPassA] = stages[highPassB] = biquad::highPass (belowNyquist (record.highPassHz), sampleRate);

    for (int band = 0; band < 4; ++band)
    {
        const auto& b = record.bands[(size_t) band];
        stages[(size_t) (band1 + band)] = biquad::peak (belowNyquist (b.hz), b.q, b.decibels, sampleRate);
    }

    // At a 22,050 Hz sample rate a 20,000 Hz corner is limited to 10,804.5 Hz.
    stages[lowPassA] = stages[lowPassB] = biquad::lowPass (belowNyquist (record.lowPassHz), sampleRate);

    bypassed.fill (false);
    // Both sections of a pass filter have equal coefficients, so running the second doubles the
    // slope in decibels.
    bypassed[highPassB] = bypassed[lowPassB] = ! mixing;

    designed = true;
    cachedMode = mode;
    cachedMixing = mixing;
    cachedValues = cacheValuesOf (record);
}

void ModeEqualiser::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
    {
        auto& channelState = state[(size_t) channel];
        auto* samples = channels[channel];

        for (size_t stage = 0; stage < numStages; ++stage)
        {
            if (bypassed[stage])
                continue;

            // Works on local copies; the state must be written back after the loop, or the next
            // block would start from old filter memory.
            const auto c = stages[stage];
            auto s = channelState[stage];
            for (int i = 0; i < numSamples; ++i)
                samples[i] = s.process (samples[i], c);
            channelState[stage] = s;
        }
    }
}

double ModeEqualiser::magnitudeAt (double frequency) const noexcept
{
    double magnitude = 1.0;
    for (size_t stage = 0; stage < numStages; ++stage)
        if (! bypassed[stage])
            magnitude *= stages[stage].magnitudeAt (frequency, sampleRate);
    // The stages run in series, so their gains multiply; a skipped stage counts as 1.
    return magnitude;
}
} // namespace zolv::dsp

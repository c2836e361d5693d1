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

    stages[lowPassA] = stages[lowPassB] = biquad::lowPass (belowNyquist (record.lowPassHz), sampleRate);

    bypassed.fill (false);
    bypassed[highPassB] = bypassed[lowPassB] = ! mixing;

    designed = true;
    cachedMode = mode;
    cachedMixing = mixing;
    cachedValues = cacheValuesOf (record);
}

namespace
{
    // All running stages of one channel in a single pass over the samples: each
    // sample's stages chain, but consecutive samples overlap in the pipeline, where a
    // pass per stage would wait on every multiply-add of its own feedback.
    template <int numActive>
    void runStages (float* samples, int numSamples, const BiquadCoefficients* c, BiquadState* s) noexcept
    {
        std::array<BiquadState, (size_t) numActive> local;
        std::copy (s, s + numActive, local.begin());

        for (int i = 0; i < numSamples; ++i)
        {
            auto x = samples[i];
            for (size_t k = 0; k < local.size(); ++k)
                x = local[k].process (x, c[k]);
            samples[i] = x;
        }

        std::copy (local.begin(), local.end(), s);
    }

    // Both channels at once, one per SIMD lane: each lane does exactly one channel's
    // arithmetic, so the result is that of two passes of runStages.
    template <int numActive>
    void runStagesStereo (float* left, float* right, int numSamples, const BiquadCoefficients* c,
                          BiquadState* sLeft, BiquadState* sRight) noexcept
    {
        using Lanes = float __attribute__ ((vector_size (16)));
        struct Stage
        {
            Lanes b0, b1, b2, a1, a2, s1, s2;
        };
        std::array<Stage, (size_t) numActive> stages;
        for (size_t k = 0; k < stages.size(); ++k)
        {
            const auto& ck = c[k];
            stages[k] = { Lanes { ck.b0, ck.b0, 0.0f, 0.0f }, Lanes { ck.b1, ck.b1, 0.0f, 0.0f },
                          Lanes { ck.b2, ck.b2, 0.0f, 0.0f }, Lanes { ck.a1, ck.a1, 0.0f, 0.0f },
                          Lanes { ck.a2, ck.a2, 0.0f, 0.0f }, Lanes { sLeft[k].s1, sRight[k].s1, 0.0f, 0.0f },
                          Lanes { sLeft[k].s2, sRight[k].s2, 0.0f, 0.0f } };
        }

        for (int i = 0; i < numSamples; ++i)
        {
            Lanes x = { left[i], right[i], 0.0f, 0.0f };
            for (auto& st : stages)
            {
                const auto y = st.b0 * x + st.s1;
                st.s1 = st.b1 * x - st.a1 * y + st.s2;
                st.s2 = st.b2 * x - st.a2 * y;
                x = y;
            }
            left[i] = x[0];
            right[i] = x[1];
        }

        for (size_t k = 0; k < stages.size(); ++k)
        {
            sLeft[k] = { stages[k].s1[0], stages[k].s2[0] };
            sRight[k] = { stages[k].s1[1], stages[k].s2[1] };
        }
    }
} // namespace

void ModeEqualiser::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    // The running stages, in order, packed together.
    std::array<BiquadCoefficients, numStages> active;
    std::array<size_t, numStages> activeIndex {};
    int numActive = 0;
    for (size_t stage = 0; stage < numStages; ++stage)
        if (! bypassed[stage])
        {
            activeIndex[(size_t) numActive] = stage;
            active[(size_t) numActive++] = stages[stage];
        }

    if (numChannels >= 2 && (numActive == numStages || numActive == numStages - 2))
    {
        std::array<std::array<BiquadState, numStages>, 2> packed;
        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < numActive; ++k)
                packed[(size_t) channel][(size_t) k] = state[(size_t) channel][activeIndex[(size_t) k]];

        if (numActive == numStages)
            runStagesStereo<numStages> (channels[0], channels[1], numSamples, active.data(), packed[0].data(), packed[1].data());
        else
            runStagesStereo<numStages - 2> (channels[0], channels[1], numSamples, active.data(), packed[0].data(), packed[1].data());

        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < numActive; ++k)
                state[(size_t) channel][activeIndex[(size_t) k]] = packed[(size_t) channel][(size_t) k];
        return;
    }

    for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
    {
        auto& channelState = state[(size_t) channel];
        std::array<BiquadState, numStages> packed;
        for (int k = 0; k < numActive; ++k)
            packed[(size_t) k] = channelState[activeIndex[(size_t) k]];

        auto* samples = channels[channel];
        if (numActive == numStages)
            runStages<numStages> (samples, numSamples, active.data(), packed.data());
        else if (numActive == numStages - 2)
            runStages<numStages - 2> (samples, numSamples, active.data(), packed.data());
        else
            for (int k = 0; k < numActive; ++k)
                runStages<1> (samples, numSamples, active.data() + k, packed.data() + k);

        for (int k = 0; k < numActive; ++k)
            channelState[activeIndex[(size_t) k]] = packed[(size_t) k];
    }
}

double ModeEqualiser::magnitudeAt (double frequency) const noexcept
{
    double magnitude = 1.0;
    for (size_t stage = 0; stage < numStages; ++stage)
        if (! bypassed[stage])
            magnitude *= stages[stage].magnitudeAt (frequency, sampleRate);
    return magnitude;
}
} // namespace zolv::dsp

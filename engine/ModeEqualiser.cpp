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
    using Lanes = float __attribute__ ((vector_size (16)));
    using LaneMask = int __attribute__ ((vector_size (16)));

    // Which lane of the previous register's outputs (0..3) or of this one's (4..7) feeds
    // each lane of a register: its first stage's lanes take the previous register's last
    // stage, the others the stage before them in this register.
    constexpr int laneSource (int numChannels, int fromPrevious, int lane) noexcept
    {
        return lane < numChannels ? fromPrevious + lane : 4 + lane - numChannels;
    }

    template <int numChannels, int fromPrevious>
    inline Lanes stageInputs (Lanes previous, Lanes own) noexcept
    {
        return __builtin_shufflevector (previous, own, laneSource (numChannels, fromPrevious, 0),
                                        laneSource (numChannels, fromPrevious, 1), laneSource (numChannels, fromPrevious, 2),
                                        laneSource (numChannels, fromPrevious, 3));
    }

    // The running stages as a pipeline across the lanes of a few registers: each register
    // holds four consecutive stage-and-channel pairs (two stages of a stereo signal, four
    // of a mono one), and at step t stage s works on sample t - s, taking what the stage
    // before it gave one step earlier. So every stage steps at once, where stage after
    // stage would wait on each one's multiply-add. Each lane does exactly one stage's
    // arithmetic for one channel (that of BiquadState::process), so every output is what
    // the stages in series give. At the start and end of a run, the steps where a stage
    // has no sample yet or none left keep that stage's state as it was.
    template <int numChannels, int numRegisters>
    void runPipelined (float* const* channels, int numSamples, int numActive, const BiquadCoefficients* c,
                       BiquadState* const* states) noexcept
    {
        constexpr int stagesPerRegister = 4 / numChannels;
        struct Register
        {
            Lanes b0, b1, b2, a1, a2, s1, s2, y;
        };

        std::array<Register, (size_t) numRegisters> registers {};
        std::array<LaneMask, (size_t) numRegisters> stageOf {};
        for (int j = 0; j < numRegisters; ++j)
            for (int lane = 0; lane < 4; ++lane)
            {
                auto& r = registers[(size_t) j];
                const auto stage = j * stagesPerRegister + lane / numChannels;
                const auto channel = lane % numChannels;
                stageOf[(size_t) j][lane] = stage;
                if (stage >= numActive)
                {
                    r.b0[lane] = 1.0f; // past the last stage: passes through, never read
                    continue;
                }
                r.b0[lane] = c[stage].b0;
                r.b1[lane] = c[stage].b1;
                r.b2[lane] = c[stage].b2;
                r.a1[lane] = c[stage].a1;
                r.a2[lane] = c[stage].a2;
                r.s1[lane] = states[channel][stage].s1;
                r.s2[lane] = states[channel][stage].s2;
            }

        // Where a register's first stage finds its input: the previous register's last
        // stage (or, for the first register, the input) sits in these lanes.
        constexpr auto fromPrevious = (stagesPerRegister - 1) * numChannels;

        const auto last = numActive - 1;
        const auto lastRegister = (size_t) (last / stagesPerRegister);
        const auto lastLane = (last % stagesPerRegister) * numChannels;
        for (int t = 0; t < numSamples + last; ++t)
        {
            Lanes input {};
            if (t < numSamples)
                for (int channel = 0; channel < numChannels; ++channel)
                    input[fromPrevious + channel] = channels[channel][t];

            std::array<Lanes, (size_t) numRegisters> x;
            for (size_t j = 0; j < x.size(); ++j)
                x[j] = stageInputs<numChannels, fromPrevious> (j == 0 ? input : registers[j - 1].y, registers[j].y);

            const auto everyStageHasASample = t >= last && t < numSamples;
            for (size_t j = 0; j < x.size(); ++j)
            {
                auto& r = registers[j];
                const auto y = r.b0 * x[j] + r.s1;
                const auto s1 = r.b1 * x[j] - r.a1 * y + r.s2;
                const auto s2 = r.b2 * x[j] - r.a2 * y;
                if (everyStageHasASample)
                {
                    r.s1 = s1;
                    r.s2 = s2;
                }
                else
                {
                    const auto sample = t - stageOf[j];
                    const auto working = (sample >= 0) & (sample < numSamples);
                    r.s1 = working ? s1 : r.s1;
                    r.s2 = working ? s2 : r.s2;
                }
                r.y = y;
            }

            if (t >= last)
                for (int channel = 0; channel < numChannels; ++channel)
                    channels[channel][t - last] = registers[lastRegister].y[lastLane + channel];
        }

        for (size_t j = 0; j < registers.size(); ++j)
            for (int lane = 0; lane < 4; ++lane)
                if (const auto stage = stageOf[j][lane]; stage < numActive)
                    states[lane % numChannels][stage] = { registers[j].s1[lane], registers[j].s2[lane] };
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
    if (numActive == 0 || numSamples < 1)
        return;

    const auto stereo = numChannels >= 2;
    std::array<std::array<BiquadState, numStages>, 2> packed;
    for (int channel = 0; channel < (stereo ? 2 : 1); ++channel)
        for (int k = 0; k < numActive; ++k)
            packed[(size_t) channel][(size_t) k] = state[(size_t) channel][activeIndex[(size_t) k]];

    BiquadState* states[2] = { packed[0].data(), packed[1].data() };
    if (stereo)
    {
        switch ((numActive + 1) / 2)
        {
            case 1:  runPipelined<2, 1> (channels, numSamples, numActive, active.data(), states); break;
            case 2:  runPipelined<2, 2> (channels, numSamples, numActive, active.data(), states); break;
            case 3:  runPipelined<2, 3> (channels, numSamples, numActive, active.data(), states); break;
            default: runPipelined<2, 4> (channels, numSamples, numActive, active.data(), states); break;
        }
    }
    else if (numActive <= 4)
    {
        runPipelined<1, 1> (channels, numSamples, numActive, active.data(), states);
    }
    else
    {
        runPipelined<1, 2> (channels, numSamples, numActive, active.data(), states);
    }

    for (int channel = 0; channel < (stereo ? 2 : 1); ++channel)
        for (int k = 0; k < numActive; ++k)
            state[(size_t) channel][activeIndex[(size_t) k]] = packed[(size_t) channel][(size_t) k];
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

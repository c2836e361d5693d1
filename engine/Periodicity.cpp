#include "Periodicity.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
void DetectorHistory::clear() noexcept
{
    ring.fill (0.0f);
    writeIndex = 0;
    fill = 0;
}

namespace
{
    constexpr int minimumHistory = 64;
    constexpr int stride = 4;
    constexpr int maximumValues = 256 / stride;

    struct PitchRange
    {
        double lowest, highest; // Hz
    };

    PitchRange pitchRangeFor (GateMode mode) noexcept
    {
        switch (mode)
        {
            case GateMode::kick:  return { 50.0, 200.0 };
            case GateMode::toms:  return { 80.0, 300.0 };
            case GateMode::snare:
            case GateMode::basic: break;
        }
        return { 60.0, 250.0 };
    }
} // namespace

float measurePeriodicity (const DetectorHistory& history, GateMode mode, double sampleRate) noexcept
{
    const auto fill = history.size();
    if (fill < minimumHistory)
        return -1.0f;

    // Every fourth value is plenty for the low band and quarters the work.
    const auto count = std::max (std::min (fill, 256) / stride, 32);
    std::array<double, maximumValues> values {};
    double mean = 0.0;
    for (int j = 0; j < count; ++j)
    {
        const auto v = (double) history.fromNewest (j * stride);
        values[(size_t) (count - 1 - j)] = v;
        mean += v;
    }
    mean /= count;

    double energy = 0.0;
    for (int k = 0; k < count; ++k)
    {
        values[(size_t) k] -= mean;
        energy += values[(size_t) k] * values[(size_t) k];
    }
    if (energy < 1.0e-12)
        return 0.0f;

    const auto range = pitchRangeFor (mode);
    const auto decimatedRate = sampleRate / stride;
    const auto longestLag = std::min (std::max ((int) std::floor (decimatedRate / range.lowest), 2), count - 2);
    const auto shortestLag = std::max (std::min ((int) std::floor (decimatedRate / range.highest), longestLag - 1), 2);

    double best = 0.0;
    for (int lag = shortestLag; lag <= longestLag; ++lag)
    {
        double sum = 0.0;
        for (int k = 0; k + lag < count; ++k)
            sum += values[(size_t) (k + lag)] * values[(size_t) k];
        best = std::max (best, sum / energy);
    }
    return (float) std::clamp (best, 0.0, 1.0);
}

void PeriodicityMeasure::reset() noexcept
{
    measuredMode = -1;
    score = 0.0f;
    countdown = 0;
}

int PeriodicityMeasure::intervalSamples (GateMode mode, bool mixing, double sampleRate) noexcept
{
    if (! mixing)
        return std::max (16, roundToSamples (0.0018 * sampleRate));
    return std::max (8, roundToSamples ((mode == GateMode::toms ? 0.0008 : 0.001) * sampleRate));
}

void PeriodicityMeasure::afterChunk (const DetectorHistory& history, int numSamples, GateMode mode, bool mixing,
                                     double sampleRate) noexcept
{
    if (! isDrumMode (mode))
        return;

    countdown = std::max (0, countdown - std::max (0, numSamples));
    if (isMeasuredFor (mode) && countdown > 0)
        return;

    const auto measured = measurePeriodicity (history, mode, sampleRate);
    if (measured < 0.0f)
        return; // too little history yet: stays due

    score = measured;
    measuredMode = (int) mode;
    countdown = intervalSamples (mode, mixing, sampleRate);
}
} // namespace zolv::dsp

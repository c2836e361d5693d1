#include "Periodicity.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // The low band holds nothing above a few hundred hertz: 1600 values a second show it.
    constexpr double decimatedRate = 1600.0;
    // The correlation at the longest lag still spans two periods.
    constexpr int periodsInWindow = 3;
    constexpr int maximumValues = 256;
    // The correlation reads up to seven values past the longest lag's last product.
    constexpr int valuesPadding = 8;
    constexpr int minimumHistory = 64;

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

PeriodicityWindow PeriodicityWindow::forMode (GateMode mode, double sampleRate) noexcept
{
    const auto range = pitchRangeFor (mode);
    PeriodicityWindow window;
    window.stride = std::max (1, (int) std::lround (sampleRate / decimatedRate));
    const auto rate = sampleRate / window.stride;
    window.longestLag = std::clamp ((int) std::floor (rate / range.lowest), 3, maximumValues / periodsInWindow);
    window.shortestLag = std::clamp ((int) std::floor (rate / range.highest), 2, window.longestLag - 1);
    window.values = periodsInWindow * window.longestLag;
    // Never more than the history holds (only at sample rates far above 192 kHz).
    while (window.span() > DetectorHistory::capacity && window.stride > 1)
        --window.stride;
    return window;
}

float measurePeriodicity (const DetectorHistory& history, GateMode mode, double sampleRate) noexcept
{
    // A young history is measured as it is: past its filled part it reads silence, which
    // only lowers the score.
    const auto window = PeriodicityWindow::forMode (mode, sampleRate);
    if (history.size() < minimumHistory)
        return -1.0f;

    const auto count = window.values;
    std::array<float, maximumValues + valuesPadding> values {};
    float mean = 0.0f;
    for (int j = 0; j < count; ++j)
    {
        const auto v = history.fromNewest (j * window.stride);
        values[(size_t) (count - 1 - j)] = v;
        mean += v;
    }
    mean /= (float) count;

    float energy = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        values[(size_t) k] -= mean;
        energy += values[(size_t) k] * values[(size_t) k];
    }
    if (energy < 1.0e-12f)
        return 0.0f;

    // Eight lags at a time, one per lane of two registers: each lane still adds its
    // products one by one in the order of k, so every sum is the scalar loop's to the
    // bit, but eight chains of additions run side by side instead of one after another.
    // Past the end of the window the values are zero, so a lane whose lag has run out
    // adds exact zeros.
    using Lanes = float __attribute__ ((vector_size (16)));
    const auto lanesAt = [&values] (int index)
    {
        Lanes lanes;
        std::memcpy (&lanes, &values[(size_t) index], sizeof lanes);
        return lanes;
    };
    float best = 0.0f;
    for (int lag = window.shortestLag; lag <= window.longestLag; lag += 8)
    {
        Lanes first {}, second {};
        for (int k = 0; k + lag < count; ++k)
        {
            first += lanesAt (k + lag) * values[(size_t) k];
            second += lanesAt (k + lag + 4) * values[(size_t) k];
        }
        for (int lane = 0; lane < 8 && lag + lane <= window.longestLag; ++lane)
            best = std::max (best, (lane < 4 ? first[lane] : second[lane - 4]) / energy);
    }
    return std::clamp (best, 0.0f, 1.0f);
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

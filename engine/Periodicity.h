#pragma once

#include "GateMode.h"

#include <array>

namespace zolv::dsp
{
/** The most recent samples of the input's low band, for the periodicity measure: room
    for three periods of the lowest pitch (50 Hz) at up to 192 kHz. */
class DetectorHistory
{
public:
    static constexpr int capacity = 16384;

    /** Zeroes every entry, so that a read past the filled part sees silence. */
    void clear() noexcept;

    void push (float value) noexcept
    {
        ring[(size_t) writeIndex] = value;
        writeIndex = (writeIndex + 1) & (capacity - 1);
        if (fill < capacity)
            ++fill;
    }

    int size() const noexcept { return fill; }

    /** age 0 is the newest value; ages beyond capacity - 1 wrap. */
    float fromNewest (int age) const noexcept
    {
        const auto index = (writeIndex - 1 - age) & (capacity - 1);
        return ring[(size_t) index];
    }

private:
    std::array<float, capacity> ring {};
    int writeIndex = 0;
    int fill = 0;
};

/** How the periodicity measure looks at the history at one sample rate for one mode:
    every stride-th value (about 1600 values a second), over three periods of the
    mode's lowest pitch, at the lags of its pitch range. */
struct PeriodicityWindow
{
    int stride = 1;
    int shortestLag = 2;
    int longestLag = 2;
    int values = 6;

    static PeriodicityWindow forMode (GateMode mode, double sampleRate) noexcept;
    /** History samples the window spans. */
    int span() const noexcept { return values * stride; }
};

/** How strongly the low band repeats itself at a pitch in the selected drum's range:
    the largest normalised autocorrelation over the mode's lags, 0..1. Returns a
    negative value while the history holds fewer than 64 values. */
float measurePeriodicity (const DetectorHistory& history, GateMode mode, double sampleRate) noexcept;

/** The periodicity score the instrument score leans on, re-measured after a chunk
    when its countdown has run out or the mode has changed. */
class PeriodicityMeasure
{
public:
    /** Forgets the measurement: no mode, score 0, due at once. */
    void reset() noexcept;

    /** After each chunk of numSamples in a drum mode. */
    void afterChunk (const DetectorHistory& history, int numSamples, GateMode mode, bool mixing,
                     double sampleRate) noexcept;

    /** Samples between measurements. */
    static int intervalSamples (GateMode mode, bool mixing, double sampleRate) noexcept;

    bool isMeasuredFor (GateMode mode) const noexcept { return measuredMode == (int) mode; }
    float getScore() const noexcept { return score; }
    int getCountdown() const noexcept { return countdown; }

private:
    int measuredMode = -1;
    float score = 0.0f;
    int countdown = 0;
};
} // namespace zolv::dsp

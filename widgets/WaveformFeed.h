#pragma once

#include "processor/DisplayFeed.h"
#include "widgets/WaveformHistory.h"

#include <vector>

namespace zolv
{
/** Moves the processor's display records into the waveform history at the pace of
    real time, one frame's worth per frame, so the plot scrolls evenly however the
    host sizes its blocks.

    The feed waits until 75 ms of records are buffered, then keeps that cushion:
    when more than 200 ms pile up (a stalled window, a hidden editor) it skips the
    oldest and carries on 75 ms behind. When the records run out it repeats the last
    one that held a value for up to 40 ms, to bridge a late block, and then feeds
    empty samples, so a stopped transport scrolls out to the left. */
class WaveformFeed
{
public:
    WaveformFeed();

    /** What one frame did. */
    struct Pull
    {
        int samples = 0;         // samples added to the history (records, repeats and empties)
        bool consumed = false;   // at least one record came from the ring
    };

    /** One frame of dtSeconds: skips a backlog, then moves the records owed. */
    Pull pull (DisplayRing& ring, double sampleRate, double dtSeconds, WaveformHistory& history) noexcept;

    /** Back to waiting for a full cushion, with nothing owed and nothing to repeat. */
    void restart() noexcept;

    bool isStarted() const noexcept { return started; }

    static constexpr double cushionSeconds = 0.075;
    static constexpr double backlogSeconds = 0.2;
    static constexpr double repeatSeconds = 0.04;

private:
    void store (const DisplaySample& record, WaveformHistory& history) noexcept;

    std::vector<DisplaySample> scratch;
    double sampleCarry = 0.0;
    bool started = false;
    DisplaySample holdSample {};
    bool hasHoldSample = false;
    int holdCount = 0;
};
} // namespace zolv

/*
 * Turns the time a frame took into a whole number of samples and adds that many to the history:
 * ring records first, then repeats of the held record, then empty samples. pull() trims a backlog,
 * waits for the cushion and only then pays what is owed. The fraction of a sample, the held record
 * and the repeat count carry over between frames until restart() resets them.
 */
#include "WaveformFeed.h"

#include <algorithm>
#include <cmath>

namespace zolv
{
namespace
{
constexpr int scratchRecords = 2048;

int samplesIn (double seconds, double sampleRate) noexcept
{
    return (int) std::lround (sampleRate * seconds);
}
} // namespace

WaveformFeed::WaveformFeed()
    : scratch ((size_t) scratchRecords)
{
}

void WaveformFeed::restart() noexcept
{
    sampleCarry = 0.0;
    started = false;
    hasHoldSample = false;
    holdCount = 0;
}

void WaveformFeed::store (const DisplaySample& record, WaveformHistory& history) noexcept
{
    const auto hasInput = (record.flags & DisplaySample::hasInput) != 0;
    const auto hasEnvelope = (record.flags & DisplaySample::hasEnvelope) != 0;
    history.push (hasInput ? record.input : 0.0f, hasInput, hasEnvelope ? record.envelope : 0.0f, hasEnvelope);

    if (hasInput || hasEnvelope)
    {
        holdSample = record;
        hasHoldSample = true;
    }
}

WaveformFeed::Pull WaveformFeed::pull (DisplayRing& ring, double sampleRate, double dtSeconds,
                                       WaveformHistory& history) noexcept
{
    sampleRate = std::max (1.0, sampleRate);
    auto available = ring.getNumReady();
    const auto cushion = std::max (1, samplesIn (cushionSeconds, sampleRate));
    const auto backlog = samplesIn (backlogSeconds, sampleRate);

    if (available > std::max (cushion + 1, backlog))
    {
        // Drops the oldest records. At 48 kHz, 10000 ready records exceed the limit of 9600, so
        // 6400 go and 3600 stay.
        ring.discard (available - cushion);
        available = ring.getNumReady();
        started = true;
    }

    if (! started)
    {
        if (available < cushion)
        {
            // Waiting adds nothing to the history and builds up no debt to pay once the cushion is
            // full.
            sampleCarry = 0.0;
            return {};
        }

        started = true;
    }

    // The clamp limits one frame to 50 ms of samples after a stall. At 44.1 kHz, 16.7 ms gives
    // 736.47: 736 now, 0.47 carried.
    const auto due = std::clamp (dtSeconds, 1.0 / 240.0, 0.05) * sampleRate + sampleCarry;
    const auto take = (int) std::floor (due);
    sampleCarry = due - take;

    if (take < 1)
        return {};

    int consumed = 0;

    for (auto wanted = std::min (take, available); consumed < wanted;)
    {
        const auto got = ring.read (scratch.data(), std::min (wanted - consumed, scratchRecords));

        if (got == 0)
            break;

        for (int i = 0; i < got; ++i)
            store (scratch[(size_t) i], history);

        consumed += got;
    }

    if (consumed > 0)
        holdCount = 0;

    const auto repeatLimit = std::max (1, samplesIn (repeatSeconds, sampleRate));

    for (int owed = take - consumed; owed > 0; --owed)
    {
        // holdCount runs on across frames that read nothing, so at 48 kHz a dry ring gives 1920
        // repeats in all.
        if (hasHoldSample && holdCount < repeatLimit)
        {
            const auto hasInput = (holdSample.flags & DisplaySample::hasInput) != 0;
            const auto hasEnvelope = (holdSample.flags & DisplaySample::hasEnvelope) != 0;
            history.push (holdSample.input, hasInput, holdSample.envelope, hasEnvelope);
            ++holdCount;
        }
        else
        {
            history.push (0.0f, false, 0.0f, false);
        }
    }

    return { take, consumed > 0 };
}
} // namespace zolv

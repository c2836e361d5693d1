/*
 * Keeps samples in a ring and reduces them to peaks in a second ring of columns, which is unrolled
 * into time order for drawing. push() stores a sample and grows the running column;
 * completeColumns() closes that column once it is full. rebuildColumns() derives the columns from
 * the stored samples again and has to run once, at the start and after clear(), before push()
 * maintains them. updateOrdered() then copies them, but only when a column or the geometry
 * changed.
 */
#include "WaveformHistory.h"

#include "LevelScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zolv
{
namespace
{
constexpr float absent = std::numeric_limits<float>::quiet_NaN();
constexpr double maxFraction = 0.999999;

// Keeps a gap apart from silence: a present peak of 0 still goes through peakToDb, while an absent
// one becomes NaN.
float columnLevel (float peak, bool present) noexcept
{
    return present ? peakToDb (peak) : absent;
}
} // namespace

// The values are zeroed though only flagged ones are read: zeroing maps their memory
// now, where leaving it untouched maps a page every 21 ms of audio for the first 30 s
// of a window, each a page fault on the message thread.
WaveformHistory::WaveformHistory()
    : historyInput (new float[(size_t) capacity]()),
      historyEnvelope (new float[(size_t) capacity]()),
      historyHasInput ((size_t) capacity, 0),
      historyHasEnvelope ((size_t) capacity, 0)
{
}

// Only the flags are wiped; the old floats stay, so a value must not be read without checking its
// flag. Zeroing the built geometry stops push() from filling columns and makes the next
// matchGeometry() rebuild.
void WaveformHistory::clear() noexcept
{
    std::fill (historyHasInput.begin(), historyHasInput.end(), std::uint8_t { 0 });
    std::fill (historyHasEnvelope.begin(), historyHasEnvelope.end(), std::uint8_t { 0 });
    writePos = 0;
    countInput = countEnvelope = 0;
    builtWindow = builtColumns = 0;
    orderedValid = false;
}

void WaveformHistory::push (float input, bool hasInput, float envelope, bool hasEnvelope) noexcept
{
    const auto slot = (size_t) writePos;
    // Takes off the flag of the sample being overwritten, so the counts stay equal to the flagged
    // slots after the ring wraps. An absent sample over a present one gives 0 - 1 = -1.
    countInput += (int) hasInput - (int) historyHasInput[slot];
    countEnvelope += (int) hasEnvelope - (int) historyHasEnvelope[slot];
    historyInput[slot] = input;
    historyEnvelope[slot] = envelope;
    historyHasInput[slot] = hasInput ? 1 : 0;
    historyHasEnvelope[slot] = hasEnvelope ? 1 : 0;

    if (++writePos == capacity)
        writePos = 0;

    // Without columns the sample is just stored; the next rebuild picks it up from the ring.
    if (builtColumns == 0)
        return;

    if (hasInput)
    {
        runningHasInput = true;
        peakInput = std::max (peakInput, std::abs (input));
    }

    if (hasEnvelope)
    {
        runningHasEnvelope = true;
        peakEnvelope = std::max (peakEnvelope, std::abs (envelope));
    }

    columnSamples += 1.0;
    completeColumns();
}

void WaveformHistory::completeColumns() noexcept
{
    while (columnSamples >= samplesPerColumn)
    {
        columns[(size_t) columnWriteIndex] = { columnLevel (peakInput, runningHasInput),
                                               columnLevel (peakEnvelope, runningHasEnvelope),
                                               runningHasInput, runningHasEnvelope };
        // Subtracting, not zeroing, keeps the fractional rest so that column widths average out:
        // at 2.5 samples per column, columns close after 3, then 2 samples.
        columnSamples -= samplesPerColumn;
        peakInput = peakEnvelope = 0.0f;
        runningHasInput = runningHasEnvelope = false;

        // After this step the index points at the oldest column, which is where updateOrdered()
        // starts reading.
        if (++columnWriteIndex == builtColumns)
            columnWriteIndex = 0;

        columnsChanged = true;
        ++completedColumns;
    }

    columnFraction = std::clamp (columnSamples / samplesPerColumn, 0.0, maxFraction);
}

bool WaveformHistory::matchGeometry (int windowSamples, int numColumns, int windowEnd)
{
    if (windowSamples == builtWindow && numColumns == builtColumns)
        return false;

    rebuildColumns (windowSamples, numColumns, windowEnd);
    return true;
}

void WaveformHistory::rebuildColumns (int windowSamples, int numColumns, int windowEnd)
{
    const auto window = std::clamp (windowSamples, 1, capacity);
    const auto n = std::max (1, numColumns);

    columns.resize ((size_t) n);
    samplesPerColumn = std::max (1.0, (double) window / n);
    columnSamples = 0.0;
    peakInput = peakEnvelope = 0.0f;
    runningHasInput = runningHasEnvelope = false;
    columnWriteIndex = 0;
    // The values as requested are kept, not the clamped ones, so that matchGeometry() recognises
    // the same request next time.
    builtWindow = windowSamples;
    builtColumns = numColumns;
    columnsChanged = true;
    // completedColumns runs on across rebuilds, so two counts can be compared only under the same
    // layout number.
    ++layout;

    // Wraps any position into the ring, negative ones too: -10 becomes 1439990. A window of full
    // capacity starts and ends at the same slot.
    windowEnd = ((windowEnd % capacity) + capacity) % capacity;
    const auto windowStart = (windowEnd - window + capacity) % capacity;

    for (int i = 0; i < n; ++i)
    {
        // A window shorter than the column count gives columns that share a sample.
        const auto begin = (int) ((std::int64_t) window * i / n);
        // Integer bounds tile the window without gaps: 10 samples in 4 columns split at 0, 2, 5,
        // 7, 10. With 2 samples in 4 columns the lower clamp gives each column one sample, 0, 0,
        // 1, 1. The product needs 64 bits, since a full window overflows int from i = 1492.
        const auto end = std::clamp ((int) ((std::int64_t) window * (i + 1) / n), begin + 1, window);
        auto slot = (windowStart + begin) % capacity;
        float inputPeak = 0.0f, envelopePeak = 0.0f;
        bool anyInput = false, anyEnvelope = false;

        for (int k = begin; k < end; ++k)
        {
            if (historyHasInput[(size_t) slot] != 0)
            {
                anyInput = true;
                inputPeak = std::max (inputPeak, std::abs (historyInput[(size_t) slot]));
            }

            if (historyHasEnvelope[(size_t) slot] != 0)
            {
                anyEnvelope = true;
                envelopePeak = std::max (envelopePeak, std::abs (historyEnvelope[(size_t) slot]));
            }

            if (++slot == capacity)
                slot = 0;
        }

        columns[(size_t) i] = { columnLevel (inputPeak, anyInput), columnLevel (envelopePeak, anyEnvelope),
                                anyInput, anyEnvelope };
    }

    // What arrived after the window's end belongs to the running column.
    for (auto tail = (writePos - windowEnd + capacity) % capacity; tail > 0; --tail)
    {
        const auto s = (size_t) windowEnd;

        if (historyHasInput[s] != 0)
        {
            runningHasInput = true;
            peakInput = std::max (peakInput, std::abs (historyInput[s]));
        }

        if (historyHasEnvelope[s] != 0)
        {
            runningHasEnvelope = true;
            peakEnvelope = std::max (peakEnvelope, std::abs (historyEnvelope[s]));
        }

        columnSamples += 1.0;

        if (++windowEnd == capacity)
            windowEnd = 0;
    }

    // Needed even when nothing follows the window, because it also recomputes columnFraction,
    // which otherwise still describes the previous geometry.
    completeColumns();
}

// Checks geometry and validity only, so it is also true for a copy that lags behind newly
// completed columns.
bool WaveformHistory::isOrderedValidFor (int windowSamples, int numColumns) const noexcept
{
    return orderedValid && orderedWindow == windowSamples && orderedColumns == numColumns;
}

// The arguments are only compared, while the copy records the built geometry. Call matchGeometry()
// first with the same values; if they differ, each call copies again and returns true.
bool WaveformHistory::updateOrdered (int windowSamples, int numColumns)
{
    if (builtColumns == 0)
        return false;

    if (orderedValid && ! columnsChanged && orderedWindow == windowSamples && orderedColumns == numColumns)
    {
        // Only the running column grew: the plot moves, its levels stay.
        if (std::abs (orderedFraction - columnFraction) <= 1.0e-5)
            return false;

        orderedFraction = columnFraction;
        return true;
    }

    const auto n = (size_t) builtColumns;
    orderedInput.resize (n);
    orderedEnvelope.resize (n);

    for (size_t k = 0; k < n; ++k)
    {
        // Starts at the oldest column and wraps: with 4 columns and a write index of 1 the order
        // is 1, 2, 3, 0.
        const auto& column = columns[((size_t) columnWriteIndex + k) % n];
        orderedInput[k] = column.hasInput ? column.inputDb : absent;
        orderedEnvelope[k] = column.hasEnvelope ? column.envelopeDb : absent;
    }

    orderedWindow = builtWindow;
    orderedColumns = builtColumns;
    orderedFraction = columnFraction;
    orderedValid = true;
    columnsChanged = false;
    ++orderedVersion;
    orderedCompleted = completedColumns;
    orderedLayout = layout;
    return true;
}
} // namespace zolv

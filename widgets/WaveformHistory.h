#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zolv
{
/** The waveform display's memory: the last 1,440,000 samples it consumed (input and
    envelope, each with a present flag), their reduction to one peak per plot column,
    and a copy of the columns in time order for drawing.

    Columns are kept up to date sample by sample; only a change of the window length
    or of the column count walks the history again. Everything is allocated at
    construction or when the column count changes, never per sample. */
class WaveformHistory
{
public:
    static constexpr int capacity = 1'440'000;   // 30 s at 48 kHz

    /** One plot column: the peaks in dB, NaN where no value was present. */
    struct Column
    {
        float inputDb;
        float envelopeDb;
        bool hasInput;
        bool hasEnvelope;
    };

    WaveformHistory();

    /** Forgets every sample: no value present, writing starts at slot 0. The columns
        keep their geometry but must be rebuilt. */
    void clear() noexcept;

    /** Stores one sample and adds it to the running column. An absent value is not
        read. */
    void push (float input, bool hasInput, float envelope, bool hasEnvelope) noexcept;

    /** Rebuilds the columns when the window length or the column count differs from
        what they were built for; true if it did. */
    bool matchGeometry (int windowSamples, int numColumns, int windowEnd);

    /** Fills numColumns columns from the windowSamples samples that end at history
        position windowEnd; samples stored after windowEnd start the running column. */
    void rebuildColumns (int windowSamples, int numColumns, int windowEnd);

    /** Copies the columns oldest first when a column was completed since the last
        copy or the copy was made for another geometry, and takes over how far the
        running column has filled; true if either changed. */
    bool updateOrdered (int windowSamples, int numColumns);

    /** Drops the ordered copy, so the next update makes a new one. */
    void invalidateOrdered() noexcept { orderedValid = false; }

    /** Whether the ordered copy describes this geometry. */
    bool isOrderedValidFor (int windowSamples, int numColumns) const noexcept;

    const std::vector<float>& getOrderedInput() const noexcept { return orderedInput; }
    const std::vector<float>& getOrderedEnvelope() const noexcept { return orderedEnvelope; }
    /** How far the running column had filled at the last update, 0..0.999999. */
    double getOrderedFraction() const noexcept { return orderedFraction; }
    /** Changes whenever the ordered levels change (not when only the fraction moves). */
    std::uint64_t getOrderedVersion() const noexcept { return orderedVersion; }
    /** Columns completed before the ordered copy was made, counted since the columns
        were last built: two copies of one layout differ by that many columns moved
        on (dropped at the oldest end, added at the newest). */
    std::uint64_t getOrderedCompleted() const noexcept { return orderedCompleted; }
    /** Changes whenever the columns are built afresh (a new window, width or clear). */
    std::uint64_t getOrderedLayout() const noexcept { return orderedLayout; }

    /** The slot the next sample goes to. */
    int getWritePosition() const noexcept { return writePos; }
    /** Slots holding a present input or envelope value. */
    int getInputCount() const noexcept { return countInput; }
    int getEnvelopeCount() const noexcept { return countEnvelope; }

private:
    void completeColumns() noexcept;

    std::unique_ptr<float[]> historyInput, historyEnvelope;   // read only where flagged
    std::vector<std::uint8_t> historyHasInput, historyHasEnvelope;
    int writePos = 0;
    int countInput = 0, countEnvelope = 0;

    std::vector<Column> columns;
    int columnWriteIndex = 0;
    double samplesPerColumn = 1.0;
    double columnSamples = 0.0;
    float peakInput = 0.0f, peakEnvelope = 0.0f;
    bool runningHasInput = false, runningHasEnvelope = false;
    double columnFraction = 0.0;
    int builtWindow = 0, builtColumns = 0;
    bool columnsChanged = true;   // a column was completed or rebuilt since the last ordered copy
    std::uint64_t completedColumns = 0, layout = 0;

    std::vector<float> orderedInput, orderedEnvelope;
    int orderedWindow = 0, orderedColumns = 0;
    double orderedFraction = 0.0;
    bool orderedValid = false;
    std::uint64_t orderedVersion = 0;
    std::uint64_t orderedCompleted = 0, orderedLayout = 0;
};
} // namespace zolv

#pragma once

#include "widgets/SlidingFill.h"
#include "widgets/WaveformPlot.h"

#include <cstdint>
#include <vector>

namespace zolv
{
/** One curve of the waveform display (the input with its area, or the envelope),
    drawn frame after frame with as little rebuilding as the frame allows.

    While the plot only scrolls, the kept shapes are slid. When columns were
    completed, the curve is the kept one moved on by that many columns everywhere
    but near its ends: the newest columns are new and the oldest now starts the
    curve. Those two ends are built afresh as short pieces and drawn beside the
    moved middle, each in whole pixel columns of its own, so every pixel comes from
    exactly one piece. After many columns, or when anything else changes, the whole
    curve is built again. */
class ScrollingCurve
{
public:
    /** Brings the shapes up to date with levels (one per column, oldest first, NaN
        for a gap), smoothed by key.smoothing. layout and completed are the history's
        for these levels (WaveformHistory::getOrderedLayout, getOrderedCompleted);
        key.levelsVersion names the levels. pixelScale is the context's. */
    void update (const CurveShape::Key& key, std::uint64_t layout, std::uint64_t completed,
                 const std::vector<float>& levels, const PlotGeometry& geometry, bool withArea);

    /** Fill the area under the curve, or the stroked line, moved right by dx, with
        the current colour of g and under its clip. */
    void fillArea (juce::Graphics& g, float dx);
    void fillLine (juce::Graphics& g, float dx);

    bool hasArea() const noexcept { return anyLevel; }
    /** Line or curve segments of the whole line. */
    int getNumSegments() const noexcept { return segments; }

    void invalidate() noexcept;

    /** Columns one piece may move on before the whole curve is rebuilt. */
    static constexpr int maxColumnsMoved = 24;

private:
    struct Piece
    {
        CurveShape shape;
        SlidingFill area, line;
    };

    void fill (juce::Graphics& g, float dx, bool area);
    static void fillPiece (juce::Graphics& g, Piece& piece, bool area, float dx, juce::Rectangle<int> clip);

    Piece whole, oldest, newest;
    std::uint64_t wholeLayout = 0, wholeCompleted = 0, wholeLevelsVersion = 0;
    CurveShape::Key lastKey;
    std::uint64_t lastLayout = 0;
    bool hasLast = false;
    int columnsMoved = 0;        // since the whole curve was built; 0 draws it alone
    int oldestEnd = 0, newestStart = 0;   // the columns whose left edges part the pieces
    float columnSpacing = 0.0f;
    bool anyLevel = false;
    int segments = 0;
    std::vector<float> smoothed;
    std::vector<juce::Point<float>> points;
};
} // namespace zolv

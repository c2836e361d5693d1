/*
 * Turns a list of dB levels into drawable curve paths and keeps them until the caller rebuilds
 * them. PlotGeometry::forSize turns a pixel size into the coordinates the rest relies on.
 * smoothCurve softens the levels, buildCurvePaths splits them at gaps and hands each run to
 * addRun, and CurveShape::rebuild stores the resulting line, area and stroke outline with their
 * key. Callers smooth first, test isCurrent, then rebuild, since rebuild itself makes no
 * comparison.
 */
#include "WaveformPlot.h"

#include "LevelScale.h"

#include <algorithm>
#include <cmath>

namespace zolv
{
PlotGeometry PlotGeometry::forSize (int width, int height) noexcept
{
    PlotGeometry g;
    g.width = (float) width;
    g.height = (float) height;
    // The order matters, as later fields use earlier ones. A width of 107 gives right 103.5,
    // plotWidth 100 and 100 columns.
    g.right = std::max (g.width - 3.0f, 0.0f) - 0.5f;
    g.plotWidth = g.right - left;
    g.bottom = std::max (g.height - 3.0f, 0.0f) + 1.5f;
    g.fillBase = g.bottom + 12.0f;
    g.numColumns = std::max (2, juce::roundToInt (std::max (1.0f, g.plotWidth)));
    // Columns sit on both edges, so there is one gap fewer than columns: 100 / 99, about 1.01
    // pixels.
    g.columnSpacing = g.plotWidth / (float) std::max (1, g.numColumns - 1);
    g.curveMargin = std::max (3.0f * g.columnSpacing, 8.0f);
    return g;
}

juce::Rectangle<float> PlotGeometry::frameArea() const noexcept
{
    return { frameInset, frameInset, std::max (width - 3.0f, 0.0f), std::max (height - 3.0f, 0.0f) };
}

void smoothCurve (const std::vector<float>& values, float amount, std::vector<float>& out)
{
    // out must be a different vector from values: the loop reads unsmoothed neighbours, so no
    // point's result feeds into the next.
    out.assign (values.begin(), values.end());

    if (values.size() < 3 || amount <= 0.0f)
        return;

    const auto a = std::min (amount, 1.0f);

    for (size_t i = 1; i + 1 < values.size(); ++i)
    {
        const auto before = values[i - 1], v = values[i], after = values[i + 1];

        if (std::isfinite (before) && std::isfinite (v) && std::isfinite (after))
            out[i] = v + a * ((before + 2.0f * v + after) * 0.25f - v);
    }
}

namespace
{
int addRun (const std::vector<juce::Point<float>>& run, float fillBase, juce::Path& stroke, juce::Path* fill)
{
    if (run.empty())
        return 0;

    const auto count = run.size();
    const auto first = run.front(), last = run.back();

    // Each inner point steers a curve that ends half way to the next point, so the
    // line passes near the points without corners.
    const auto addCurves = [&run, count] (juce::Path& path)
    {
        // Four points give two curves, the second ending midway between the last two points, so a
        // closing line must reach the final one.
        for (size_t i = 1; i + 1 < count; ++i)
        {
            const auto end = (run[i] + run[i + 1]) * 0.5f;
            path.quadraticTo (run[i], end);
        }

        if (count > 1)
            path.lineTo (run.back());
    };

    stroke.startNewSubPath (first);
    addCurves (stroke);

    if (fill != nullptr)
    {
        fill->startNewSubPath (first.x, fillBase);
        fill->lineTo (first);
        // The same curves as the stroke, so the area's upper edge follows the line exactly.
        addCurves (*fill);
        fill->lineTo (last.x, fillBase);
        fill->closeSubPath();
    }

    // count - 2 curves plus the closing line; a lone point gives 0.
    return (int) count - 1;
}
} // namespace

int buildCurvePaths (const std::vector<float>& levels, const PlotGeometry& geometry, float fraction,
                     std::vector<juce::Point<float>>& points, juce::Path& stroke, juce::Path* fill)
{
    return buildCurvePaths (levels, 0, levels.size(), geometry, fraction, points, stroke, fill);
}

int buildCurvePaths (const std::vector<float>& levels, size_t first, size_t end, const PlotGeometry& geometry,
                     float fraction, std::vector<juce::Point<float>>& points, juce::Path& stroke, juce::Path* fill)
{
    stroke.clear();

    if (fill != nullptr)
        fill->clear();

    points.clear();
    int segments = 0;
    const auto s = geometry.columnSpacing;

    for (auto k = first; k < std::min (end, levels.size()); ++k)
    {
        const auto level = levels[k];

        if (! std::isfinite (level))
        {
            // A gap ends the current run. Consecutive gaps find points empty and add nothing.
            segments += addRun (points, geometry.fillBase, stroke, fill);
            points.clear();
            continue;
        }

        // k counts from the start of levels, not from first, so a piece lands in its place. With
        // spacing 1 and fraction 0.25, column 10 is at x = 13.25.
        points.push_back ({ PlotGeometry::left + (float) k * s - s * fraction,
                            dbToY (level, PlotGeometry::top, geometry.bottom) });
    }

    // A run that reaches the end has no gap after it to flush it.
    segments += addRun (points, geometry.fillBase, stroke, fill);
    points.clear();
    return segments;
}

bool CurveShape::Key::operator== (const Key& other) const noexcept
{
    // Floats are compared exactly, so even a tiny change makes the keys differ.
    return levelsVersion == other.levelsVersion && numColumns == other.numColumns
        && columnSpacing == other.columnSpacing && bottom == other.bottom && smoothing == other.smoothing
        && thickness == other.thickness && pixelScale == other.pixelScale && floorForGaps == other.floorForGaps;
}

void CurveShape::rebuild (const Key& key, const std::vector<float>& smoothedLevels, const PlotGeometry& geometry,
                          bool withArea, std::vector<juce::Point<float>>& points)
{
    rebuild (key, smoothedLevels, 0, smoothedLevels.size(), geometry, withArea, points);
}

void CurveShape::rebuild (const Key& key, const std::vector<float>& smoothedLevels, size_t first, size_t end,
                          const PlotGeometry& geometry, bool withArea, std::vector<juce::Point<float>>& points)
{
    segments = buildCurvePaths (smoothedLevels, first, end, geometry, 0.0f, points, line, withArea ? &area : nullptr);

    // With a null fill, buildCurvePaths leaves area untouched, and an earlier rebuild's area would
    // remain.
    if (! withArea)
        area.clear();

    // The outline is what Graphics::strokePath would fill, kept for later frames.
    outline.clear();

    if (! line.isEmpty())
        juce::PathStrokeType (key.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (outline, line, {}, key.pixelScale);

    builtFor = key;
    valid = true;
    ++version;
}
} // namespace zolv

#include "ScrollingCurve.h"

#include <algorithm>
#include <cmath>

namespace zolv
{
namespace
{
constexpr int everywhere = 1 << 20;   // a clip edge beyond any display

} // namespace

void ScrollingCurve::invalidate() noexcept
{
    for (auto* piece : { &whole, &oldest, &newest })
    {
        piece->shape.invalidate();
        piece->area.invalidate();
        piece->line.invalidate();
    }

    columnsMoved = 0;
    hasLast = false;
}

void ScrollingCurve::update (const CurveShape::Key& key, std::uint64_t layout, std::uint64_t completed,
                             const std::vector<float>& levels, const PlotGeometry& geometry, bool withArea)
{
    if (hasLast && key == lastKey && layout == lastLayout)
        return;   // the same levels as the last frame: only the slide moves

    lastKey = key;
    lastLayout = layout;
    hasLast = true;

    smoothCurve (levels, key.smoothing, smoothed);

    anyLevel = false;
    segments = 0;
    for (size_t k = 0; k < smoothed.size(); ++k)
    {
        const auto finite = std::isfinite (smoothed[k]);
        anyLevel = anyLevel || finite;
        if (finite && k + 1 < smoothed.size() && std::isfinite (smoothed[k + 1]))
            ++segments;
    }

    columnSpacing = geometry.columnSpacing;
    const auto last = (int) smoothed.size() - 1;

    // How far a piece must reach past its seam: its own ends (a cap, an unsmoothed
    // first point, a straight last segment) stay two columns, half the line's width
    // and a pixel away from where it is shown.
    const auto reach = (int) std::ceil ((0.5f * key.thickness + 2.0f) / std::max (columnSpacing, 0.01f)) + 3;
    const auto moved = (std::int64_t) completed - (std::int64_t) wholeCompleted;
    oldestEnd = reach;
    newestStart = last - (int) std::clamp (moved, (std::int64_t) 0, (std::int64_t) maxColumnsMoved) - reach;

    auto keptKey = key;
    keptKey.levelsVersion = wholeLevelsVersion;

    // Pieces meet at whole pixels only where the plot's pixels are whole pixels on screen.
    const auto canMove = key.pixelScale == std::round (key.pixelScale) && whole.shape.isCurrent (keptKey)
                         && layout == wholeLayout && moved > 0 && moved <= maxColumnsMoved
                         && newestStart - oldestEnd > reach;

    if (! canMove)
    {
        columnsMoved = 0;
        whole.shape.rebuild (key, smoothed, geometry, withArea, points);
        wholeLayout = layout;
        wholeCompleted = completed;
        wholeLevelsVersion = key.levelsVersion;
        return;
    }

    columnsMoved = (int) moved;
    oldest.shape.rebuild (key, smoothed, 0, (size_t) (oldestEnd + reach + 3), geometry, withArea, points);
    newest.shape.rebuild (key, smoothed, (size_t) (newestStart - reach), smoothed.size(), geometry, withArea, points);
}

void ScrollingCurve::fillPiece (juce::Graphics& g, Piece& piece, bool area, float dx, juce::Rectangle<int> clip)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (clip);
    const auto& path = area ? piece.shape.getArea() : piece.shape.getOutline();
    // The area is filled twice a frame (above and below the threshold): its table is
    // made at once and serves both.
    (area ? piece.area : piece.line).fill (g, path, piece.shape.getVersion(), dx, area);
}

void ScrollingCurve::fill (juce::Graphics& g, float dx, bool area)
{
    if (columnsMoved == 0)
    {
        const auto& path = area ? whole.shape.getArea() : whole.shape.getOutline();
        (area ? whole.area : whole.line).fill (g, path, whole.shape.getVersion(), dx, area);
        return;
    }

    const auto seamAt = [this, dx] (int column)
    { return (int) std::floor (PlotGeometry::left + (float) column * columnSpacing + dx); };
    const auto left = seamAt (oldestEnd), right = seamAt (newestStart);

    fillPiece (g, oldest, area, dx, juce::Rectangle<int>::leftTopRightBottom (-everywhere, -everywhere, left, everywhere));
    fillPiece (g, whole, area, dx - (float) columnsMoved * columnSpacing,
               juce::Rectangle<int>::leftTopRightBottom (left, -everywhere, right, everywhere));
    fillPiece (g, newest, area, dx, juce::Rectangle<int>::leftTopRightBottom (right, -everywhere, everywhere, everywhere));
}

void ScrollingCurve::fillArea (juce::Graphics& g, float dx)
{
    fill (g, dx, true);
}

void ScrollingCurve::fillLine (juce::Graphics& g, float dx)
{
    fill (g, dx, false);
}
} // namespace zolv

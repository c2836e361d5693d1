#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace zolv
{
/** Where the waveform display draws, worked out from its size: the rounded frame,
    the plot's left and right edges, the level scale's span and the plot columns. */
struct PlotGeometry
{
    static constexpr float left = 3.5f;        // plot's left edge
    static constexpr float top = 15.5f;        // 0 dB
    static constexpr float frameInset = 1.5f;
    static constexpr float cornerRadius = 12.0f;

    float width = 0.0f, height = 0.0f;
    float right = 0.0f;          // plot's right edge
    float plotWidth = 0.0f;
    float bottom = 0.0f;         // -60 dB
    float fillBase = 0.0f;       // the level area is closed below the plot
    int numColumns = 2;          // one per pixel, at least two
    float columnSpacing = 0.0f;
    float curveMargin = 0.0f;    // the edge fades are 1.75 (left) and 1.5 (right) times this wide

    static PlotGeometry forSize (int width, int height) noexcept;

    juce::Rectangle<float> frameArea() const noexcept;
};

/** A copy of values with each inner point pulled toward the weighted mean of itself
    and its neighbours by amount (0..1); points next to a gap (NaN) and the two ends
    stay. Writes into out, which only grows. */
void smoothCurve (const std::vector<float>& values, float amount, std::vector<float>& out);

/** Turns one level per column (dB, NaN for a gap; column 0 oldest) into a stroke
    path of quadratic curves, one sub-path per run without gaps, and, when fill is
    given, the closed area under each run down to the fill base. fraction (0..1)
    shifts every point left by that share of a column, so the plot scrolls smoothly
    between columns. points is scratch space. Returns how many line or curve
    segments the stroke path received. */
int buildCurvePaths (const std::vector<float>& levels, const PlotGeometry& geometry, float fraction,
                     std::vector<juce::Point<float>>& points, juce::Path& stroke, juce::Path* fill);

/** The same for the columns first .. end - 1 alone, each where it sits in the whole
    curve: a piece that starts or ends inside a run starts or ends there. */
int buildCurvePaths (const std::vector<float>& levels, size_t first, size_t end, const PlotGeometry& geometry,
                     float fraction, std::vector<juce::Point<float>>& points, juce::Path& stroke, juce::Path* fill);

/** One curve's paths with the scroll fraction left out: the line, its stroke outline
    and, if wanted, the area under it. Between two completed columns the plot only
    slides left, so the paths are drawn translated by the fraction and rebuilt only
    when the levels or the geometry change; stroking a few hundred curves is the
    costly part of a paint. */
class CurveShape
{
public:
    /** Everything the paths depend on besides the levels' values. */
    struct Key
    {
        std::uint64_t levelsVersion = 0;
        int numColumns = 0;
        float columnSpacing = 0.0f, bottom = 0.0f, smoothing = 0.0f, thickness = 0.0f;
        float pixelScale = 1.0f;   // the stroke is flattened finer on dense displays
        bool floorForGaps = false;

        bool operator== (const Key& other) const noexcept;
    };

    bool isCurrent (const Key& key) const noexcept { return valid && key == builtFor; }

    /** Builds the paths from levels already smoothed; points is scratch space. */
    void rebuild (const Key& key, const std::vector<float>& smoothedLevels, const PlotGeometry& geometry,
                  bool withArea, std::vector<juce::Point<float>>& points);

    /** Builds the paths of the columns first .. end - 1 only. */
    void rebuild (const Key& key, const std::vector<float>& smoothedLevels, size_t first, size_t end,
                  const PlotGeometry& geometry, bool withArea, std::vector<juce::Point<float>>& points);

    /** Forces the next isCurrent to fail. */
    void invalidate() noexcept { valid = false; }

    const juce::Path& getArea() const noexcept { return area; }
    const juce::Path& getOutline() const noexcept { return outline; }
    bool hasLine() const noexcept { return ! line.isEmpty(); }
    /** Line or curve segments in the line (a lone point has none). */
    int getNumSegments() const noexcept { return segments; }
    /** Changes with every rebuild. */
    std::uint64_t getVersion() const noexcept { return version; }

private:
    Key builtFor;
    bool valid = false;
    juce::Path line, area, outline;
    int segments = 0;
    std::uint64_t version = 0;
};
} // namespace zolv

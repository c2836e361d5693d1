/*
 * Paints a finished gate render into an in-memory image. gatePlotLayout divides the picture into a
 * header, four lanes and a time axis, all sized by one scale factor taken from the height. Audio
 * and gain both pass through reduceToColumns, which leaves a low and a high value per pixel
 * column, and the lane painters turn those into vertical bars. Drawing order matters: backgrounds,
 * then the time grid, then the curves, and the captions last so that they stay on top.
 */
#include "GatePlot.h"

#include "look/Colours.h"
#include "look/Fonts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zolv::tools
{
namespace
{
const juce::Colour pageBackground { 0xFF161414u };
const juce::Colour gridLine = colours::text.withAlpha (0.10f);
const juce::Colour captionText = colours::text.withAlpha (0.55f);

// Sizes are designed for a height of 900, where the scale is 1. Below 540 pixels it stops
// shrinking at 0.6, which keeps the text from getting smaller still.
float scaleFor (int height)
{
    return juce::jmax (0.6f, (float) height / 900.0f);
}

/** The minimum and maximum of every column's samples, over all channels. A column
    also takes the last sample of the column before it, so that a jump between two
    columns is drawn as a joined edge rather than a gap. */
struct ColumnPeaks
{
    // One entry per column, in the units of the source buffer: sample values for audio, linear
    // gain for the gate trace.
    std::vector<float> low, high;
};

// Splits the buffer into equal shares by integer arithmetic, so neighbouring columns meet without
// gaps. Audio with no samples or no channels gives columns of zeros.
ColumnPeaks reduceToColumns (const juce::AudioBuffer<float>& audio, int columns)
{
    ColumnPeaks peaks;
    peaks.low.assign ((size_t) columns, 0.0f);
    peaks.high.assign ((size_t) columns, 0.0f);
    // Held in 64 bits because column * length outgrows an int: five minutes at 48 kHz is 14.4
    // million samples, and times 1599 that is about 23 billion.
    const auto length = (juce::int64) audio.getNumSamples();
    if (length == 0 || audio.getNumChannels() == 0)
        return peaks;

    for (int column = 0; column < columns; ++column)
    {
        auto start = (int) (column * length / columns);
        auto end = (int) ((column + 1) * length / columns);
        // With fewer samples than columns a share can be empty: 3 samples over 10 columns give
        // column 1 the range 0 to 0. It is widened to one sample, so the search below always has
        // something to read.
        end = (int) juce::jmin (length, (juce::int64) juce::jmax (end, start + 1));
        start = juce::jmax (0, start - 1);

        auto low = std::numeric_limits<float>::max();
        // lowest() is the most negative float; min() would be a tiny positive number and would
        // hide negative peaks.
        auto high = std::numeric_limits<float>::lowest();
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (audio.getReadPointer (channel, start), end - start);
            low = juce::jmin (low, range.getStart());
            high = juce::jmax (high, range.getEnd());
        }
        peaks.low[(size_t) column] = low;
        peaks.high[(size_t) column] = high;
    }
    return peaks;
}

/** A lane's name in its top-left corner, on a patch of the lane's background so that
    a curve running under it does not make it unreadable. */
void drawLaneCaption (juce::Graphics& g, juce::Rectangle<int> lane, const juce::String& caption, float scale)
{
    // The patch is as wide as the measured caption plus a small margin, so it covers no more of
    // the curve than it needs to.
    const auto font = fontMedium (11.0f * scale);
    const auto box = juce::Rectangle<float> ((float) lane.getX() + 4.0f * scale, (float) lane.getY() + 4.0f * scale,
                                             font.getStringWidthFloat (caption) + 10.0f * scale, 16.0f * scale);
    g.setColour (colours::waveformBackground.withAlpha (0.85f));
    g.fillRect (box);
    g.setColour (captionText);
    g.setFont (font);
    g.drawText (caption, box, juce::Justification::centred, false);
}

// Draws one bar per column between its low and high sample, over a centre line that marks zero.
void drawWaveform (juce::Graphics& g, juce::Rectangle<int> lane, const juce::AudioBuffer<float>& audio, juce::Colour colour)
{
    const auto peaks = reduceToColumns (audio, lane.getWidth());
    const auto centre = (float) lane.getCentreY();
    // One pixel is held back so that a full-scale peak stays inside the lane.
    const auto halfHeight = 0.5f * (float) lane.getHeight() - 1.0f;

    g.setColour (gridLine);
    g.fillRect ((float) lane.getX(), centre, (float) lane.getWidth(), 1.0f);

    g.setColour (colour);
    for (int column = 0; column < lane.getWidth(); ++column)
    {
        // Y grows downwards, so the high sample gives the top edge. Samples beyond full scale are
        // clipped to the lane's edge.
        const auto top = centre - halfHeight * juce::jlimit (-1.0f, 1.0f, peaks.high[(size_t) column]);
        const auto bottom = centre - halfHeight * juce::jlimit (-1.0f, 1.0f, peaks.low[(size_t) column]);
        // Silence would give a bar of no height; the minimum of one pixel keeps it visible as a
        // line.
        g.fillRect ((float) (lane.getX() + column), top, 1.0f, juce::jmax (1.0f, bottom - top));
    }
}

// A gain of 0 has no finite level, so it becomes one dB below the floor and is then limited to the
// floor. Gains above 1 are drawn at 0 dB.
float decibelsOf (float gain, float floorDb)
{
    return juce::jlimit (floorDb, 0.0f, juce::Decibels::gainToDecibels (gain, floorDb - 1.0f));
}

// Draws the dB grid with its labels in the left margin, then the gain curve. An empty trace still
// gets the grid.
void drawGain (juce::Graphics& g, juce::Rectangle<int> lane, const juce::AudioBuffer<float>& gateGain, float floorDb,
               float scale)
{
    const auto top = (float) lane.getY() + 2.0f;
    const auto bottom = (float) lane.getBottom() - 2.0f;
    // Maps 0 dB to the top and floorDb to the bottom: with a floor of -48, -12 dB lies a quarter
    // of the way down.
    const auto yOf = [&] (float db) { return juce::jmap (db, 0.0f, floorDb, top, bottom); };

    // The dB scale: a labelled line every 6 or 12 dB.
    const auto step = floorDb >= -24.0f ? 6.0f : 12.0f;
    g.setFont (fontMedium (11.0f * scale));
    // The small tolerance keeps a rounding error from dropping the line at the floor itself. A
    // floor of -24 gives five lines, from 0 to -24.
    for (auto db = 0.0f; db >= floorDb - 0.01f; db -= step)
    {
        const auto y = yOf (db);
        g.setColour (gridLine);
        g.fillRect ((float) lane.getX(), std::round (y), (float) lane.getWidth(), 1.0f);
        g.setColour (captionText);
        g.drawText (juce::String (juce::roundToInt (db)),
                    juce::Rectangle<float> (0.0f, y - 8.0f * scale, (float) lane.getX() - 6.0f * scale, 16.0f * scale),
                    juce::Justification::centredRight, false);
    }

    if (gateGain.getNumSamples() == 0)
        return;

    // The peaks are taken on linear gain and converted afterwards; the order of values is the same
    // in dB, so the extremes are too.
    const auto peaks = reduceToColumns (gateGain, lane.getWidth());
    for (int column = 0; column < lane.getWidth(); ++column)
    {
        const auto x = (float) (lane.getX() + column);
        const auto highY = yOf (decibelsOf (peaks.high[(size_t) column], floorDb));
        const auto lowY = yOf (decibelsOf (peaks.low[(size_t) column], floorDb));
        g.setColour (colours::accent.withAlpha (0.16f));
        // A faint fill from the highest gain down to the lane's bottom, under the solid curve
        // drawn next.
        g.fillRect (x, highY, 1.0f, bottom - highY);
        g.setColour (colours::accent);
        // The stroke spans the column's whole gain range, so a gate that opens within one column
        // shows as a vertical edge. It is at least two pixels tall.
        g.fillRect (x, highY - 1.0f, 1.0f, juce::jmax (2.0f, lowY - highY + 1.0f));
    }
}

void drawHits (juce::Graphics& g, juce::Rectangle<int> lane, const std::vector<int>& hitSamples, int length, float scale)
{
    g.setColour (captionText);
    g.setFont (fontMedium (10.0f * scale));
    g.drawText ("HITS", juce::Rectangle<int> (0, lane.getY(), lane.getX() - (int) (6 * scale), lane.getHeight()),
                juce::Justification::centredRight, false);
    // Without a length there is no timeline to place hits on, and the division below would be by
    // zero.
    if (length <= 0)
        return;

    g.setColour (colours::waveformEnvelope);
    for (const auto sample : hitSamples)
    {
        // Widened before multiplying to avoid overflow. Sample 48000 of 480000 in a lane 1000
        // pixels wide lands 100 pixels in.
        const auto x = lane.getX() + (int) ((juce::int64) sample * lane.getWidth() / length);
        if (x >= lane.getX() && x < lane.getRight())
            g.fillRect (x, lane.getY() + 2, 1, lane.getHeight() - 4);
    }
}

/** The spacing of the time labels: the smallest step that leaves room for a label. */
double timeStepSeconds (double lengthSeconds, int width, float scale)
{
    static constexpr std::array<double, 16> steps { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600 };
    const auto minimumSpacing = 70.0 * scale;
    // For 10 seconds over 1524 pixels at scale 1, a step of 0.2 gives 30 pixels and is too tight,
    // while 0.5 gives 76 and is chosen. A length of zero returns the first step before any
    // division.
    for (const auto step : steps)
        if (lengthSeconds <= 0.0 || step / lengthSeconds * width >= minimumSpacing)
            return step;
    // Past the table, the step is a whole multiple of 600 seconds: ten hours over 1524 pixels at
    // scale 1 needs 2.76 of them, so 1800 seconds is used.
    return steps.back() * std::ceil (lengthSeconds / steps.back() * minimumSpacing / width);
}

void drawTimeAxis (juce::Graphics& g, const GatePlotLayout& layout, double lengthSeconds, float scale)
{
    const auto axis = layout.timeAxis;
    const auto step = timeStepSeconds (lengthSeconds, axis.getWidth(), scale);
    // Just enough decimals to tell neighbouring labels apart: two for steps below 0.1, one below
    // 1, none from there on.
    const auto decimals = step >= 1.0 ? 0 : (step >= 0.1 ? 1 : 2);
    const auto lanesTop = layout.inputLane.getY();
    g.setFont (fontMedium (11.0f * scale));

    for (int index = 0;; ++index)
    {
        // Multiplying the index avoids the error that repeated adding would build up, and the
        // tolerance below keeps a label that falls exactly on the end.
        const auto seconds = index * step;
        if (seconds > lengthSeconds + 1.0e-9 || lengthSeconds <= 0.0)
            break;
        // The width less one puts the end of the audio on the axis's last pixel instead of one
        // past it.
        const auto x = axis.getX() + juce::roundToInt (seconds / lengthSeconds * (axis.getWidth() - 1));
        g.setColour (gridLine.withMultipliedAlpha (0.6f));
        g.fillRect (x, lanesTop, 1, axis.getY() - lanesTop);
        g.setColour (captionText);
        g.fillRect (x, axis.getY(), 1, (int) (5 * scale));
        const auto label = juce::String (seconds, decimals) + " s";
        const auto labelWidth = (int) (60 * scale);
        auto labelX = x - labelWidth / 2;
        // The label at the right is pulled in so that it ends at the axis, while the first may
        // stay centred on the left edge and reach into the margin.
        labelX = juce::jlimit (axis.getX() - labelWidth / 2, axis.getRight() - labelWidth, labelX);
        g.drawText (label, labelX, axis.getY() + (int) (6 * scale), labelWidth, axis.getHeight() - (int) (6 * scale),
                    juce::Justification::centredTop, false);
    }
}
} // namespace

// Cuts the picture from the outside in. At 1600 by 900 the header takes 80 pixels and the lanes
// share 786: 231 for each waveform, 16 for the hits, 24 for the gaps and 284 for the gain.
GatePlotLayout gatePlotLayout (int width, int height)
{
    const auto scale = scaleFor (height);
    const auto px = [scale] (float value) { return juce::roundToInt (value * scale); };

    GatePlotLayout layout;
    auto area = juce::Rectangle<int> (width, height);
    layout.header = area.removeFromTop (px (80.0f));
    // The side margins are cut after the header and before the axis, so the header has the full
    // width while axis and lanes share one horizontal range. Times and curves line up because of
    // that.
    area.removeFromLeft (px (56.0f));
    area.removeFromRight (px (20.0f));
    layout.timeAxis = area.removeFromBottom (px (30.0f));
    area.removeFromBottom (px (4.0f));

    const auto gap = px (8.0f);
    const auto hitHeight = px (16.0f);
    const auto waveHeight = (int) ((area.getHeight() - hitHeight - 3 * gap) * 0.31f);
    layout.inputLane = area.removeFromTop (waveHeight);
    area.removeFromTop (gap);
    layout.outputLane = area.removeFromTop (waveHeight);
    area.removeFromTop (gap);
    layout.hitLane = area.removeFromTop (hitHeight);
    area.removeFromTop (gap);
    // The gain lane takes what is left, including the pixels lost to rounding above.
    layout.gainLane = area;
    return layout;
}

float gainScaleFloorDb (const juce::AudioBuffer<float>& gateGain)
{
    // Starting from an open gate means a buffer without channels reads as 0 dB, which ends up as a
    // floor of -12.
    auto lowest = 1.0f;
    for (int channel = 0; channel < gateGain.getNumChannels(); ++channel)
        lowest = juce::jmin (lowest, juce::FloatVectorOperations::findMinimum (gateGain.getReadPointer (channel),
                                                                               gateGain.getNumSamples()));
    const auto lowestDb = juce::Decibels::gainToDecibels (lowest, -200.0f);
    // A lowest gain of -30 dB gives floor (-2.5) = -3 steps, so -36. Total silence enters as -200
    // and is held at -96.
    return juce::jlimit (-96.0f, -12.0f, 12.0f * std::floor (lowestDb / 12.0f));
}

juce::Image drawGatePlot (const GatePlotData& data, int width, int height)
{
    // The software image type keeps the pixels in ordinary memory, independent of the platform's
    // own image type.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto scale = scaleFor (height);
    const auto layout = gatePlotLayout (width, height);
    const auto length = data.input.getNumSamples();
    const auto lengthSeconds = data.sampleRate > 0.0 ? length / data.sampleRate : 0.0;

    g.fillAll (pageBackground);

    // The settings top-left, what was rendered top-right.
    auto header = layout.header.reduced ((int) (16 * scale), (int) (10 * scale));
    // Copied before the loop below eats header line by line, so that the summary starts on the
    // same row as the first setting.
    auto summaryArea = header;
    const auto lineHeight = 19.0f * scale;
    for (int line = 0; line < data.settingLines.size(); ++line)
    {
        g.setColour (line == 0 ? colours::text : colours::text.withAlpha (0.8f));
        g.setFont (line == 0 ? fontBold (15.0f * scale) : fontMedium (13.5f * scale));
        g.drawText (data.settingLines[line], header.removeFromTop ((int) lineHeight), juce::Justification::centredLeft, true);
    }
    g.setColour (captionText);
    g.setFont (fontMedium (12.0f * scale));
    g.drawText (juce::String (lengthSeconds, 2) + " s  |  " + juce::String (juce::roundToInt (data.sampleRate)) + " Hz  |  "
                    + juce::String ((int) data.hitSamples.size()) + " hits",
                summaryArea.removeFromTop ((int) lineHeight), juce::Justification::centredRight, false);

    g.setColour (colours::waveformBackground);
    for (const auto& lane : { layout.inputLane, layout.outputLane, layout.gainLane })
        g.fillRect (lane);
    drawTimeAxis (g, layout, lengthSeconds, scale);

    drawWaveform (g, layout.inputLane, data.input, colours::waveformInputFill.brighter (0.35f));
    drawWaveform (g, layout.outputLane, data.output, colours::waveformEnvelope);
    drawHits (g, layout.hitLane, data.hitSamples, length, scale);
    drawGain (g, layout.gainLane, data.gateGain, gainScaleFloorDb (data.gateGain), scale);

    drawLaneCaption (g, layout.inputLane, "INPUT", scale);
    drawLaneCaption (g, layout.outputLane, "OUTPUT", scale);
    drawLaneCaption (g, layout.gainLane, "GATE GAIN (dB)", scale);
    return image;
}
} // namespace zolv::tools

// The picture of a render: the drawing alone, and zolv-render --plot run as a user runs it.

#include "look/Colours.h"
#include "tools/common/OfflineRender.h"
#include "tools/render/GatePlot.h"

#include "ChildRun.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zolv::tools;

namespace
{
constexpr double sampleRate = 48000.0;

bool isAccent (juce::Colour colour)
{
    const auto accent = zolv::colours::accent;
    return std::abs (colour.getRed() - accent.getRed()) < 30 && std::abs (colour.getGreen() - accent.getGreen()) < 30
           && std::abs (colour.getBlue() - accent.getBlue()) < 30;
}

/** Pixels of the gain curve's colour in the upper four fifths of the gain lane, in the
    three columns around a time: the gate shut at the floor draws only along the bottom. */
int accentPixelsAbove (const juce::Image& image, double seconds, double lengthSeconds)
{
    const auto lane = gatePlotLayout (image.getWidth(), image.getHeight()).gainLane;
    const auto centre = lane.getX() + (int) (seconds / lengthSeconds * lane.getWidth());
    int count = 0;
    for (int x = centre - 1; x <= centre + 1; ++x)
        for (int y = lane.getY(); y < lane.getY() + lane.getHeight() * 4 / 5; ++y)
            count += isAccent (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

/** Short decaying tones starting at the given times. */
juce::AudioBuffer<float> bursts (double lengthSeconds, std::initializer_list<double> starts)
{
    juce::AudioBuffer<float> audio (1, juce::roundToInt (lengthSeconds * sampleRate));
    audio.clear();
    for (const auto start : starts)
        for (int i = juce::roundToInt (start * sampleRate); i < audio.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate - start;
            audio.addSample (0, i, (float) (0.8 * std::exp (-t * 40.0) * std::sin (juce::MathConstants<double>::twoPi * 70.0 * t)));
        }
    return audio;
}

/** A gain of 1 over [start, end) seconds and floorGain elsewhere. */
void openBetween (juce::AudioBuffer<float>& gain, double start, double end)
{
    for (int i = juce::roundToInt (start * sampleRate); i < juce::roundToInt (end * sampleRate) && i < gain.getNumSamples(); ++i)
        gain.setSample (0, i, 1.0f);
}
} // namespace

TEST (GatePlot, GainIsDrawnWhereTheGateOpenedAndNowhereElse)
{
    const auto audio = bursts (2.0, { 0.5, 1.4 });
    juce::AudioBuffer<float> gain (1, audio.getNumSamples());
    gain.clear();
    juce::FloatVectorOperations::fill (gain.getWritePointer (0), 0.001f, gain.getNumSamples()); // -60 dB
    openBetween (gain, 0.5, 0.7);
    openBetween (gain, 1.4, 1.5);

    const GatePlotData data { audio, audio, gain, sampleRate, { 24000, 67200 }, { "Mode Basic", "Threshold -24 dB" } };
    const auto image = drawGatePlot (data, 800, 450);
    ASSERT_EQ (image.getWidth(), 800);
    ASSERT_EQ (image.getHeight(), 450);

    EXPECT_GT (accentPixelsAbove (image, 0.6, 2.0), 0);
    EXPECT_GT (accentPixelsAbove (image, 1.45, 2.0), 0);
    for (const auto closed : { 0.25, 1.0, 1.8 })
        EXPECT_EQ (accentPixelsAbove (image, closed, 2.0), 0) << "at " << closed << " s";

    // The hits are ticks in their own row, at their times.
    const auto hitLane = gatePlotLayout (800, 450).hitLane;
    const auto tickAt = [&] (double seconds) {
        const auto x = hitLane.getX() + (int) (seconds / 2.0 * hitLane.getWidth());
        return image.getPixelAt (x, hitLane.getCentreY()).getBrightness() > 0.6f;
    };
    EXPECT_TRUE (tickAt (0.5));
    EXPECT_TRUE (tickAt (1.4));
    EXPECT_FALSE (tickAt (1.0));
}

TEST (GatePlot, FiveMinutesAtFortyEightKilohertzReduceToColumns)
{
    // 14.4 million samples, one burst and one opening at 150 s: the columns must still
    // find them, which they do only if each column looks at all of its samples.
    const auto length = juce::roundToInt (300.0 * sampleRate);
    juce::AudioBuffer<float> audio (1, length);
    audio.clear();
    const auto burstStart = juce::roundToInt (150.0 * sampleRate);
    for (int i = 0; i < 4800; ++i)
        audio.setSample (0, burstStart + i, (i % 2 == 0 ? 0.9f : -0.9f) * (1.0f - (float) i / 4800.0f));
    juce::AudioBuffer<float> gain (1, length);
    juce::FloatVectorOperations::fill (gain.getWritePointer (0), 0.01f, length);
    openBetween (gain, 150.0, 150.05);

    const GatePlotData data { audio, audio, gain, sampleRate, { burstStart }, { "Mode Kick" } };
    const auto image = drawGatePlot (data, 1600, 900);

    EXPECT_GT (accentPixelsAbove (image, 150.02, 300.0), 0);
    EXPECT_EQ (accentPixelsAbove (image, 100.0, 300.0), 0);

    // The burst reaches near the top of the input lane in its column and nowhere else.
    const auto lane = gatePlotLayout (1600, 900).inputLane;
    const auto burstColumn = lane.getX() + (int) (150.0 / 300.0 * lane.getWidth());
    const auto nearTop = lane.getY() + lane.getHeight() / 10;
    EXPECT_GT (image.getPixelAt (burstColumn, nearTop).getBrightness(), 0.4f);
    EXPECT_LT (image.getPixelAt (burstColumn - 200, nearTop).getBrightness(), 0.3f);
}

TEST (RenderCli, PlotIsAPngOfTheAskedSizeShowingTheOpenings)
{
    const zolv::test::TemporaryFolder temp;
    const auto input = temp / "bursts.wav";
    ASSERT_TRUE (writeFloatWav (input, bursts (3.0, { 0.4, 2.0 }), sampleRate).wasOk());
    const auto plot = temp / "plot.png";

    const auto run = zolv::test::runCaptured (ZOLV_RENDER_PATH,
                                              { input.getFullPathName(), (temp / "gated.wav").getFullPathName(), "--plot",
                                                plot.getFullPathName(), "--plot-size", "960x540", "--set", "Mode=Basic",
                                                "--set", "Tail=20", "--set", "Hold=10" },
                                              temp.folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains (plot.getFullPathName())) << run.out;

    juce::FileInputStream stream (plot);
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.canUnderstand (stream));
    stream.setPosition (0);
    const auto image = png.decodeImage (stream);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 960);
    EXPECT_EQ (image.getHeight(), 540);

    EXPECT_GT (accentPixelsAbove (image, 0.42, 3.0), 0) << "open on the first burst";
    EXPECT_GT (accentPixelsAbove (image, 2.02, 3.0), 0) << "open on the second burst";
    EXPECT_EQ (accentPixelsAbove (image, 1.5, 3.0), 0) << "shut between them";
}

#include "processor/ZOLVAPAudioProcessor.h"
#include "widgets/WaveformDisplay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Cost of one frame of the waveform display on the message thread: the frame update
// (800 new records at 60 frames per second, 48 kHz) and a paint of the 304 x 224
// display into an image, opaque over a backdrop as in the window, in "Kick" so the
// envelope is drawn, with a full history and the plot spanning 100 ms to 30 s (all of
// it; 5 s is the default): from many columns completed per frame to one every six
// frames. The time per iteration is the time per frame; a frame has about 16 ms.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int framePeriodSamples = 800;

/** Two seconds of display records: a decaying low thump every 500 ms at varying
    strength, a quieter crack between them, and a low floor of noise; the envelope
    follows the thumps as the detector would. */
std::vector<zolv::DisplaySample> drumRecords()
{
    std::vector<zolv::DisplaySample> records ((size_t) (2 * sampleRate));
    juce::Random random (3);
    const float strengths[] = { 0.9f, 0.6f, 0.8f, 0.45f };

    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto t = (double) (i % 24000) / sampleRate;
        const auto strength = strengths[(i / 24000) % 4];
        const auto thump = strength * std::exp (-t / 0.12) * std::sin (2.0 * juce::MathConstants<double>::pi * (55.0 * t + 2.0 * (1.0 - std::exp (-t / 0.03))));
        const auto crackTime = std::fmod (t + 0.25, 0.5);
        const auto crack = 0.12 * std::exp (-crackTime / 0.05) * (random.nextFloat() * 2.0 - 1.0);
        const auto floor = 0.004 * (random.nextFloat() * 2.0 - 1.0);
        const auto envelope = strength * 0.7 * std::exp (-t / 0.15);
        records[i] = { (float) (thump + crack + floor), (float) envelope,
                       zolv::DisplaySample::hasInput | zolv::DisplaySample::hasEnvelope };
    }

    return records;
}

/** A display on a processor in "Kick" whose history is full of drum records. */
struct FullDisplay
{
    explicit FullDisplay (float graphSpanMs = 30000.0f)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, 512);
        processor.editorOpened();
        auto& parameters = processor.getValueTreeState();
        parameters.getParameter ("Mode")->setValueNotifyingHost (parameters.getParameterRange ("Mode").convertTo0to1 (1.0f));
        parameters.getParameter ("Threshold")->setValueNotifyingHost (parameters.getParameterRange ("Threshold").convertTo0to1 (-24.0f));
        processor.getTuningValues().set (zolv::graphSpd, graphSpanMs);
        display.setSize (304, 224);

        // As in the window: the display is opaque and paints the window's picture
        // into its corners.
        backdrop = juce::Image (juce::Image::RGB, 880, 416, true, juce::SoftwareImageType());
        juce::Graphics (backdrop).fillAll (juce::Colour (0xFF1E1A1Bu));
        display.setBackdrop ([this] (juce::Graphics& g)
        {
            const auto area = g.getClipBounds().getIntersection (backdrop.getBounds());
            g.drawImageAt (backdrop.getClippedImage (area), area.getX(), area.getY());
        });

        // 50 ms frames move 2400 records each: 600 of them fill the 1,440,000 slots.
        push (3600);
        while (filled < zolv::WaveformHistory::capacity + 3600)
        {
            push (2400);
            frame (50.0);
        }
    }

    void push (int count)
    {
        for (int done = 0; done < count;)
        {
            const auto offset = (size_t) (position % (int) records.size());
            const auto piece = std::min (count - done, (int) (records.size() - offset));
            processor.getDisplayRing()->push (records.data() + offset, piece);
            position += piece;
            done += piece;
        }

        filled += count;
    }

    void frame (double stepMs)
    {
        nowMs += stepMs;
        display.updateFrame (nowMs, true);
    }

    ZOLVAPAudioProcessor processor;
    zolv::WaveformDisplay display { processor };
    juce::Image backdrop;
    std::vector<zolv::DisplaySample> records = drumRecords();
    int position = 0;
    int filled = 0;
    double nowMs = 1000.0;
};
} // namespace

static void waveformFrameBenchmark (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FullDisplay rig ((float) state.range (0));
    juce::Image image (juce::Image::ARGB, 304, 224, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        rig.push (framePeriodSamples);
        rig.frame (1000.0 / 60.0);
        juce::Graphics g (image);
        rig.display.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (150, 150));
    }
}

// A change of the span ("GRAPH SPD") or of the width walks the whole visible window
// once; this is the frame that does it, at the full 30 s.
static void waveformRebuildBenchmark (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FullDisplay rig;
    auto& tuning = rig.processor.getTuningValues();
    auto span = 30000.0f;

    for (auto _ : state)
    {
        span = span == 30000.0f ? 29990.0f : 30000.0f;
        tuning.set (zolv::graphSpd, span);
        rig.push (framePeriodSamples);
        rig.frame (1000.0 / 60.0);
    }
}

BENCHMARK (waveformFrameBenchmark)->ArgName ("span_ms")->Arg (100)->Arg (1000)->Arg (5000)->Arg (10000)->Arg (20000)->Arg (30000)->MinTime (0.5)->Unit (benchmark::kMicrosecond);
BENCHMARK (waveformRebuildBenchmark)->MinTime (0.5)->Unit (benchmark::kMicrosecond);

// The gate engine on its own: no processor, parameter tree, slots or preset files.

#include "engine/GateEngine.h"
#include "processor/ParameterLayout.h"

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace zolv;
using namespace zolv::test;

namespace
{
struct Recorder : dsp::GateObserver
{
    void attack (int i, float) noexcept override { attacks.push_back (offset + i); }

    std::vector<float> gains;
    std::vector<int> attacks;
    int offset = 0;
};

ParameterSnapshot snapshotOf (ZOLVAPAudioProcessor& processor)
{
    return ParameterSnapshot::read (rawParameterValuesOf (processor.getValueTreeState()));
}

/** Noise bursts of 60 ms every 500 ms over quiet noise. */
juce::AudioBuffer<float> bursts (int numChannels, int length)
{
    auto audio = makeNoise (numChannels, length, 9);
    for (int i = 0; i < length; ++i)
        if (i % 24000 >= 2880)
            for (int c = 0; c < numChannels; ++c)
                audio.setSample (c, i, audio.getSample (c, i) * 0.001f);
    return audio;
}
} // namespace

// The plug-in adds only its gains, bypass and latency bookkeeping around the engine:
// at 0 dB in and out, not bypassed, both give the same output bit for bit, and the
// engine's attacks and gains are what the processor traces.
TEST (GateEngine, RunsWithoutTheProcessorAndGivesItsOutput)
{
    constexpr int length = 96000, block = 480;
    for (const int mode : { 0, 2 })
    for (const bool mixing : { false, true })
    {
        SCOPED_TRACE ((mixing ? "MIXING, mode " : "LIVE, mode ") + std::to_string (mode));
        ZOLVAPAudioProcessor processor;
        setParameter (processor, "Mode", (float) mode);
        setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
        setParameter (processor, "Threshold", -30.0f);
        processor.prepareToPlay (48000.0, block);
        auto viaProcessor = bursts (2, length);
        const auto processorGains = renderWithGains (processor, viaProcessor, block);

        dsp::GateSettings settings;
        settings.params = snapshotOf (processor);
        settings.latencySamples = processor.getLookAheadLatency();
        settings.tuning = processor.getTuningValues().snapshot();

        dsp::GateEngine engine;
        engine.prepare (48000.0, block, settings.params, settings.tuning);
        auto viaEngine = bursts (2, length);
        juce::AudioBuffer<float> dry (2, block);
        Recorder recorder;
        std::vector<float> blockGains ((size_t) block);
        recorder.gainTrace = blockGains.data();
        for (int start = 0; start < length; start += block)
        {
            float* chunk[2] = { viaEngine.getWritePointer (0, start), viaEngine.getWritePointer (1, start) };
            recorder.offset = start;
            engine.process (chunk, dry.getArrayOfWritePointers(), 2, block, settings, &recorder);
            recorder.gains.insert (recorder.gains.end(), blockGains.begin(), blockGains.end());
        }

        EXPECT_EQ (channelOf (viaEngine, 0), channelOf (viaProcessor, 0));
        EXPECT_EQ (channelOf (viaEngine, 1), channelOf (viaProcessor, 1));
        EXPECT_EQ (recorder.gains, processorGains);
        if (mode == 0)
        {
            EXPECT_EQ (recorder.attacks.size(), 4u); // one per burst
        }
    }
}

TEST (GateEngine, NonFiniteInputIsSilence)
{
    dsp::GateSettings settings;
    settings.params.mode = GateMode::kick;
    settings.params.mixing = false;
    dsp::GateEngine engine;
    engine.prepare (48000.0, 256, settings.params, settings.tuning);

    juce::AudioBuffer<float> audio (1, 256), dry (1, 256);
    for (int i = 0; i < 256; ++i)
        audio.setSample (0, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                          : (i % 3 == 1 ? std::numeric_limits<float>::infinity() : 0.0f));
    for (int round = 0; round < 4; ++round)
        engine.process (audio.getArrayOfWritePointers(), dry.getArrayOfWritePointers(), 1, 256, settings);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (audio.getSample (0, i), 0.0f) << i;
}

namespace
{
struct LevelRecorder : dsp::GateObserver
{
    void detectorLevel (int, float slowLevel) noexcept override { last = slowLevel; }
    float last = 0.0f;
};

/** The slow detector level a steady tone settles to. */
float settledLevel (GateMode mode, bool mixing, double hz)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480, length = 14400;
    dsp::GateSettings settings;
    settings.params.mode = mode;
    settings.params.mixing = mixing;
    settings.params.thresholdDecibels = -60.0f;
    settings.tuning = TuningValues().snapshot();
    dsp::GateEngine engine;
    engine.prepare (rate, block, settings.params, settings.tuning);

    juce::AudioBuffer<float> audio (1, block), dry (1, block);
    LevelRecorder recorder;
    float peak = 0.0f;
    for (int start = 0; start < length; start += block)
    {
        for (int i = 0; i < block; ++i)
            audio.setSample (0, i, 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (start + i) / rate));
        engine.process (audio.getArrayOfWritePointers(), dry.getArrayOfWritePointers(), 1, block, settings, &recorder);
        if (start >= length / 2)
            peak = std::max (peak, recorder.last);
    }
    return peak;
}
} // namespace

// The drum modes' detector lifts the drum's bands and, with the tilt, everything above
// 180 Hz. Its levels must not make any sound louder than it is (a hi-hat in the snare's
// lifted crack band would otherwise read 10 dB hot and open the gate), and the most
// lifted band must come out at its own level, not below.
TEST (GateEngine, NoToneReadsLouderInADrumModesDetectorThanAtTheInput)
{
    const double tones[] = { 40, 56, 72, 100, 145, 200, 300, 500, 800, 1200, 1800, 2500, 3500, 5000, 8000 };
    for (const auto mode : { GateMode::kick, GateMode::snare, GateMode::toms })
    for (const bool mixing : { false, true })
    {
        SCOPED_TRACE (std::string (mixing ? "MIXING, mode " : "LIVE, mode ") + std::to_string ((int) mode));
        auto loudest = -200.0f;
        for (const auto hz : tones)
        {
            const auto asHeard = juce::Decibels::gainToDecibels (settledLevel (GateMode::basic, mixing, hz), -200.0f);
            const auto asDetected = juce::Decibels::gainToDecibels (settledLevel (mode, mixing, hz), -200.0f);
            EXPECT_LE (asDetected, asHeard + 0.5f) << hz << " Hz";
            loudest = std::max (loudest, asDetected - asHeard);
        }
        EXPECT_GT (loudest, -1.0f);
    }
}

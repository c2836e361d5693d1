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

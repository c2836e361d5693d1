#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace zolv::test;

namespace
{
constexpr int burstLength = 4800;   // 100 ms
constexpr int burstPeriod = 19200;  // a burst every 400 ms

/** Stereo 1 kHz bursts at -6 dBFS, the right channel at half the level of the left. */
juce::AudioBuffer<float> toneBursts (int bursts)
{
    juce::AudioBuffer<float> audio (2, bursts * burstPeriod);
    audio.clear();
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (i % burstPeriod < burstLength)
        {
            const auto s = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / 48000.0f);
            audio.setSample (0, i, s);
            audio.setSample (1, i, 0.5f * s);
        }
    return audio;
}

struct GateRun
{
    juce::AudioBuffer<float> input, output;
    std::vector<float> gains;
    int latency = 0;
};

GateRun runBasicGate (bool mixing)
{
    ZOLVAPAudioProcessor processor;
    setParameter (processor, "Mode", 0.0f);
    setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
    setParameter (processor, "Threshold", -24.0f);
    setParameter (processor, "Tail", 20.0f);
    setParameter (processor, "Reduction", -120.0f);
    processor.prepareToPlay (48000.0, 256);

    GateRun run;
    run.input = toneBursts (3);
    run.output = run.input;
    run.gains = renderWithGains (processor, run.output);
    run.latency = processor.getLatencySamples();
    return run;
}
} // namespace

TEST (BasicGate, OpensOnEveryBurstAndShutsBetweenThem)
{
    for (const bool mixing : { false, true })
    {
        SCOPED_TRACE (mixing ? "MIXING" : "LIVE");
        const auto run = runBasicGate (mixing);

        for (int burst = 0; burst < 3; ++burst)
        {
            const auto start = burst * burstPeriod + run.latency; // where the burst reaches the output
            // Fully open through the middle of the burst, shut (towards the silent floor) 250 ms after it.
            EXPECT_EQ (run.gains[(size_t) (start + burstLength / 2)], 1.0f) << "burst " << burst;
            EXPECT_LT (run.gains[(size_t) (start + burstLength + 12000)], 1.0e-3f) << "burst " << burst;
        }
    }
}

TEST (BasicGate, LookAheadOpensTheGateBeforeTheHitReachesTheOutput)
{
    // LIVE opens only once the burst is there, so its first cycle is attenuated;
    // MIXING has finished its attack by the time the delayed burst arrives.
    const auto live = runBasicGate (false);
    const auto mixing = runBasicGate (true);
    const auto secondBurst = burstPeriod;

    EXPECT_LT (live.gains[(size_t) secondBurst], 0.01f);
    EXPECT_EQ (mixing.gains[(size_t) (secondBurst + mixing.latency)], 1.0f);
    EXPECT_EQ (mixing.latency, 576);
}

TEST (BasicGate, BothChannelsCarryTheSameGain)
{
    const auto run = runBasicGate (true);
    for (int i = run.latency; i < run.output.getNumSamples(); i += 7)
    {
        const auto left = run.input.getSample (0, i - run.latency);
        const auto right = run.input.getSample (1, i - run.latency);
        if (std::abs (right) < 1.0e-3f)
            continue;
        ASSERT_NEAR (run.output.getSample (0, i) / left, run.output.getSample (1, i) / right, 1.0e-4f) << i;
        ASSERT_NEAR (run.output.getSample (0, i) / left, run.gains[(size_t) i], 1.0e-4f) << i;
    }
}

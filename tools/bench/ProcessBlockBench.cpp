#include "processor/ZOLVAPAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

// Whole-plug-in cost of processBlock: stereo at 48 kHz, every mode, LIVE and MIXING,
// "Debleed" 0, 50 and 100, at two host block sizes. The counter "ns_per_frame" (per
// stereo sample frame) is the figure to compare over time.
static void processBlockBenchmark (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    const auto mixing = state.range (1) != 0;
    const auto mode = (float) state.range (2);
    const auto debleed = (float) state.range (3);

    ZOLVAPAudioProcessor processor;
    auto& parameters = processor.getValueTreeState();
    parameters.getParameter ("Mixing")->setValueNotifyingHost (mixing ? 1.0f : 0.0f);
    parameters.getParameter ("Mode")->setValueNotifyingHost (parameters.getParameterRange ("Mode").convertTo0to1 (mode));
    parameters.getParameter ("Debleed")->setValueNotifyingHost (parameters.getParameterRange ("Debleed").convertTo0to1 (debleed));
    processor.prepareToPlay (48000.0, blockSize);

    // A second of noise bursts, so the gate has something to open and close on.
    juce::AudioBuffer<float> source (2, 48000);
    juce::Random random (7);
    for (int i = 0; i < source.getNumSamples(); ++i)
    {
        const auto burst = (i % 12000) < 2400 ? 0.5f : 0.01f;
        for (int c = 0; c < 2; ++c)
            source.setSample (c, i, burst * (random.nextFloat() * 2.0f - 1.0f));
    }

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > source.getNumSamples())
            position = 0;
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, position, blockSize);
        position += blockSize;

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (processBlockBenchmark)
    ->ArgNames ({ "block", "mixing", "mode", "debleed" })
    ->ArgsProduct ({ { 64, 512 }, { 0, 1 }, { 0, 1, 2, 3 }, { 0, 50, 100 } })
    ->MinTime (0.2)
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();

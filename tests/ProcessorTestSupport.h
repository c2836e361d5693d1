#pragma once

#include "processor/ZOLVAPAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace zolv::test
{
/** Sets a parameter by its plain value, as the host's automation would. */
inline void setParameter (ZOLVAPAudioProcessor& processor, const char* id, float value)
{
    auto& state = processor.getValueTreeState();
    state.getParameter (id)->setValueNotifyingHost (state.getParameterRange (id).convertTo0to1 (value));
}

/** Deterministic noise in -0.5..0.5. */
inline juce::AudioBuffer<float> makeNoise (int channels, int samples, int seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

/** Runs the buffer through processBlock in blocks of the given size, in place. */
inline void processInBlocks (ZOLVAPAudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
}

/** Runs the buffer through processBlock in blocks, in place, and returns the gate gain
    of every sample as the output hears it. */
inline std::vector<float> renderWithGains (ZOLVAPAudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize = 256)
{
    std::vector<float> gains;
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (block, midi);
        gains.insert (gains.end(), processor.getLastGateGains(), processor.getLastGateGains() + length);
    }
    return gains;
}

inline std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return { buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples() };
}
} // namespace zolv::test

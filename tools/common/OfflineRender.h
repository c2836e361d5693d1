#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace zolv::tools
{
struct RenderOptions
{
    int blockSize = 512;
    /** Called now and then with the fraction done (0..1). */
    std::function<void (double)> onProgress;
    /** When set, called after each block for the gate gain of each of its samples;
        the gains are then collected and aligned like the audio. */
    std::function<const float*()> gateGainsOfLastBlock;
    /** When set, called after each block with where it starts in the processed stream
        (which runs latencySamples ahead of the input timeline) and its length. */
    std::function<void (int, int)> afterBlock;
};

struct RenderResult
{
    juce::AudioBuffer<float> audio; // same length and channels as the input
    int latencySamples = 0;         // the latency the processor reported and that was compensated
    double processingSeconds = 0.0; // wall-clock time spent in processBlock
    juce::AudioBuffer<float> gateGain; // mono, aligned with audio; only when asked for
};

/** Sets the processor's bus layout to the input's channel count (1 or 2), prepares
    it and runs the whole input through processBlock in host-sized blocks. The
    reported latency is compensated and the same number of samples of silence is
    fed after the input, as a host's delay compensation does, so the result is
    aligned with the input and has its length. Call on the message thread. */
RenderResult renderOffline (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                            double sampleRate, const RenderOptions& options = {});

/** Sets a parameter, found by its ID, from text: numbers through the parameter's own
    text conversion, "Mode" by choice name (or index), switches by on/off, true/false,
    yes/no or 1/0. Returns an error message, or an empty string on success. */
juce::String setParameterFromText (juce::AudioProcessor& processor, const juce::String& parameterId,
                                   const juce::String& text);

/** Reads a WAV, FLAC or AIFF file (any sample rate, one or two channels). */
juce::Result readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);

/** Writes a 32-bit float WAV through a temporary file beside the target, so that a
    failure never leaves a half-written file behind. */
juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

/** Whether a file could be created or replaced at this path (the folder exists and is writable). */
juce::Result checkWritableTarget (const juce::File& file);
} // namespace zolv::tools

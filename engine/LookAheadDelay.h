#pragma once

#include <cstddef>
#include <vector>

namespace zolv::dsp
{
/** The circular delay that holds the dry audio back by the current latency, so
    the gate can decide ahead of the audio it acts on. The read offset may change
    between any two samples (LIVE and MIXING switch inside a block). */
class LookAheadDelay
{
public:
    /** Sizes both channels for one second plus a chunk plus 64 samples of headroom. */
    void prepare (double sampleRate, int chunkCapacity);
    void reset() noexcept;

    int getLength() const noexcept { return length; }

    /** Writes one input sample per channel and returns the sample delayed by delaySamples. */
    float writeAndRead (int channel, float input, int delaySamples) noexcept
    {
        auto* line = lines[(std::size_t) channel].data();
        line[writePosition] = input;
        auto readPosition = writePosition - delaySamples;
        if (readPosition < 0)
            readPosition += length;
        return line[readPosition];
    }

    /** A second tap of the sample just written, delaySamples back. */
    float read (int channel, int delaySamples) const noexcept
    {
        auto readPosition = writePosition - delaySamples;
        if (readPosition < 0)
            readPosition += length;
        return lines[(std::size_t) channel][(std::size_t) readPosition];
    }

    /** Moves on to the next sample, wrapping at the end of the line. */
    void advance() noexcept
    {
        if (++writePosition >= length)
            writePosition = 0;
    }

    /** A run of samples at once: writes each channel's input, reads it back delaySamples
        into delayed and splitDelaySamples into split, and moves on past the run; the
        same samples as writeAndRead, read and advance would give one at a time. */
    void processRun (const float* const* input, int numChannels, int numSamples, int delaySamples,
                     float* const* delayed, int splitDelaySamples, float* const* split) noexcept;

private:
    /** Copies numSamples of a channel's line from position on (wrapping) into out. */
    void copyOut (const float* line, int position, float* out, int numSamples) const noexcept;

    std::vector<float> lines[2];
    int length = 0;
    int writePosition = 0;
};
} // namespace zolv::dsp

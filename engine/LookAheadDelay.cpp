/*
 * Keeps recent input in one circular line per channel and reads it back at two separate delays.
 * Both channels share a single write position, so it moves only after every channel of a sample or
 * run is written and read. prepare must size the lines before processRun is used; reset then
 * silences them without resizing.
 */
#include "LookAheadDelay.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
void LookAheadDelay::prepare (double sampleRate, int chunkCapacity)
{
    // At 48000 Hz with chunks of 512 this gives 48576 samples.
    length = std::max (64, (int) std::lround (sampleRate) + chunkCapacity + 64);
    for (auto& line : lines)
        line.assign ((size_t) length, 0.0f);
    writePosition = 0;
}

void LookAheadDelay::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    writePosition = 0;
}

void LookAheadDelay::processRun (const float* const* input, int numChannels, int numSamples, int delaySamples,
                                 float* const* delayed, int splitDelaySamples, float* const* split) noexcept
{
    // A read reaching back past the run's own writes would see them too early: such a
    // delay (longer than the line less the run) goes one sample at a time.
    if (std::max (delaySamples, splitDelaySamples) + numSamples > length)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            for (int channel = 0; channel < numChannels; ++channel)
            {
                // Writing before both reads lets a delay of 0 return the current sample.
                delayed[channel][i] = writeAndRead (channel, input[channel][i], delaySamples);
                split[channel][i] = read (channel, splitDelaySamples);
            }
            advance();
        }
        return;
    }

    // Adding length once is enough, because the check above keeps both delays within the line.
    const auto wrapped = [this] (int position) { return position < 0 ? position + length : position; };
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* line = lines[(size_t) channel].data();
        // With length 100, position 90 and a run of 20, ten samples go to 90..99 and the other ten
        // to 0..9.
        const auto first = std::min (numSamples, length - writePosition);
        std::copy (input[channel], input[channel] + first, line + writePosition);
        std::copy (input[channel] + first, input[channel] + numSamples, line);
        // The whole run is already stored here, so a delay shorter than the run can read samples
        // from this same run.
        copyOut (line, wrapped (writePosition - delaySamples), delayed[channel], numSamples);
        copyOut (line, wrapped (writePosition - splitDelaySamples), split[channel], numSamples);
    }
    writePosition = (writePosition + numSamples) % length;
}

void LookAheadDelay::copyOut (const float* line, int position, float* out, int numSamples) const noexcept
{
    // Splits the read at the end of the line as the write was split; when nothing wraps, the
    // second copy is empty.
    const auto first = std::min (numSamples, length - position);
    std::copy (line + position, line + position + first, out);
    std::copy (line, line + (numSamples - first), out + first);
}
} // namespace zolv::dsp

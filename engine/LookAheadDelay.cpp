#include "LookAheadDelay.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
void LookAheadDelay::prepare (double sampleRate, int chunkCapacity)
{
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
} // namespace zolv::dsp

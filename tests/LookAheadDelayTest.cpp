#include "engine/LookAheadDelay.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zolv::dsp;

// A run at once must read what writing, reading and advancing one sample at a time
// reads: across the line's wrap, at no delay, and at delays so long that the run's own
// writes come round to where it reads.
TEST (LookAheadDelay, ARunReadsWhatSampleBySampleReads)
{
    LookAheadDelay byRun, bySample;
    byRun.prepare (1000.0, 64);
    bySample.prepare (1000.0, 64);
    const auto length = byRun.getLength();

    struct Case { int delay, splitDelay, runLength; };
    const Case cases[] = { { 0, 0, 64 }, { 12, 0, 64 }, { 64, 12, 37 }, { length - 64, 5, 64 }, { length - 1, length - 2, 64 }, { 3, length - 1, 1 } };

    float next = 1.0f;
    for (int round = 0; round < 40; ++round) // enough rounds to wrap the line a few times
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("delay " + std::to_string (c.delay) + ", split delay " + std::to_string (c.splitDelay));
            std::vector<float> input[2], delayed[2], split[2];
            for (int channel = 0; channel < 2; ++channel)
            {
                for (int i = 0; i < c.runLength; ++i)
                    input[channel].push_back (next++ * (channel == 0 ? 1.0f : -1.0f));
                delayed[channel].assign ((size_t) c.runLength, 0.0f);
                split[channel].assign ((size_t) c.runLength, 0.0f);
            }
            const float* in[2] = { input[0].data(), input[1].data() };
            float* out[2] = { delayed[0].data(), delayed[1].data() };
            float* tap[2] = { split[0].data(), split[1].data() };
            byRun.processRun (in, 2, c.runLength, c.delay, out, c.splitDelay, tap);

            for (int i = 0; i < c.runLength; ++i)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    ASSERT_EQ (delayed[channel][(size_t) i], bySample.writeAndRead (channel, input[channel][(size_t) i], c.delay));
                    ASSERT_EQ (split[channel][(size_t) i], bySample.read (channel, c.splitDelay));
                }
                bySample.advance();
            }
        }
}

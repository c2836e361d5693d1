#include "ProcessorTestSupport.h"

#include "tools/common/DrumTrack.h"

#include <gtest/gtest.h>

using namespace zolv::test;

namespace
{
/** A few seconds of drums: real kit samples when installed, else noise bursts. */
juce::AudioBuffer<float> drums()
{
    using namespace zolv::tools;
    DrumKit kit (defaultKitFolder(), 48000.0);
    DrumTrack track;
    if (kit.checkAvailable().wasOk() && buildDrumTrack (kit, kickMicRockPattern (2, 120.0), 2, 4.0, track).wasOk())
        return track.audio;

    auto noise = makeNoise (2, 192000);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        if ((i / 6000) % 3 != 0)
            for (int c = 0; c < 2; ++c)
                noise.setSample (c, i, noise.getSample (c, i) * 0.01f);
    return noise;
}
} // namespace

// In LIVE every decision is made on the sample at hand, so the host's block size
// cannot change a single output bit. (In MIXING the look-ahead scan reaches only to
// the end of the chunk in hand, so there the block size can move a trigger.)
TEST (BlockSize, LiveOutputIsBitIdenticalAtAnyBlockSize)
{
    const auto input = drums();
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        std::vector<float> reference;
        for (const int blockSize : { 512, 1, 7, 64, 4096, 100000 })
        {
            ZOLVAPAudioProcessor processor;
            setParameter (processor, "Mode", (float) mode);
            setParameter (processor, "Mixing", 0.0f);
            setParameter (processor, "Threshold", -30.0f);
            setParameter (processor, "Debleed", 75.0f);
            processor.prepareToPlay (48000.0, std::min (blockSize, 8192));

            auto audio = input;
            processInBlocks (processor, audio, blockSize);
            const auto left = channelOf (audio, 0);
            if (reference.empty())
                reference = left;
            else
                EXPECT_EQ (left, reference) << "block " << blockSize;
        }
    }
}

namespace
{
/** Where the gate gain first climbs past 0.9 after having been below 0.5. */
std::vector<int> openingsOf (const std::vector<float>& gains)
{
    std::vector<int> openings;
    bool shut = true;
    for (size_t i = 0; i < gains.size(); ++i)
    {
        if (shut && gains[i] > 0.9f)
            openings.push_back ((int) i);
        if (gains[i] < 0.5f)
            shut = true;
        else if (gains[i] > 0.9f)
            shut = false;
    }
    return openings;
}
} // namespace

// MIXING schedules a trigger from a scan over the look-ahead, and the scan sees only
// the samples the host has delivered: a block ending inside the scan arms the pending
// trigger instead, which opens up to one latency later. So the block size may move an
// opening by at most the latency, but never adds, drops or reorders one.
TEST (BlockSize, MixingOpensForTheSameHitsAtAnyBlockSize)
{
    const auto input = drums();
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        std::vector<int> reference;
        int latency = 0;
        // The gain trace covers one chunk, so the largest block here is the chunk capacity.
        for (const int blockSize : { 4096, 1, 7, 64, 512, 32768 })
        {
            ZOLVAPAudioProcessor processor;
            setParameter (processor, "Mode", (float) mode);
            setParameter (processor, "Mixing", 1.0f);
            setParameter (processor, "Threshold", -30.0f);
            setParameter (processor, "Debleed", 75.0f);
            processor.prepareToPlay (48000.0, blockSize);
            latency = processor.getLatencySamples();

            auto audio = input;
            const auto openings = openingsOf (renderWithGains (processor, audio, blockSize));
            if (reference.empty())
            {
                reference = openings;
                ASSERT_FALSE (reference.empty());
                continue;
            }

            ASSERT_EQ (openings.size(), reference.size()) << "block " << blockSize;
            for (size_t k = 0; k < openings.size(); ++k)
                EXPECT_LE (std::abs (openings[k] - reference[k]), latency) << "block " << blockSize << ", opening " << k;
        }
    }
}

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

// Every decision rests on samples already heard (MIXING's look-ahead included: the
// audio is held back instead), so the host's block size cannot change a single
// output bit, in any mode, LIVE or MIXING.
TEST (BlockSize, OutputIsBitIdenticalAtAnyBlockSize)
{
    const auto input = drums();
    for (const bool mixing : { false, true })
        for (int mode = 0; mode < 4; ++mode)
        {
            SCOPED_TRACE ((mixing ? "MIXING, mode " : "LIVE, mode ") + std::to_string (mode));
            std::vector<float> reference;
            for (const int blockSize : { 512, 1, 7, 64, 4096, 100000 })
            {
                ZOLVAPAudioProcessor processor;
                setParameter (processor, "Mode", (float) mode);
                setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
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

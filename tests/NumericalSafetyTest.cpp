/*
 * Runs hostile input through the whole processor and counts output samples that are NaN, infinite
 * or denormal. One test poisons a single block and then feeds clean noise to the same instance, to
 * catch damage that stays in its state. The other plays extreme but finite signals and also limits
 * the output peak. Both go through the four modes with "Mixing" off and on, with a new processor
 * for each combination so that no state carries over.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zolv::test;

namespace
{
// Zero is excluded because it is a normal result. NaN gives false here, since comparisons with it
// fail, so badSamples tests for finite values separately.
bool isDenormal (float x) { return x != 0.0f && std::abs (x) < std::numeric_limits<float>::min(); }

/** How many samples are not finite or denormal. */
int badSamples (const juce::AudioBuffer<float>& audio)
{
    // The condition adds 0 or 1, so a sample counts once at most.
    int bad = 0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            bad += ! std::isfinite (audio.getSample (c, i)) || isDenormal (audio.getSample (c, i));
    return bad;
}
} // namespace

TEST (NumericalSafety, AnyNaNOrInfinityIsTakenAsSilenceAndLeavesNothingBroken)
{
    for (int mode = 0; mode < 4; ++mode)
        for (const bool mixing : { false, true })
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + (mixing ? " MIXING" : " LIVE"));
            ZOLVAPAudioProcessor processor;
            setParameter (processor, "Mode", (float) mode);
            setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
            setParameter (processor, "Debleed", 100.0f);
            processor.prepareToPlay (48000.0, 512);

            auto poisoned = makeNoise (2, 512);
            // Both channels are hit, and the bad values sit inside otherwise normal noise, within
            // one block of the prepared size.
            poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
            poisoned.setSample (1, 20, std::numeric_limits<float>::infinity());
            poisoned.setSample (0, 30, -std::numeric_limits<float>::infinity());
            juce::MidiBuffer midi;
            processor.processBlock (poisoned, midi);
            EXPECT_EQ (badSamples (poisoned), 0);

            // The next clean second is clean.
            auto clean = makeNoise (2, 48000, 5);
            // There is no new prepareToPlay in between, so a NaN held in a filter or envelope
            // would show up here.
            processInBlocks (processor, clean, 512);
            EXPECT_EQ (badSamples (clean), 0);
            // Finite output alone is not enough: a processor that stayed silent after the bad
            // block would pass the count above but fails here.
            EXPECT_GT (clean.getMagnitude (0, 0, 48000), 0.0f);
        }
}

TEST (NumericalSafety, ExtremeSignalsStayFiniteWithoutDenormals)
{
    // Half a second at 48 kHz. The square wave flips every 24 samples, which makes 1 kHz. The
    // denormal noise takes whole steps from -6 to 6 times 1e-39, so its peak of 6e-39 is below the
    // smallest normal float, about 1.18e-38.
    constexpr int length = 24000;
    struct Signal { const char* name; std::function<float (int)> sample; };
    const Signal signals[] = {
        { "silence", [] (int) { return 0.0f; } },
        { "full-scale square", [] (int i) { return (i / 24) % 2 == 0 ? 1.0f : -1.0f; } },
        { "DC", [] (int) { return 1.0f; } },
        { "0 dBFS 20 kHz sine", [] (int i) { return std::sin (2.0f * juce::MathConstants<float>::pi * 20000.0f * (float) i / 48000.0f); } },
        { "single spike", [] (int i) { return i == 1000 ? 1.0f : 0.0f; } },
        { "denormal noise", [] (int i) { return (float) ((i * 7919) % 13 - 6) * 1.0e-39f; } },
    };

    for (const auto& signal : signals)
        for (int mode = 0; mode < 4; ++mode)
            for (const bool mixing : { false, true })
            {
                SCOPED_TRACE (std::string (signal.name) + ", mode " + std::to_string (mode) + (mixing ? " MIXING" : " LIVE"));
                ZOLVAPAudioProcessor processor;
                setParameter (processor, "Mode", (float) mode);
                setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
                setParameter (processor, "Debleed", 100.0f);
                setParameter (processor, "Out", 6.0f);
                processor.prepareToPlay (48000.0, 256);

                juce::AudioBuffer<float> audio (2, length);
                for (int i = 0; i < length; ++i)
                    audio.setSample (0, i, signal.sample (i)), audio.setSample (1, i, signal.sample (i));
                // Taken before processing, which overwrites the buffer. With "Out" at 6 dB the
                // gain is about 1.995, so a peak of 1 may reach about 2.49 with the 1.25 margin.
                // The tiny 1e-30 keeps the limit above zero for silence. Both channels carry the
                // same signal, and the peak is checked on the first.
                const auto dryPeak = audio.getMagnitude (0, 0, length);
                processInBlocks (processor, audio, 256);

                EXPECT_EQ (badSamples (audio), 0);
                // Gating only attenuates; the split filters may overshoot a hard edge a little.
                EXPECT_LE (audio.getMagnitude (0, 0, length), dryPeak * std::pow (10.0f, 6.0f / 20.0f) * 1.25f + 1.0e-30f);
            }
}

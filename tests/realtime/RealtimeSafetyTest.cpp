// The audio thread after prepareToPlay: no heap, no locks, no waits, whatever the
// settings and block sizes. The one lock the design allows is the learn profile's
// hand-over, held only to copy a fixed record; it is counted and bounded separately.
//
// This binary runs without a JUCE message manager, so the processor's asynchronous
// update (latency changes and editor notifications, which JUCE's message queue
// delivers) is a no-op here; that hand-off is the other path the design names.

#include "AudioThreadGuard.h"

#include "processor/ZOLVAPAudioProcessor.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
using zolv::test::AudioThreadGuard;
using zolv::test::AudioThreadCounts;

void set (ZOLVAPAudioProcessor& processor, const char* id, float value)
{
    auto& state = processor.getValueTreeState();
    state.getParameter (id)->setValueNotifyingHost (state.getParameterRange (id).convertTo0to1 (value));
}

/** Drum-like material: decaying low thumps and noise bursts, loud and quiet. */
juce::AudioBuffer<float> material (int samples)
{
    juce::AudioBuffer<float> audio (2, samples);
    juce::Random random (11);
    for (int i = 0; i < samples; ++i)
    {
        const auto t = (i % 9600) / 48000.0f;
        const auto level = (i / 9600) % 3 == 2 ? 0.02f : 0.8f;
        const auto thump = level * std::exp (-t * 30.0f) * std::sin (2.0f * juce::MathConstants<float>::pi * 60.0f * t);
        const auto hiss = level * 0.2f * std::exp (-t * 60.0f) * (random.nextFloat() * 2.0f - 1.0f);
        audio.setSample (0, i, thump + hiss);
        audio.setSample (1, i, 0.7f * thump - hiss);
    }
    return audio;
}

struct Settings
{
    int mode;
    bool mixing;
    float debleed;
    bool bypass;
    bool learning;
    bool display;
    int blockSize;
};

/** Runs the material through processBlock under the guard and sums what it counted.
    Between blocks (outside the guard, as a host's automation would) some parameters move. */
AudioThreadCounts run (const Settings& s, bool automate, int* learnedHits = nullptr)
{
    ZOLVAPAudioProcessor processor;
    set (processor, "Mode", (float) s.mode);
    set (processor, "Mixing", s.mixing ? 1.0f : 0.0f);
    set (processor, "Debleed", s.debleed);
    set (processor, "Bypass", s.bypass ? 1.0f : 0.0f);
    if (s.display)
        processor.editorOpened();
    processor.prepareToPlay (48000.0, std::min (s.blockSize, 4096));
    if (s.learning)
        processor.requestLearnStart();

    auto audio = material (96000);
    juce::AudioBuffer<float> block (2, s.blockSize);
    juce::MidiBuffer midi;
    juce::Random random (s.blockSize);
    AudioThreadCounts total;

    for (int start = 0; start < audio.getNumSamples(); start += s.blockSize)
    {
        const auto length = std::min (s.blockSize, audio.getNumSamples() - start);
        block.setSize (2, length, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, audio, c, start, length);

        if (automate)
        {
            set (processor, "Threshold", -60.0f + 60.0f * random.nextFloat());
            set (processor, "Tail", 5.0f + 995.0f * random.nextFloat());
            set (processor, "In", -24.0f + 48.0f * random.nextFloat());
            set (processor, "ScHpfFreq", 10.0f + 1990.0f * random.nextFloat());
            if (random.nextInt (20) == 0)
                set (processor, "Mixing", random.nextBool() ? 1.0f : 0.0f);
            if (random.nextInt (20) == 0)
                set (processor, "Mode", (float) random.nextInt (4));
            if (random.nextInt (30) == 0)
                set (processor, "Bypass", random.nextBool() ? 1.0f : 0.0f);
            if (random.nextInt (10) == 0)
                processor.getTuningValues().set (zolv::cutHz, 250.0f + 5000.0f * random.nextFloat());
            if (random.nextInt (40) == 0)
                processor.getTuningValues().setDebleedLive (random.nextBool());
        }

        const AudioThreadGuard guard;
        processor.processBlock (block, midi);
        const auto counts = guard.counts();
        total.allocations += counts.allocations;
        total.frees += counts.frees;
        total.locks += counts.locks;
        total.waits += counts.waits;
    }

    if (s.display)
        processor.editorClosed();
    if (learnedHits != nullptr)
        *learnedHits = processor.getLearnProfileForSaving().hits;
    return total;
}
} // namespace

TEST (RealtimeSafety, TheAudioThreadNeverAllocatesLocksOrWaits)
{
    std::vector<Settings> cases;
    for (int mode = 0; mode < 4; ++mode)
        for (const bool mixing : { false, true })
            for (const float debleed : { 0.0f, 50.0f, 100.0f })
                cases.push_back ({ mode, mixing, debleed, false, false, mode % 2 == 0, 512 });
    for (const int blockSize : { 1, 7, 64, 4096, 100000 })
        cases.push_back ({ 1, true, 50.0f, false, false, true, blockSize });
    cases.push_back ({ 2, true, 100.0f, true, false, true, 256 });   // bypassed
    cases.push_back ({ 0, false, 50.0f, true, false, false, 33 });

    for (const auto& s : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (s.mode) + (s.mixing ? " MIXING" : " LIVE") + " debleed "
                      + std::to_string ((int) s.debleed) + (s.bypass ? " bypassed" : "") + " block " + std::to_string (s.blockSize));
        const auto counts = run (s, false);
        EXPECT_EQ (counts.allocations, 0);
        EXPECT_EQ (counts.frees, 0);
        EXPECT_EQ (counts.locks, 0);
        EXPECT_EQ (counts.waits, 0);
    }
}

TEST (RealtimeSafety, AutomationBetweenBlocksKeepsItClean)
{
    for (const int blockSize : { 1, 64, 500, 4096 })
    {
        SCOPED_TRACE ("block " + std::to_string (blockSize));
        const auto counts = run ({ 1, true, 50.0f, false, false, true, blockSize }, true);
        EXPECT_EQ (counts.total(), 0);
    }
}

TEST (RealtimeSafety, LearningTakesOnlyTheHandOverLock)
{
    // Each finished capture copies the profile for saving once; ten captures at most.
    int capturedSomewhere = 0;
    for (const int mode : { 1, 2, 3 })
    {
        int hits = 0;
        const auto counts = run ({ mode, true, 50.0f, false, true, true, 256 }, false, &hits);
        capturedSomewhere += hits;
        EXPECT_EQ (counts.allocations, 0) << "mode " << mode;
        EXPECT_EQ (counts.frees, 0) << "mode " << mode;
        EXPECT_EQ (counts.waits, 0) << "mode " << mode;
        EXPECT_LE (counts.locks, 2 * hits + 4) << "mode " << mode;
    }
    EXPECT_GT (capturedSomewhere, 0); // the run really learned, so the lock was exercised
}

TEST (RealtimeSafety, TheGuardSeesWhatItWatchesFor)
{
    std::mutex mutex;
    const AudioThreadGuard guard;
    auto* volatile block = new float[64];
    delete[] block;
    mutex.lock();
    mutex.unlock();
    const auto counts = guard.counts();
    EXPECT_EQ (counts.allocations, 1);
    EXPECT_EQ (counts.frees, 1);
    EXPECT_EQ (counts.locks, 1);
}

#include "ProcessorTestSupport.h"

#include "processor/BypassFade.h"
#include "engine/TailSplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

using namespace zolv::test;

namespace
{
class ProcessorShell : public ::testing::Test
{
protected:
    void prepare (double sampleRate, int blockSize, bool mixing)
    {
        setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ZOLVAPAudioProcessor processor;
};
} // namespace

TEST_F (ProcessorShell, ChunkCapacityHasAFloorButNoCap)
{
    prepare (48000.0, 64, true);
    EXPECT_EQ (processor.getChunkCapacity(), 32768);
    prepare (48000.0, 50000, true);
    EXPECT_EQ (processor.getChunkCapacity(), 50000);
}

TEST_F (ProcessorShell, OneHugeBlockEqualsManySmallOnes)
{
    // 100000 samples at capacity 32768 run as chunks of 32768, 32768, 32768 and 1696,
    // with the delay line, gains and gate state carried across them. The gate is
    // compared in LIVE: in MIXING the look-ahead scan reaches only to the end of the
    // chunk in hand, so where a chunk ends can move a trigger by design. The dry
    // path (bypassed) is compared in both.
    setParameter (processor, "In", -6.0f);
    setParameter (processor, "Out", 4.5f);
    setParameter (processor, "Threshold", -12.0f);
    auto input = makeNoise (2, 100000);
    for (int i = 0; i < input.getNumSamples(); ++i)       // bursts, so the gate opens and closes
        if ((i / 6000) % 2 == 1)
            for (int c = 0; c < 2; ++c)
                input.setSample (c, i, input.getSample (c, i) * 0.01f);

    for (const auto& [bypass, mixing] : { std::pair { false, false }, { true, false }, { true, true } })
    {
        SCOPED_TRACE (std::string ("bypass ") + (bypass ? "on" : "off") + ", mixing " + (mixing ? "on" : "off"));
        setParameter (processor, "Bypass", bypass ? 1.0f : 0.0f);

        prepare (48000.0, 512, mixing);
        auto small = input;
        processInBlocks (processor, small, 512);

        prepare (48000.0, 512, mixing);
        auto huge = input;
        processInBlocks (processor, huge, 100000);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (channelOf (huge, channel), channelOf (small, channel)) << "channel " << channel;
    }
}

TEST_F (ProcessorShell, GainChangesRampWithoutASteps)
{
    struct Case { const char* id; float decibels; float expectedGain; };
    const Case cases[] = { { "In", -24.0f, std::pow (10.0f, -1.2f) }, { "Out", -36.0f, std::pow (10.0f, -1.8f) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Bypassed, the output is the dry signal: the input gain, the delay and the
        // output gain with nothing of the gate in between.
        ZOLVAPAudioProcessor fresh;
        setParameter (fresh, "Bypass", 1.0f);
        setParameter (fresh, "Mixing", 0.0f);
        fresh.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> audio (1, 256 * 3);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 1.0f);

        // Block 1 at 0 dB, block 2 carries the change, block 3 holds the new gain.
        juce::MidiBuffer midi;
        for (int block = 0; block < 3; ++block)
        {
            if (block == 1)
                setParameter (fresh, c.id, c.decibels);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 1, block * 256, 256);
            fresh.processBlock (view, midi);
        }

        const auto largestStep = std::abs (1.0f - c.expectedGain) / 255.0f + 1.0e-6f;
        for (int i = 1; i < audio.getNumSamples(); ++i)
            ASSERT_LE (std::abs (audio.getSample (0, i) - audio.getSample (0, i - 1)), largestStep) << "sample " << i;

        EXPECT_FLOAT_EQ (audio.getSample (0, 255), 1.0f);
        EXPECT_FLOAT_EQ (audio.getSample (0, 256), 1.0f); // the ramp starts at the previous gain
        EXPECT_NEAR (audio.getSample (0, 767), c.expectedGain, 1.0e-6f);
        EXPECT_NEAR (audio.getSample (0, 600), c.expectedGain, 1.0e-6f);
    }
}

TEST_F (ProcessorShell, LatencyFollowsMixingAndSampleRate)
{
    struct Case { double sampleRate; bool mixing; int latency; };
    const Case cases[] = { { 48000.0, true, 576 }, { 44100.0, true, 529 }, { 96000.0, true, 1152 },
                           { 48000.0, false, 0 }, { 44100.0, false, 0 } };

    for (const auto& c : cases)
    {
        prepare (c.sampleRate, 512, c.mixing);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.sampleRate << " Hz, mixing " << c.mixing;
        EXPECT_EQ (processor.getLookAheadLatency(), c.latency);
    }
}

TEST_F (ProcessorShell, TogglingMixingMovesTheDelayAtOnceAndTellsTheHostLater)
{
    setParameter (processor, "Bypass", 1.0f); // the dry path shows the delay alone
    prepare (48000.0, 1024, false);
    ASSERT_EQ (processor.getLatencySamples(), 0);

    // An impulse in a block processed right after the switch is already delayed by 576.
    setParameter (processor, "Mixing", 1.0f);
    juce::AudioBuffer<float> audio (2, 1024);
    audio.clear();
    audio.setSample (0, 10, 1.0f);
    audio.setSample (1, 10, -1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);

    EXPECT_EQ (processor.getLookAheadLatency(), 576);
    EXPECT_FLOAT_EQ (audio.getSample (0, 10 + 576), 1.0f);
    EXPECT_FLOAT_EQ (audio.getSample (1, 10 + 576), -1.0f);
    EXPECT_FLOAT_EQ (audio.getSample (0, 10), 0.0f);

    // The host hears of it only when the message thread runs the asynchronous update.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    processor.handleUpdateNowIfNeeded();
    EXPECT_EQ (processor.getLatencySamples(), 576);

    setParameter (processor, "Mixing", 0.0f);
    processor.processBlock (audio, midi);
    EXPECT_EQ (processor.getLookAheadLatency(), 0);
    processor.handleUpdateNowIfNeeded();
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (ProcessorShell, ALatencyCancelledByReleaseReachesTheHostOnTheNextPrepare)
{
    prepare (48000.0, 512, false);
    setParameter (processor, "Mixing", 1.0f);
    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    processor.releaseResources(); // cancels the update before the host was told

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 576);
}

TEST_F (ProcessorShell, DryPathStaysAlignedWithTheReportedLatency)
{
    for (const int blockSize : { 1, 64, 1000 })
        for (const bool mixing : { false, true })
        {
            SCOPED_TRACE ("block " + std::to_string (blockSize) + ", mixing " + (mixing ? "on" : "off"));
            setParameter (processor, "Bypass", 1.0f);
            prepare (48000.0, blockSize, mixing);
            const auto latency = processor.getLatencySamples();

            juce::AudioBuffer<float> audio (2, 2048);
            audio.clear();
            audio.setSample (0, 100, 0.5f);
            audio.setSample (1, 300, 0.25f);
            processInBlocks (processor, audio, blockSize);

            EXPECT_FLOAT_EQ (audio.getSample (0, 100 + latency), 0.5f);
            EXPECT_FLOAT_EQ (audio.getSample (1, 300 + latency), 0.25f);
            EXPECT_FLOAT_EQ (audio.getMagnitude (0, 0, 2048), 0.5f);
        }
}

TEST (BypassFade, FadesLinearlyOverTenMilliseconds)
{
    zolv::dsp::BypassFade fade;
    fade.prepare (48000.0, false);
    EXPECT_FALSE (fade.isFullyBypassed());

    fade.setBypassed (true);
    std::vector<float> mix;
    for (int i = 0; i < 480; ++i)
    {
        EXPECT_FALSE (fade.isFullyBypassed()) << i;
        mix.push_back (fade.nextMix());
    }

    for (int i = 0; i < 480; ++i)
        EXPECT_NEAR (mix[(size_t) i], 1.0f - (float) (i + 1) / 480.0f, 1.0e-5f);
    EXPECT_TRUE (fade.isFullyBypassed());
    EXPECT_FLOAT_EQ (fade.nextMix(), 0.0f);

    fade.setBypassed (false); // coming back fades in and resumes processing at once
    EXPECT_FALSE (fade.isFullyBypassed());
    EXPECT_NEAR (fade.nextMix(), 1.0f / 480.0f, 1.0e-5f);
}

TEST_F (ProcessorShell, BypassedOutputIsTheDelayedDrySignalScaledByOut)
{
    setParameter (processor, "In", 12.0f); // the input gain is part of the processing, not of the dry path
    setParameter (processor, "Out", -6.0f);
    setParameter (processor, "Bypass", 1.0f);
    prepare (48000.0, 512, true);

    const auto input = makeNoise (2, 4096);
    auto audio = input;
    processInBlocks (processor, audio, 512);

    const auto outGain = std::pow (10.0f, -6.0f / 20.0f);
    const auto inGain = std::pow (10.0f, 12.0f / 20.0f);
    for (int i = 576; i < 4096; i += 97)
        EXPECT_NEAR (audio.getSample (0, i), input.getSample (0, i - 576) * inGain * outGain, 1.0e-5f);
}

// Hosts bypass through getBypassParameter, or by calling processBlockBypassed instead of
// processBlock. Either way it must be "Bypass" itself: the 10 ms crossfade to the dry signal
// behind the look-ahead delay, never the undelayed input while the latency is still reported.
TEST_F (ProcessorShell, TheHostsBypassIsTheOwnBypass)
{
    EXPECT_EQ (processor.getBypassParameter(), processor.getValueTreeState().getParameter ("Bypass"));

    // Bypassed by the host from block 4 to block 11, by "Bypass" in a second instance.
    constexpr int blockSize = 128, numBlocks = 16;
    const auto hostBypasses = [] (int block) { return block >= 4 && block < 12; };

    ZOLVAPAudioProcessor byParameter;
    for (auto* p : { &processor, &byParameter })
    {
        setParameter (*p, "Out", -3.0f);
        p->prepareToPlay (48000.0, blockSize);
    }

    const auto input = makeNoise (2, blockSize * numBlocks, 7);
    auto viaHost = input, viaParameter = input;
    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block)
    {
        juce::AudioBuffer<float> hostBlock (viaHost.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        juce::AudioBuffer<float> parameterBlock (viaParameter.getArrayOfWritePointers(), 2, block * blockSize, blockSize);

        if (hostBypasses (block))
            processor.processBlockBypassed (hostBlock, midi);
        else
            processor.processBlock (hostBlock, midi);

        setParameter (byParameter, "Bypass", hostBypasses (block) ? 1.0f : 0.0f);
        byParameter.processBlock (parameterBlock, midi);
    }

    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue ("Bypass")->load(), 0.0f) << "the host's blocks leave the parameter alone";
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (viaHost.getSample (channel, i), viaParameter.getSample (channel, i)) << "channel " << channel << ", sample " << i;

    // Once the 480-sample fade is over: the input 576 samples late, scaled by "Out".
    const auto outGain = std::pow (10.0f, -3.0f / 20.0f);
    for (int i = 4 * blockSize + 480; i < 12 * blockSize; ++i)
        ASSERT_NEAR (viaHost.getSample (0, i), input.getSample (0, i - 576) * outGain, 1.0e-6f) << i;
}

// While bypassed the gate and de-bleed stages rest; when they resume, the split must not play
// back audio from the moment the bypass began (a click), whatever the mode and path. The tone
// comes back at four points of its cycle, so that old and new audio disagree at one of them.
TEST_F (ProcessorShell, ComingBackFromBypassDoesNotClick)
{
    const struct
    {
        const char* label;
        bool mixing;
        float mode, debleed;
    } cases[] {
        { "mixing, basic", true, 0.0f, 50.0f },
        { "live, basic", false, 0.0f, 50.0f },
        { "mixing, kick, full de-bleed", true, 1.0f, 100.0f },
        { "live, snare, full de-bleed", false, 2.0f, 100.0f },
    };

    constexpr double sampleRate = 48000.0;
    constexpr double frequency = 220.0;
    constexpr int blockSize = 256;
    const auto toneStep = 0.5f * (float) (juce::MathConstants<double>::twoPi * frequency / sampleRate);
    const auto period = sampleRate / frequency;

    for (const auto& c : cases)
        for (int quarter = 0; quarter < 4; ++quarter)
        {
            SCOPED_TRACE (juce::String (c.label) + ", back at quarter " + juce::String (quarter));
            ZOLVAPAudioProcessor p;
            setParameter (p, "Mode", c.mode);
            setParameter (p, "Debleed", c.debleed);
            setParameter (p, "Mixing", c.mixing ? 1.0f : 0.0f);
            p.prepareToPlay (sampleRate, blockSize);

            juce::AudioBuffer<float> audio (2, (int) (0.7 * sampleRate));
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

            // Bypassed from 0.2 s to 0.5 s (well past the fade), then processing again.
            const auto bypassAt = (int) (0.2 * sampleRate);
            const auto resumeAt = (int) (0.5 * sampleRate + quarter * period / 4.0);
            juce::MidiBuffer midi;
            for (int start = 0; start < audio.getNumSamples();)
            {
                auto end = std::min (start + blockSize, audio.getNumSamples());
                for (const auto at : { bypassAt, resumeAt })
                    if (start < at && at < end)
                        end = at;

                setParameter (p, "Bypass", start >= bypassAt && start < resumeAt ? 1.0f : 0.0f);
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, end - start);
                p.processBlock (block, midi);
                start = end;
            }

            auto worstStep = 0.0f;
            auto worstAt = 0;
            for (int i = resumeAt; i < resumeAt + 2048; ++i)
                if (const auto step = std::abs (audio.getSample (0, i) - audio.getSample (0, i - 1)); step > worstStep)
                {
                    worstStep = step;
                    worstAt = i;
                }
            EXPECT_LE (worstStep, 1.25f * toneStep) << "at sample " << worstAt - resumeAt << " after resuming";
        }
}

// JUCE's LV2 wrapper writes the host's "enabled" port to the bypass parameter before every
// block. What it gets follows the port's changes, so "Bypass" stays free for the window and
// for automation while the port stays put.
TEST (HostBypassOnLv2, TheEnabledPortSwitchesBypassOnlyWhenItChanges)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    ZOLVAPAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    auto* bypass = processor.getValueTreeState().getParameter ("Bypass");
    auto* hostSwitch = processor.getBypassParameter();
    ASSERT_NE (hostSwitch, nullptr);
    ASSERT_NE (hostSwitch, bypass);
    EXPECT_FALSE (processor.getParameters().contains (hostSwitch));

    const struct
    {
        const char* step;
        float port;                // 1 = the host's bypass on ("enabled" off)
        std::optional<float> user; // "Bypass" set by the window or automation first
        float expected;
    } steps[] {
        { "host processing", 0.0f, {}, 0.0f },
        { "the window bypasses", 0.0f, 1.0f, 1.0f },
        { "the host's port stays put", 0.0f, {}, 1.0f },
        { "the window un-bypasses", 0.0f, 0.0f, 0.0f },
        { "the host bypasses", 1.0f, {}, 1.0f },
        { "and keeps it", 1.0f, {}, 1.0f },
        { "the window un-bypasses meanwhile", 1.0f, 0.0f, 0.0f },
        { "the host un-bypasses", 0.0f, {}, 0.0f },
        { "the host bypasses again", 1.0f, {}, 1.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.step);
        if (step.user.has_value())
            bypass->setValueNotifyingHost (*step.user);
        hostSwitch->setValueNotifyingHost (step.port); // as the wrapper does before each block
        EXPECT_EQ (bypass->getValue(), step.expected);
    }
}

// JUCE's LV2 wrapper tells the host a parameter's value (a patch:Set) only when the processor
// tells its listeners of one; the host otherwise knows nothing but the metadata's defaults. So
// on LV2, preparing tells the wrapper every value ("Bypass" aside: there the host's own
// "enabled" port drives it). Other formats read the values themselves and would take such
// notices as edits.
TEST (HostPublishing, PreparingOnLv2TellsTheWrapperEveryValue)
{
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, float> told;
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (wrapper));
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        ZOLVAPAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        setParameter (processor, "Threshold", -37.0f);
        setParameter (processor, "Mode", 2.0f);
        Recorder recorder;
        processor.addListener (&recorder);
        processor.prepareToPlay (48000.0, 256);
        processor.removeListener (&recorder);

        std::map<int, float> expected;
        if (wrapper == juce::AudioProcessor::wrapperType_LV2)
            for (auto* parameter : processor.getParameters())
                if (parameter != processor.getValueTreeState().getParameter ("Bypass"))
                    expected[parameter->getParameterIndex()] = parameter->getValue();

        EXPECT_EQ (recorder.told, expected);
    }
}

TEST_F (ProcessorShell, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::discreteChannels (3), Set::discreteChannels (3), false },
        { Set::disabled(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (ProcessorShell, MonoRunsAndExtraChannelsAreSilenced)
{
    setParameter (processor, "Bypass", 1.0f);
    prepare (48000.0, 256, false);
    auto mono = makeNoise (1, 256);
    const auto monoInput = mono;
    juce::MidiBuffer midi;
    processor.processBlock (mono, midi);
    EXPECT_EQ (channelOf (mono, 0), channelOf (monoInput, 0));

    auto wide = makeNoise (4, 256);
    processor.processBlock (wide, midi);
    EXPECT_EQ (wide.getMagnitude (2, 0, 256), 0.0f);
    EXPECT_EQ (wide.getMagnitude (3, 0, 256), 0.0f);
}

TEST_F (ProcessorShell, UnpreparedOrEmptyBlocksAreLeftAlone)
{
    auto audio = makeNoise (2, 128);
    const auto original = audio;
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi); // never prepared
    EXPECT_EQ (channelOf (audio, 0), channelOf (original, 0));

    prepare (48000.0, 128, true);
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    juce::AudioBuffer<float> noChannels (0, 128);
    processor.processBlock (noChannels, midi);
}

TEST (TailSplit, SplitsTheTailIntoHoldAndRelease)
{
    using zolv::GateMode;
    struct Case { float t; GateMode mode; float holdMs, releaseMs; };
    const Case cases[] = {
        { 100, GateMode::basic, 52, 67 }, { 20, GateMode::basic, 4, 16 }, { 5, GateMode::kick, 1, 4 },
        { 1000, GateMode::toms, 520, 722.2f }, { 100, GateMode::kick, 52, 0.52f * 65 + 15 },
        { 30, GateMode::snare, 6, 24 }, { 31, GateMode::snare, 16.12f, 31.12f },
    };

    for (const auto& c : cases)
    {
        const auto split = zolv::splitTail (c.t, c.mode);
        EXPECT_NEAR (split.holdMs, c.holdMs, 1.0e-3f) << "t " << c.t << " mode " << (int) c.mode;
        EXPECT_NEAR (split.releaseMs, c.releaseMs, 1.0e-3f) << "t " << c.t << " mode " << (int) c.mode;
    }
}

TEST_F (ProcessorShell, TailLengthIsHoldPlusTheSplitTail)
{
    struct Case { float tail, hold; int mode; double seconds; };
    const Case cases[] = { { 100, 50, 0, 0.169 }, { 5, 0, 0, 0.005 }, { 1000, 500, 3, 1.7422 } };

    for (const auto& c : cases)
    {
        setParameter (processor, "Tail", c.tail);
        setParameter (processor, "Hold", c.hold);
        setParameter (processor, "Mode", (float) c.mode);
        EXPECT_NEAR (processor.getTailLengthSeconds(), c.seconds, 1.0e-6) << c.tail << " ms";
    }
}

TEST_F (ProcessorShell, EditorPresenceDrivesTheDisplayFeed)
{
    EXPECT_FALSE (processor.isDisplayActive());
    processor.editorOpened();
    processor.editorOpened();
    processor.editorClosed();
    EXPECT_TRUE (processor.isDisplayActive());
    processor.editorClosed();
    EXPECT_FALSE (processor.isDisplayActive());
    EXPECT_EQ (processor.getOpenEditorCount(), 0);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (editor->getWidth(), 880);
    EXPECT_EQ (editor->getHeight(), 416);
    EXPECT_TRUE (processor.isDisplayActive());
    editor.reset();
    EXPECT_FALSE (processor.isDisplayActive());
}

TEST_F (ProcessorShell, DisplayRingExistsOnlyWhileAWindowIsOpen)
{
    prepare (48000.0, 512, false);
    setParameter (processor, "Mode", 1.0f);   // "Kick": records carry the envelope too
    auto block = makeNoise (2, 512);
    juce::MidiBuffer midi;

    // An instance without a window has no ring, and processing does not make one.
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.getDisplayRing(), nullptr);

    // The first window makes it; the next block is published into it as processed.
    processor.editorOpened();
    auto* ring = processor.getDisplayRing();
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->getNumReady(), 0);
    const auto input = makeNoise (2, 512, 7);
    block.makeCopyOf (input);
    processor.processBlock (block, midi);
    std::vector<zolv::DisplaySample> records (1024);
    ASSERT_EQ (ring->read (records.data(), 1024), 512);
    for (int i = 0; i < 512; i += 97)
    {
        EXPECT_EQ (records[(size_t) i].input, input.getSample (0, i)) << i;
        EXPECT_EQ (records[(size_t) i].flags, zolv::DisplaySample::hasInput | zolv::DisplaySample::hasEnvelope);
    }

    // A second window shares it; it goes with the last one, and a later window starts empty.
    processor.editorOpened();
    processor.editorClosed();
    EXPECT_EQ (processor.getDisplayRing(), ring);
    processor.editorClosed();
    EXPECT_EQ (processor.getDisplayRing(), nullptr);
    processor.processBlock (block, midi);

    processor.editorOpened();
    ASSERT_NE (processor.getDisplayRing(), nullptr);
    EXPECT_EQ (processor.getDisplayRing()->getNumReady(), 0);
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.getDisplayRing()->getNumReady(), 512);
    processor.editorClosed();
}

// The processor with its two threads running against each other, under ThreadSanitizer.
//
// One std::thread plays the host's audio thread and calls processBlock without pause;
// the main thread is the message thread and does everything a host and an open editor
// do there at the same time: parameter edits, tuning values, learn commands and
// profiles, session save and restore, A/B slot operations, preset loads and saves,
// opening and closing the editor, reading what the processor publishes for it, and
// running the message loop so that the asynchronous updates (latency, change messages,
// the parameter tree's timer) are delivered. prepareToPlay and releaseResources run
// only while the audio thread is stopped, as hosts guarantee.
//
// Any data race makes ThreadSanitizer end the process with exit code 66
// (TSAN_OPTIONS=halt_on_error=1 exitcode=66, set by CTest); the checks here make
// sure both threads really did their work and that the processor is sound afterwards.

#include "engine/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own message-queue step (Linux); runs the asynchronous messages posted so far.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int maximumBlockSize = 2048;

int expectedLatency (double sampleRate, bool mixing)
{
    return mixing ? (int) std::lround (0.012 * sampleRate) : 0;
}

/** Runs the messages posted so far (latency updates, change messages, timer callbacks). */
void runMessageLoop()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

/** Keeps the message loop turning for a while, as the host's message thread would. */
void runMessageLoopFor (std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::microseconds (500));
}

void setPlain (ZOLVAPAudioProcessor& processor, const char* id, float value)
{
    auto& state = processor.getValueTreeState();
    state.getParameter (id)->setValueNotifyingHost (state.getParameterRange (id).convertTo0to1 (value));
}

/** Drum-like material, two seconds of stereo at 48 kHz: decaying low thumps with noise
    bursts every 200 ms, loud hits and quiet bleed, and a hiss floor between them. */
juce::AudioBuffer<float> drumMaterial()
{
    constexpr int length = 96000;
    constexpr int period = 9600;
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
    {
        const auto t = (float) (i % period) / 48000.0f;
        const auto level = (i / period) % 3 == 2 ? 0.03f : 0.9f;
        const auto thump = level * std::exp (-t * 25.0f) * std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * t);
        const auto burst = level * 0.4f * std::exp (-t * 70.0f) * (random.nextFloat() * 2.0f - 1.0f);
        const auto floor = 0.002f * (random.nextFloat() * 2.0f - 1.0f);
        audio.setSample (0, i, thump + burst + floor);
        audio.setSample (1, i, 0.8f * thump - burst + floor);
    }
    return audio;
}

/** The host's audio thread: processBlock over and over with block sizes that change
    from call to call, until stopped. With automation on it also moves parameters from
    this thread, the way plug-in wrappers deliver host automation (the value, then the
    parameter's listeners, on the audio thread). */
class AudioThread
{
public:
    AudioThread (ZOLVAPAudioProcessor& p, const juce::AudioBuffer<float>& m, int maximumBlock, bool automate)
        : processor (p), material (m), blockLimit (maximumBlock), automation (automate)
    {
    }

    ~AudioThread() { stop(); }

    void start()
    {
        running.store (true);
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }

    /** Read after stop(). */
    juce::int64 getBlocks() const noexcept { return blocks; }
    bool outputWasFinite() const noexcept { return finite; }
    bool gainsWereInRange() const noexcept { return gainsInRange; }

private:
    void run()
    {
        static constexpr int blockSizes[] = { 512, 64, 441, 2048, 32, 1000, 256, 1, 128, 1024, 97, 2048 };
        static constexpr const char* automated[] = { zolv::ids::threshold, zolv::ids::out, zolv::ids::mode,
                                                     zolv::ids::mixing, zolv::ids::debleed, zolv::ids::tail };

        juce::AudioBuffer<float> block (2, blockLimit);
        juce::MidiBuffer midi;
        juce::Random random (1234);
        auto& parameters = processor.getValueTreeState();
        int position = 0;

        for (juce::int64 n = 0; running.load(); ++n)
        {
            const auto size = std::min (blockSizes[(size_t) n % std::size (blockSizes)], blockLimit);
            block.setSize (2, size, false, false, true);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    block.setSample (channel, i, material.getSample (channel, (position + i) % material.getNumSamples()));
            position = (position + size) % material.getNumSamples();

            if (automation && n % 3 == 0)
            {
                auto* parameter = parameters.getParameter (automated[(size_t) (n / 3) % std::size (automated)]);
                parameter->setValue (random.nextFloat());
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
            }

            processor.processBlock (block, midi);

            // What the renderer reads after each block, on the thread that processed it.
            const auto* gains = processor.getLastGateGains();
            for (int i = 0; i < size; ++i)
            {
                finite = finite && std::isfinite (block.getSample (0, i)) && std::isfinite (block.getSample (1, i));
                gainsInRange = gainsInRange && gains[i] >= 0.0f && gains[i] <= 1.0001f;
            }
            for (int h = 0; h < processor.getNumLastHits(); ++h)
                gainsInRange = gainsInRange && processor.getLastHits()[h].sample >= 0;

            ++blocks;
        }
    }

    ZOLVAPAudioProcessor& processor;
    const juce::AudioBuffer<float>& material;
    const int blockLimit;
    const bool automation;
    std::atomic<bool> running { false };
    std::thread thread;

    // Audio thread only until it is joined.
    juce::int64 blocks = 0;
    bool finite = true;
    bool gainsInRange = true;
};

/** Everything the message thread does while audio runs, one step after another. Each
    step is a host or editor action with values drawn at random; between steps the
    message loop runs. */
class MessageThreadActivity : private juce::ChangeListener
{
public:
    explicit MessageThreadActivity (ZOLVAPAudioProcessor& p) : processor (p)
    {
        // The editor refreshes its read-outs on the processor's change messages.
        processor.addChangeListener (this);

        auto& store = processor.getPresetStore();
        for (auto* reference : { "Factory/Kick Super Tight", "Factory/Snare Natural Decay", "Factory/Toms Starting Point", "Factory/Default" })
            presets.push_back ({ reference, store.resolvePreset (reference) });

        actions = {
            [this] { moveParameters(); },
            [this] { switchModeAndMixing(); },
            [this] { changeTuning(); },
            [this] { sendLearnCommand(); },
            [this] { loadProfile(); },
            [this] { saveState(); },
            [this] { restoreState(); },
            [this] { useSlots(); },
            [this] { loadPreset(); },
            [this] { savePreset(); },
            [this] { openOrCloseEditor(); },
        };
    }

    ~MessageThreadActivity() override
    {
        editor.reset();
        processor.removeChangeListener (this);
    }

    /** Runs the steps round-robin for the given wall time; returns the rounds completed. */
    /** Rounds for at least the duration, and at least minimumRounds however long they
        take: on a busy machine a round can outlast the whole duration. */
    int runFor (std::chrono::milliseconds duration, int minimumRounds = 0)
    {
        const auto end = Clock::now() + duration;
        int rounds = 0;
        while (Clock::now() < end || rounds < minimumRounds)
        {
            runRound();
            ++rounds;
        }
        return rounds;
    }

    /** Every step once, each followed by the message loop and the editor's reads. */
    void runRound()
    {
        for (auto& action : actions)
        {
            action();
            runMessageLoop();
            readAsEditor();
        }
    }

    juce::int64 getDisplayRecordsRead() const noexcept { return displayRecordsRead; }
    int getChangeMessages() const noexcept { return changeMessages; }
    int getEditorsOpened() const noexcept { return editorsOpened; }

    void closeEditor() { editor.reset(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        ++changeMessages;
        readAsEditor();
    }

    float randomBetween (float low, float high) { return low + random.nextFloat() * (high - low); }

    void moveParameters()
    {
        for (auto* id : { zolv::ids::threshold, zolv::ids::debleed, zolv::ids::tail, zolv::ids::reduction,
                          zolv::ids::hold, zolv::ids::in, zolv::ids::out, zolv::ids::scHpfFreq,
                          zolv::ids::scLpfFreq, zolv::ids::scTransientDesigner, zolv::ids::advancedPanelVisible })
            processor.getValueTreeState().getParameter (id)->setValueNotifyingHost (random.nextFloat());

        // Bypass now and then, so the crossfade runs both ways.
        setPlain (processor, zolv::ids::bypass, random.nextInt (5) == 0 ? 1.0f : 0.0f);
    }

    void switchModeAndMixing()
    {
        setPlain (processor, zolv::ids::mode, (float) random.nextInt (4));
        setPlain (processor, zolv::ids::mixing, random.nextBool() ? 1.0f : 0.0f);
    }

    void changeTuning()
    {
        auto& tuning = processor.getTuningValues();
        const auto& definitions = zolv::tuningDefinitions();
        for (int k = 0; k < 6; ++k)
        {
            const auto index = (zolv::TuningIndex) random.nextInt (zolv::numTuningValues);
            const auto& definition = definitions[(size_t) index];
            tuning.set (index, randomBetween (definition.minimum, definition.maximum));
        }
        tuning.setLearnApply (random.nextBool());
        tuning.setDebleedLive (random.nextInt (3) == 0);
        tuning.setGraphToggle (1 + random.nextInt (2));
    }

    void sendLearnCommand()
    {
        switch (random.nextInt (4))
        {
            case 0:  processor.requestLearnStop(); break;
            case 1:  processor.requestLearnClear(); break;
            default: processor.requestLearnStart(); break;
        }
    }

    void loadProfile()
    {
        zolv::LearnProfile profile;
        profile.mode = 1 + random.nextInt (3);
        profile.hits = 3 + random.nextInt (8);
        for (auto& stats : profile.stats)
        {
            stats.count = profile.hits;
            stats.mean = randomBetween (0.05f, 0.9f);
            stats.m2 = randomBetween (0.001f, 0.05f);
        }
        profile.normalise();
        processor.loadLearnProfile (profile);
        [[maybe_unused]] const auto saved = processor.getLearnProfileForSaving();
    }

    void saveState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        savedStates.push_back (std::move (block));
        if (savedStates.size() > 4)
            savedStates.erase (savedStates.begin());
    }

    void restoreState()
    {
        if (savedStates.empty())
            return;
        const auto& block = savedStates[(size_t) random.nextInt ((int) savedStates.size())];
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    void useSlots()
    {
        auto& slots = processor.getSlots();
        switch (random.nextInt (5))
        {
            case 0:  slots.isStateA() ? slots.switchToB() : slots.switchToA(); break;
            case 1:  slots.copySlot (slots.getActiveSlot(), 1 - slots.getActiveSlot()); break;
            case 2:  slots.resetSlotToDefaults (random.nextInt (2)); break;
            case 3:  slots.captureBaseline (slots.getActiveSlot()); break;
            default: slots.captureSlot (slots.getActiveSlot()); break;
        }
    }

    void loadPreset()
    {
        auto& store = processor.getPresetStore();
        const auto& preset = presets[(size_t) random.nextInt ((int) presets.size())];
        if (store.loadPresetFile (preset.file))
            processor.getSlots().setPresetRef (processor.getSlots().getActiveSlot(), preset.reference);
    }

    void savePreset()
    {
        auto& store = processor.getPresetStore();
        juce::String reference;
        store.saveUserPreset ("Concurrent " + juce::String (random.nextInt (3)), reference);
        if (reference.isNotEmpty())
            store.loadPresetFile (store.resolvePreset (reference));
        [[maybe_unused]] const auto listed = store.listPresets();
    }

    void openOrCloseEditor()
    {
        if (editor != nullptr)
            editor.reset();
        else
            editor.reset (processor.createEditorIfNeeded());
        editorsOpened += editor != nullptr ? 1 : 0;
    }

    /** What an open editor reads on its timers and change messages: the display ring,
        the learn status, the slot flags, the latency and the tuning values. */
    void readAsEditor()
    {
        if (auto* ring = processor.getDisplayRing())
            displayRecordsRead += ring->read (displayRecords.data(), (int) displayRecords.size());

        [[maybe_unused]] const auto status = processor.getLearnStatus().read();
        [[maybe_unused]] const auto stateA = processor.isStateA();
        [[maybe_unused]] const auto dirty = processor.getSlots().isDirty (processor.getSlots().getActiveSlot());
        [[maybe_unused]] const auto latency = processor.getLatencySamples();
        [[maybe_unused]] const auto snapshot = processor.getTuningValues().snapshot();
        [[maybe_unused]] const auto tail = processor.getTailLengthSeconds();
    }

    ZOLVAPAudioProcessor& processor;
    juce::Random random { 42 };
    std::vector<std::function<void()>> actions;
    struct Preset
    {
        juce::String reference;
        juce::File file;
    };
    std::vector<Preset> presets;
    std::vector<juce::MemoryBlock> savedStates;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<zolv::DisplaySample> displayRecords = std::vector<zolv::DisplaySample> (48000);
    juce::int64 displayRecordsRead = 0;
    int changeMessages = 0;
    int editorsOpened = 0;
};

class ProcessorUnderConcurrentUse : public ::testing::Test
{
protected:
    /** With the audio thread stopped: the latency the host sees after the message loop
        has run follows "Mixing" at this sample rate, and a block still comes out finite. */
    void expectSoundAfterwards (double sampleRate)
    {
        for (const bool mixing : { true, false })
        {
            setPlain (processor, zolv::ids::mixing, mixing ? 1.0f : 0.0f);
            setPlain (processor, zolv::ids::bypass, 0.0f);
            juce::AudioBuffer<float> block (2, 256);
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, material, channel, 0, 256);
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
            runMessageLoop();

            EXPECT_EQ (processor.getLatencySamples(), expectedLatency (sampleRate, mixing)) << "mixing " << mixing;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (channel, i)));
        }
    }

    const juce::AudioBuffer<float> material = drumMaterial();
    ZOLVAPAudioProcessor processor;
};

TEST_F (ProcessorUnderConcurrentUse, MessageThreadWorkWhileAudioRuns)
{
    processor.prepareToPlay (48000.0, maximumBlockSize);
    processor.editorOpened();   // the display feed runs throughout

    MessageThreadActivity messageThread (processor);
    AudioThread audio (processor, material, maximumBlockSize, false);

    audio.start();
    const auto rounds = messageThread.runFor (std::chrono::milliseconds (2500), 2);
    audio.stop();
    messageThread.closeEditor();
    runMessageLoop();

    EXPECT_GE (rounds, 2);
    EXPECT_GT (audio.getBlocks(), 50);
    EXPECT_TRUE (audio.outputWasFinite());
    EXPECT_TRUE (audio.gainsWereInRange());
    EXPECT_GT (messageThread.getDisplayRecordsRead(), 0);
    EXPECT_GT (messageThread.getChangeMessages(), 0);
    EXPECT_GT (messageThread.getEditorsOpened(), 0);

    expectSoundAfterwards (48000.0);
    processor.editorClosed();
    processor.releaseResources();
}

TEST_F (ProcessorUnderConcurrentUse, HostAutomationOnTheAudioThread)
{
    // Parameter listeners (the A/B dirty tracking) then run on both threads at once,
    // while the message thread switches slots and restores sessions under them.
    processor.prepareToPlay (48000.0, maximumBlockSize);

    MessageThreadActivity messageThread (processor);
    AudioThread audio (processor, material, maximumBlockSize, true);

    audio.start();
    const auto rounds = messageThread.runFor (std::chrono::milliseconds (1500));
    audio.stop();
    messageThread.closeEditor();
    runMessageLoop();

    EXPECT_GE (rounds, 1);
    EXPECT_GT (audio.getBlocks(), 30);
    EXPECT_TRUE (audio.outputWasFinite());

    expectSoundAfterwards (48000.0);
    processor.releaseResources();
}

TEST_F (ProcessorUnderConcurrentUse, EditorOpenWhileTheHostAutomates)
{
    // The window's parameter listener runs on the audio thread under automation and
    // hands over to its asynchronous update; its display drains the ring meanwhile.
    processor.prepareToPlay (48000.0, maximumBlockSize);
    // Its own window, besides the ones the message-thread activity opens and closes
    // (createEditorIfNeeded would hand both the same one).
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
    ASSERT_NE (window, nullptr);

    MessageThreadActivity messageThread (processor);
    AudioThread audio (processor, material, maximumBlockSize, true);

    audio.start();
    runMessageLoopFor (std::chrono::milliseconds (800));
    const auto rounds = messageThread.runFor (std::chrono::milliseconds (800));
    audio.stop();
    messageThread.closeEditor();
    runMessageLoop();
    window.reset();
    runMessageLoop();

    EXPECT_GE (rounds, 1);
    EXPECT_GT (audio.getBlocks(), 30);
    EXPECT_TRUE (audio.outputWasFinite());
    EXPECT_EQ (processor.getOpenEditorCount(), 0);
    processor.releaseResources();
}

TEST_F (ProcessorUnderConcurrentUse, PrepareAndReleaseBetweenRuns)
{
    // Hosts stop their audio thread before releaseResources and start it again after
    // prepareToPlay; the message thread keeps working during each run. The latency the
    // host reads right after prepareToPlay must already be the new one.
    struct Run
    {
        double sampleRate;
        int maximumBlock;
        bool mixing;
    };
    const Run runs[] = {
        { 48000.0, 2048, true }, { 44100.0, 512, true }, { 96000.0, 2048, false },
        { 48000.0, 64, true }, { 88200.0, 1024, true }, { 48000.0, 2048, false },
    };

    MessageThreadActivity messageThread (processor);
    processor.editorOpened();

    for (const auto& run : runs)
    {
        setPlain (processor, zolv::ids::mixing, run.mixing ? 1.0f : 0.0f);
        processor.prepareToPlay (run.sampleRate, run.maximumBlock);
        EXPECT_EQ (processor.getLatencySamples(), expectedLatency (run.sampleRate, run.mixing)) << run.sampleRate;

        AudioThread audio (processor, material, run.maximumBlock, false);
        audio.start();
        messageThread.runFor (std::chrono::milliseconds (300));
        runMessageLoopFor (std::chrono::milliseconds (20));
        audio.stop();

        EXPECT_GT (audio.getBlocks(), 0) << run.sampleRate;
        EXPECT_TRUE (audio.outputWasFinite()) << run.sampleRate;

        // A release with an update still pending from the audio thread.
        processor.releaseResources();
    }

    messageThread.closeEditor();
    processor.editorClosed();
    processor.prepareToPlay (44100.0, 512);
    expectSoundAfterwards (44100.0);
    processor.releaseResources();
}
TEST (ProcessorInstancesUnderConcurrentUse, TwoInstancesOnTwoAudioThreads)
{
    // Hosts process separate plug-in instances on separate worker threads, with one
    // message thread for all: whatever the instances share in the process (tables,
    // typefaces, the factory presets, the framework's singletons) is used from all of
    // these threads at once.
    const auto material = drumMaterial();
    ZOLVAPAudioProcessor first, second;
    first.prepareToPlay (48000.0, maximumBlockSize);
    second.prepareToPlay (44100.0, 512);
    first.editorOpened();
    second.editorOpened();

    MessageThreadActivity firstEditor (first), secondEditor (second);
    AudioThread firstAudio (first, material, maximumBlockSize, false);
    AudioThread secondAudio (second, material, 512, true);

    firstAudio.start();
    secondAudio.start();
    const auto end = Clock::now() + std::chrono::milliseconds (1500);
    while (Clock::now() < end)
    {
        firstEditor.runRound();
        secondEditor.runRound();
    }
    firstAudio.stop();
    secondAudio.stop();
    firstEditor.closeEditor();
    secondEditor.closeEditor();
    runMessageLoop();

    EXPECT_GT (firstAudio.getBlocks(), 20);
    EXPECT_GT (secondAudio.getBlocks(), 20);
    EXPECT_TRUE (firstAudio.outputWasFinite());
    EXPECT_TRUE (secondAudio.outputWasFinite());

    first.editorClosed();
    second.editorClosed();
    first.releaseResources();
    second.releaseResources();
}
} // namespace

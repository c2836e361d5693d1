#pragma once

#include "BypassFade.h"
#include "DisplayFeed.h"
#include "HostBypassFollower.h"
#include "HostHeldValues.h"
#include "engine/GateEngine.h"
#include "engine/ParameterSnapshot.h"
#include "engine/TuningValues.h"
#include "presets/PresetStore.h"
#include "state/SlotState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in's audio processor: owns the parameters, the DSP chain, the tuning
    values and the data published for the editor. One object per plug-in instance. */
class ZOLVAPAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeBroadcaster,
                             public juce::AsyncUpdater,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    ZOLVAPAudioProcessor();
    ~ZOLVAPAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "ZOLV"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** For hosts that bypass by calling this instead of processBlock: the same crossfade
        to the dry signal behind the look-ahead delay as "Bypass", with the delay kept
        running, so the output stays aligned with the reported latency either way. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** The host's bypass is "Bypass" itself: one bypass in every format, crossfaded and
        latency-aligned. (On LV2 the host's "enabled" port drives it through a follower.) */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    /** The ten factory presets are the programs hosts list ("Default" first). The user's
        own presets stay in the window. */
    int getNumPrograms() override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    /** Loads a factory preset as the window does: every parameter from the preset but the
        live "Bypass", its learn profile, and the active slot's preset reference with a
        fresh baseline. Delivered off the message thread, where the host cannot hear at once
        what the program changes, it also keeps every value the host holds (set off the
        message thread since the last session), and the slot is dirty for those that differ
        from the preset.
        An index out of range, or a preset that cannot be read, changes nothing. */
    void setCurrentProgram (int index) override;

    /** The factory preset the active slot's preset reference names (edited or not), or 0
        ("Default") when it names a preset of the user's. Safe on any thread. */
    int getCurrentProgram() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Raises the change flag; the first raise since the last update schedules the
        asynchronous update that sends the editor its change message. */
    void notifyEditorOfChange();

    void handleAsyncUpdate() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The editor calls these as it opens and closes (message thread); the display
        feed exists and runs while at least one editor is open. */
    void editorOpened();
    void editorClosed() noexcept;
    bool isDisplayActive() const noexcept { return displayActive.load(); }
    /** Switches the display feed back on while an editor is open (something may have
        cleared it); does nothing without an open editor. */
    void reactivateDisplay() noexcept
    {
        if (openEditorCount.load() > 0 && ! displayActive.load())
            displayActive.store (true);
    }
    int getOpenEditorCount() const noexcept { return openEditorCount.load(); }

    //==============================================================================
    /** LEARN, from the editor (message thread). */
    void requestLearnStart() { engine.getLearn().requestLearnStart(); }
    void requestLearnStop() { engine.getLearn().requestLearnStop(); }
    void requestLearnClear() { engine.getLearn().requestLearnClear(); }
    const zolv::LearnStatus& getLearnStatus() const noexcept { return engine.getLearn().getStatus(); }
    /** A profile read from a session or a preset; the audio thread adopts it at its next chunk. */
    void loadLearnProfile (const zolv::LearnProfile& profile) { engine.getLearn().loadProfile (profile); }
    zolv::LearnProfile getLearnProfileForSaving() const { return engine.getLearn().getProfileForSaving(); }

    /** The input and detector envelope, sample by sample, while an editor is open;
        nullptr while none is (message thread). */
    zolv::DisplayRing* getDisplayRing() noexcept { return displayFeed.getRing(); }

    /** A gate opening of the last chunk: where in the chunk (as the output hears it)
        and the judged instrument score at that moment.

        This, the gain trace and the look-ahead latency below are the audio thread's
        own per-chunk results, for whoever calls processBlock (the renderer, tests) to
        read between calls; another thread reading them would race with the next
        chunk. The editor reads the display ring instead. */
    struct Hit
    {
        int sample;
        float score;
    };
    const Hit* getLastHits() const noexcept { return trace.hits.data(); }
    int getNumLastHits() const noexcept { return trace.numHits; }

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    zolv::PresetStore& getPresetStore() noexcept { return presetStore; }

    //==============================================================================
    /** The A/B slots (message thread): isStateA, the preset references presetA and
        presetB, the slot blocks, baselines and dirty flags, and the switch, capture,
        copy and reset operations. */
    zolv::SlotState& getSlots() noexcept { return slots; }
    const zolv::SlotState& getSlots() const noexcept { return slots; }
    bool isStateA() const noexcept { return slots.isStateA(); }

    /** Preset files (message thread). writeLearnProfileXml appends the current learn
        profile to a preset's XML (the preset store's beforeSave); readLearnProfileXml
        loads the profile a preset's XML holds, or clears it, and tells the editor (its
        afterLoad). */
    void writeLearnProfileXml (juce::XmlElement& presetXml) const;
    void readLearnProfileXml (const juce::XmlElement& presetXml);
    /** The live parameters and the learn profile as a preset's XML; nullptr if the tree
        cannot be converted. */
    std::unique_ptr<juce::XmlElement> writePresetXml();
    /** Applies a preset's XML ("Bypass" included); false, changing nothing, unless its
        root is the parameter tree's type. */
    bool readPresetXml (const juce::XmlElement& presetXml);

    //==============================================================================
    zolv::TuningValues& getTuningValues() noexcept { return tuning; }

    /** Samples per chunk: blocks longer than this are processed in pieces. */
    int getChunkCapacity() const noexcept { return chunkCapacity; }
    /** The delay the audio thread applies now; the host hears of a change later. */
    int getLookAheadLatency() const noexcept { return currentLatency; }

    /** The gate's gain for each sample of the last chunk processed (a whole block when
        it was no longer than the chunk capacity), aligned with the block's output. */
    const float* getLastGateGains() const noexcept { return trace.gains.data(); }

    const zolv::dsp::GateEngine& getEngine() const noexcept { return engine; }
    const zolv::dsp::SidechainConditioner& getSidechain() const noexcept { return engine.getSidechain(); }
    const zolv::dsp::DebleedStage& getDebleed() const noexcept { return engine.getDebleed(); }
    const zolv::dsp::InstrumentClassifier& getClassifier() const noexcept { return engine.getClassifier(); }

private:
    void processBlocks (juce::AudioBuffer<float>&, bool hostBypass);
    void processChunk (float* const* channels, int numChannels, int numSamples);
    void startFromParameters (const zolv::ParameterSnapshot& params, const zolv::TuningSnapshot& tuningNow) noexcept;
    int latencyForMixing (bool mixing) const noexcept;
    void postLatency (int latency) noexcept;
    void applyInputGain (float* const* channels, int numChannels, int numSamples, float newGain) noexcept;
    /** Tells the wrapper's listeners every parameter's value: on LV2, where the host only
        knows the defaults in the metadata until the plug-in sends it the values it has. */
    void publishParameterValues();

    juce::AudioProcessorValueTreeState parameters;
    zolv::RawParameterValues raw;
    zolv::TuningValues tuning;

    double currentSampleRate = 0.0;
    int chunkCapacity = 0;

    // Gains carried from one chunk to the next so that every change is a ramp.
    float inputGain = 1.0f;
    float outputGain = 1.0f;

    // The audio thread switches its delay at once; the host is told on the message thread.
    int currentLatency = 0;
    int lastRequestedLatency = 0;
    std::atomic<int> pendingLatency { 0 };
    std::atomic<bool> latencyChanged { false };

    /** What the engine reports of each chunk: the gate gains and attacks for whoever
        calls processBlock, the detector level for the display while it is fed. */
    struct ChunkTrace : zolv::dsp::GateObserver
    {
        void detectorLevel (int i, float slowLevel) noexcept override { staging->setEnvelope (i, slowLevel); }
        void attack (int i, float judgedScore) noexcept override { hits[(size_t) numHits++] = { i, judgedScore }; }

        zolv::dsp::DisplayStaging* staging = nullptr;
        bool feedDisplay = false;
        std::vector<float> gains;
        std::vector<Hit> hits;
        int numHits = 0;
    };

    zolv::dsp::BypassFade bypassFade;
    zolv::dsp::GateEngine engine { [this] { notifyEditorOfChange(); } };
    juce::AudioBuffer<float> dryScratch;
    zolv::DisplayFeed displayFeed;
    ChunkTrace trace;

    // Set for the blocks a host hands to processBlockBypassed (audio thread).
    bool bypassedByHost = false;

    // Some hosts restore parameters between prepareToPlay and the first block; that
    // block starts from them instead of ramping from what prepare saw.
    bool startFresh = true;

    // Both A/B slots with their preset references, baselines and dirty flags.
    zolv::SlotState slots { parameters,
                            { [this] { return engine.getLearn().getProfileForSaving(); },
                              [this] (const zolv::LearnProfile& profile) { engine.getLearn().loadProfile (profile); },
                              [this] { notifyEditorOfChange(); } } };

    // After the slots: loads and saves go through the live parameters and the learn profile.
    zolv::PresetStore presetStore { parameters, "ZOLV" };

    // What JUCE's LV2 wrapper drives from the host's "enabled" port (after the parameters).
    std::unique_ptr<zolv::HostBypassFollower> lv2HostBypass;

    // The program hosts were last told of (message thread).
    int reportedProgram = 0;

    // The values the host set off the message thread, which a program it delivers keeps.
    zolv::HostHeldValues hostHeld { [this] (const char* id) { return parameters.getRawParameterValue (id)->load(); } };

    std::atomic<bool> changeFlag { false };
    std::atomic<int> openEditorCount { 0 };
    std::atomic<bool> displayActive { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZOLVAPAudioProcessor)
};

#include "ZOLVAPAudioProcessor.h"

#include "engine/DspHelpers.h"
#include "engine/ParameterIds.h"
#include "ParameterLayout.h"
#include "engine/TailSplit.h"
#include "editor/ZOLVAPAudioProcessorEditor.h"
#include "presets/PresetXml.h"
#include "presets/ParameterTree.h"
#include "state/StateDocument.h"

#include <algorithm>
#include <cmath>

using namespace zolv;

namespace
{
constexpr int minimumChunkCapacity = 32768;

// The instance applying a program or a session on this thread, if one is: those changes
// are its own, not the host's.
thread_local const ZOLVAPAudioProcessor* applyingValuesOf = nullptr;
} // namespace

ZOLVAPAudioProcessor::ZOLVAPAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "ZOLVParams", createParameterLayout()),
      tuning ([this] { notifyEditorOfChange(); })
{
    raw = zolv::rawParameterValuesOf (parameters);

    for (auto* id : ids::all)
        parameters.addParameterListener (id, this);

    presetStore.beforeSave = [this] (juce::XmlElement& xml) { writeLearnProfileXml (xml); };
    presetStore.afterLoad = [this] (const juce::XmlElement& xml) { readLearnProfileXml (xml); };

    if (wrapperType == wrapperType_LV2)
        lv2HostBypass = std::make_unique<HostBypassFollower> (*parameters.getParameter (ids::bypass));
}

ZOLVAPAudioProcessor::~ZOLVAPAudioProcessor()
{
    for (auto* id : ids::all)
        parameters.removeParameterListener (id, this);

    cancelPendingUpdate();
}

//==============================================================================
int ZOLVAPAudioProcessor::latencyForMixing (bool mixing) const noexcept
{
    return mixing ? dsp::mixingLatencySamples (currentSampleRate) : 0;
}

void ZOLVAPAudioProcessor::postLatency (int latency) noexcept
{
    currentLatency = latency;
    pendingLatency.store (latency);
    latencyChanged.store (true);
    triggerAsyncUpdate();
}

void ZOLVAPAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto params = ParameterSnapshot::read (raw);
    currentSampleRate = sampleRate;

    // The first prepare parks the live values in the inactive A/B slot.
    slots.seedInactiveSlot();

    chunkCapacity = std::max (maximumExpectedSamplesPerBlock, minimumChunkCapacity);

    engine.prepare (sampleRate, chunkCapacity, params, tuning.snapshot());
    dryScratch.setSize (2, chunkCapacity);

    trace.gains.assign ((size_t) chunkCapacity, 1.0f);
    trace.gainTrace = trace.gains.data();
    trace.hits.assign ((size_t) chunkCapacity, Hit { 0, 0.0f });
    trace.numHits = 0;
    displayFeed.prepare (chunkCapacity);

    // The host is told a changed latency through the asynchronous update. A latency
    // still waiting for that update when the last release cancelled it is posted
    // again, so the host never keeps a stale figure.
    const auto latency = latencyForMixing (params.mixing);
    if (latency != currentLatency || latency != getLatencySamples())
        postLatency (latency);
    lastRequestedLatency = latency;

    // prepareToPlay normally runs on the message thread: tell the host now rather
    // than after the next message loop turn, when it has already read the latency.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleUpdateNowIfNeeded();

    if (wrapperType == wrapperType_LV2)
        publishParameterValues();

    bypassFade.prepare (sampleRate, params.bypass);

    inputGain = dsp::decibelsToGain (params.inDecibels);
    outputGain = dsp::decibelsToGain (params.outDecibels);
    startFresh = true;
}

void ZOLVAPAudioProcessor::startFromParameters (const ParameterSnapshot& params, const TuningSnapshot& tuningNow) noexcept
{
    inputGain = dsp::decibelsToGain (params.inDecibels);
    outputGain = dsp::decibelsToGain (params.outDecibels);
    bypassFade.snapTo (params.bypass || bypassedByHost);
    engine.snapTo (params, tuningNow);
    startFresh = false;
}

void ZOLVAPAudioProcessor::releaseResources()
{
    cancelPendingUpdate();
    changeFlag.store (false);
}

bool ZOLVAPAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto channels = output.size();
    return (channels == 1 || channels == 2) && layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void ZOLVAPAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBlocks (buffer, false);
}

void ZOLVAPAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBlocks (buffer, true);
}

juce::AudioProcessorParameter* ZOLVAPAudioProcessor::getBypassParameter() const
{
    if (lv2HostBypass != nullptr)
        return lv2HostBypass.get();
    return parameters.getParameter (ids::bypass);
}

void ZOLVAPAudioProcessor::processBlocks (juce::AudioBuffer<float>& buffer, bool hostBypass)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    if (chunkCapacity < 1 || numSamples < 1 || numChannels < 1)
        return;

    bypassedByHost = hostBypass;

    for (int start = 0; start < numSamples; start += chunkCapacity)
    {
        const auto length = std::min (chunkCapacity, numSamples - start);

        for (int channel = 2; channel < numChannels; ++channel)
            buffer.clear (channel, start, length);

        float* chunk[2] = { buffer.getWritePointer (0, start),
                            numChannels > 1 ? buffer.getWritePointer (1, start) : nullptr };
        processChunk (chunk, std::min (numChannels, 2), length);
    }
}

void ZOLVAPAudioProcessor::applyInputGain (float* const* channels, int numChannels, int numSamples,
                                           float newGain) noexcept
{
    const auto step = (newGain - inputGain) / (float) numSamples;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            channels[channel][i] *= inputGain + (float) i * step;

    inputGain = newGain;
}

void ZOLVAPAudioProcessor::processChunk (float* const* channels, int numChannels, int numSamples)
{
    if (numSamples > chunkCapacity)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::clear (channels[channel], numSamples);
        return;
    }

    dsp::GateSettings settings;
    settings.params = ParameterSnapshot::read (raw);
    settings.tuning = tuning.snapshot();
    const auto& params = settings.params;
    if (startFresh)
        startFromParameters (params, settings.tuning);

    const auto latency = latencyForMixing (params.mixing);
    if (latency != lastRequestedLatency && latency != currentLatency)
        postLatency (latency);
    lastRequestedLatency = latency;
    settings.latencySamples = currentLatency;

    bypassFade.setBypassed (params.bypass || bypassedByHost);
    settings.active = ! bypassFade.isFullyBypassed();

    applyInputGain (channels, numChannels, numSamples, dsp::decibelsToGain (params.inDecibels));

    // The editor's waveform shows the input after the input gain, also while bypassed.
    // (The engine takes a NaN or infinite sample for silence; the display is spared it here.)
    trace.staging = displayActive.load (std::memory_order_relaxed) ? displayFeed.beginChunk() : nullptr;
    trace.feedDisplay = trace.staging != nullptr;
    trace.wantsDetectorLevels = trace.feedDisplay;
    if (trace.feedDisplay)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (channels[channel][i]))
                    channels[channel][i] = 0.0f;
        trace.staging->capture (channels[0], numSamples, params.mode);
    }
    trace.numHits = 0;

    // The bypass crossfades to the dry signal held back by the same latency; then the
    // output gain, ramped across the chunk. Processing at unity output gain, the engine's
    // output is already the result and the dry signal is not needed.
    const auto previousOutputGain = outputGain;
    const auto newOutputGain = dsp::decibelsToGain (params.outDecibels);
    const auto outputStep = numSamples > 1 ? (newOutputGain - previousOutputGain) / (float) (numSamples - 1) : 0.0f;
    const auto engineOutputIsFinal = bypassFade.isFullyProcessing() && previousOutputGain == 1.0f && newOutputGain == 1.0f;

    float* dry[2] = { dryScratch.getWritePointer (0), dryScratch.getWritePointer (1) };
    engine.process (channels, engineOutputIsFinal ? nullptr : dry, numChannels, numSamples, settings, &trace);

    if (! engineOutputIsFinal)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto mix = bypassFade.nextMix();
            const auto gain = previousOutputGain + (float) i * outputStep;
            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][i] = (channels[channel][i] * mix + dry[channel][i] * (1.0f - mix)) * gain;
        }
    }
    outputGain = newOutputGain;

    if (trace.feedDisplay)
        displayFeed.endChunk();
}

//==============================================================================
double ZOLVAPAudioProcessor::getTailLengthSeconds() const
{
    auto valueOf = [] (std::atomic<float>* p) { return p != nullptr ? p->load() : 0.0f; };

    const auto t = std::max (valueOf (raw.tail), 5.0f);
    const auto split = splitTail (t, gateModeFromRaw (valueOf (raw.mode)));
    return (split.holdMs + split.releaseMs + std::max (valueOf (raw.hold), 0.0f)) * 0.001;
}

//==============================================================================
void ZOLVAPAudioProcessor::notifyEditorOfChange()
{
    if (! changeFlag.exchange (true))
        triggerAsyncUpdate();
}

void ZOLVAPAudioProcessor::handleAsyncUpdate()
{
    if (latencyChanged.exchange (false))
    {
        const auto latency = pendingLatency.load();
        if (latency != getLatencySamples())
            setLatencySamples (latency); // also tells the host that the latency changed
    }

    if (changeFlag.exchange (false))
    {
        sendChangeMessage();

        // A preset loaded in the window or a slot switch may have changed the program.
        if (const auto program = getCurrentProgram(); program != reportedProgram)
        {
            reportedProgram = program;
            updateHostDisplay (ChangeDetails().withProgramChanged (true));
        }
    }
}

void ZOLVAPAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // May run on the audio thread: only whether the host holds the value and the A/B slot
    // comparison, which compare values and set atomic flags. Never touches DSP state.
    hostHeld.noteChange (parameterID, newValue, applyingValuesOf == this);
    slots.parameterChanged (parameterID);
}

void ZOLVAPAudioProcessor::editorOpened()
{
    // The ring and the staging are made for the first window, before the feed runs.
    displayFeed.open (std::max (chunkCapacity, minimumChunkCapacity));
    ++openEditorCount;
    displayActive.store (true);
}

void ZOLVAPAudioProcessor::editorClosed() noexcept
{
    if (--openEditorCount <= 0)
    {
        openEditorCount.store (0);
        displayActive.store (false);
        displayFeed.close();
    }
}

void ZOLVAPAudioProcessor::publishParameterValues()
{
    // JUCE's LV2 wrapper sends a patch:Set for every parameter that tells its listeners of a
    // value with its next block; otherwise only changes made inside the plug-in reach the host.
    // "Bypass" is the host's own "enabled" port there, not a property it knows.
    for (auto* parameter : getParameters())
        if (parameter != parameters.getParameter (ids::bypass))
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
juce::AudioProcessorEditor* ZOLVAPAudioProcessor::createEditor()
{
    return new ZOLVAPAudioProcessorEditor (*this);
}

void ZOLVAPAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    zolv::writeStateDocument (slots, destData);
}

void ZOLVAPAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not an intact session document leaves the current state alone.
    const juce::ScopedValueSetter<const ZOLVAPAudioProcessor*> applying (applyingValuesOf, this);
    if (zolv::readStateDocument (slots, data, sizeInBytes))
        hostHeld.clear();
}

//==============================================================================
int ZOLVAPAudioProcessor::getNumPrograms()
{
    return (int) PresetStore::getFactoryPresetFileNames().size();
}

const juce::String ZOLVAPAudioProcessor::getProgramName (int index)
{
    return PresetStore::displayNameOf (PresetStore::factoryReference (index));
}

int ZOLVAPAudioProcessor::getCurrentProgram()
{
    return std::max (0, slots.getFactoryProgram (slots.getActiveSlot()));
}

void ZOLVAPAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    // The file the window would load; the embedded copy when the preset folder cannot be
    // read (the files are written from it whenever the plug-in starts).
    const auto reference = PresetStore::factoryReference (index);
    auto xml = PresetStore::readPresetFile (presetStore.resolvePreset (reference));
    if (xml == nullptr)
    {
        int size = 0;
        if (const auto* data = PresetStore::getFactoryPresetData (PresetStore::getFactoryPresetFileNames()[(size_t) index], size))
            xml = juce::XmlDocument::parse (juce::String::createStringFromData (data, size));
    }
    if (xml == nullptr)
        return;

    // The live "Bypass" stays, as in the window. A program delivered off the message thread
    // keeps every value the host holds too: a host that gathers its changes may deliver the
    // program after values it set since choosing it, and the wrapper cannot tell it at once
    // what the program changed there (JUCE's own host never hears it). On the message thread
    // the host hears every change as it is made, and the program loads whole. Kept values go
    // into the preset's values rather than back after them, so the audio never hears the
    // preset's own for a block.
    for (auto* param : xml->getChildWithTagNameIterator (treeIds::param))
        if (param->getStringAttribute (treeIds::id) == ids::bypass)
            param->setAttribute (treeIds::value, raw.bypass->load() > 0.5f ? 1.0 : 0.0);

    // The slot's baseline: the preset with the live bypass, whatever the host holds.
    const auto presetValues = slots.getDirtyTracker().normalisedValuesOf (juce::ValueTree::fromXml (*xml));

    bool keptHostValues = false;
    if (! HostHeldValues::isMessageThread())
    {
        for (auto* param : xml->getChildWithTagNameIterator (treeIds::param))
        {
            const auto id = param->getStringAttribute (treeIds::id);
            if (id != ids::bypass && hostHeld.isHeld (id))
                if (const auto* live = parameters.getRawParameterValue (id))
                {
                    param->setAttribute (treeIds::value, (double) live->load());
                    keptHostValues = true;
                }
        }
    }

    const auto slot = slots.getActiveSlot();
    {
        const juce::ScopedValueSetter<const ZOLVAPAudioProcessor*> applying (applyingValuesOf, this);
        if (! readPresetXml (*xml))
            return;
    }

    slots.setPresetRef (slot, reference);
    if (keptHostValues)
    {
        // The kept values are edits of the preset.
        auto& tracker = slots.getDirtyTracker();
        tracker.setSlotInfo (slot, false, true, { presetValues.begin(), presetValues.end() });
        tracker.updateDirty (slot);
    }
    else
    {
        slots.captureBaseline (slot);
    }
    notifyEditorOfChange();
}

void ZOLVAPAudioProcessor::writeLearnProfileXml (juce::XmlElement& presetXml) const
{
    zolv::writeLearnProfileXml (presetXml, engine.getLearn().getProfileForSaving());
}

void ZOLVAPAudioProcessor::readLearnProfileXml (const juce::XmlElement& presetXml)
{
    engine.getLearn().loadProfile (zolv::readLearnProfileXml (presetXml));
    notifyEditorOfChange();
}

std::unique_ptr<juce::XmlElement> ZOLVAPAudioProcessor::writePresetXml()
{
    return zolv::writePresetXml (parameters, engine.getLearn().getProfileForSaving());
}

bool ZOLVAPAudioProcessor::readPresetXml (const juce::XmlElement& presetXml)
{
    return zolv::readPresetXml (presetXml, parameters,
                                [this] (const juce::XmlElement& xml) { readLearnProfileXml (xml); });
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZOLVAPAudioProcessor();
}

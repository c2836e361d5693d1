#include "ZOLVAPAudioProcessor.h"

#include "DspHelpers.h"
#include "ParameterIds.h"
#include "ParameterLayout.h"
#include "TailSplit.h"
#include "editor/ZOLVAPAudioProcessorEditor.h"
#include "presets/PresetXml.h"
#include "state/ParameterTree.h"
#include "state/StateDocument.h"

#include <algorithm>
#include <cmath>

using namespace zolv;

namespace
{
constexpr int minimumChunkCapacity = 32768;
} // namespace

ZOLVAPAudioProcessor::ZOLVAPAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "ZOLVParams", createParameterLayout()),
      tuning ([this] { notifyEditorOfChange(); })
{
    raw.in = parameters.getRawParameterValue (ids::in);
    raw.out = parameters.getRawParameterValue (ids::out);
    raw.threshold = parameters.getRawParameterValue (ids::threshold);
    raw.tail = parameters.getRawParameterValue (ids::tail);
    raw.reduction = parameters.getRawParameterValue (ids::reduction);
    raw.debleed = parameters.getRawParameterValue (ids::debleed);
    raw.hold = parameters.getRawParameterValue (ids::hold);
    raw.mode = parameters.getRawParameterValue (ids::mode);
    raw.mixing = parameters.getRawParameterValue (ids::mixing);
    raw.scHpfFreq = parameters.getRawParameterValue (ids::scHpfFreq);
    raw.scLpfFreq = parameters.getRawParameterValue (ids::scLpfFreq);
    raw.scTransientDesigner = parameters.getRawParameterValue (ids::scTransientDesigner);
    raw.bypass = parameters.getRawParameterValue (ids::bypass);
    raw.advancedPanelVisible = parameters.getRawParameterValue (ids::advancedPanelVisible);

    for (auto* id : ids::tracked)
        parameters.addParameterListener (id, this);

    presetStore.beforeSave = [this] (juce::XmlElement& xml) { writeLearnProfileXml (xml); };
    presetStore.afterLoad = [this] (const juce::XmlElement& xml) { readLearnProfileXml (xml); };

    if (wrapperType == wrapperType_LV2)
        lv2HostBypass = std::make_unique<HostBypassFollower> (*parameters.getParameter (ids::bypass));
}

ZOLVAPAudioProcessor::~ZOLVAPAudioProcessor()
{
    for (auto* id : ids::tracked)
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

    // The detector's sidechain: mode equaliser, tilt and the user's filters, and the
    // scratch buffer that holds the detector signal of one chunk.
    sidechain.prepare (sampleRate, chunkCapacity, params, tuning.snapshot());
    classifier.prepare (sampleRate);
    debleed.prepare (sampleRate, dsp::debleedCutFor (params.debleedPercent, tuning.get (zolv::cutHz)));

    gateGainTrace.assign ((size_t) chunkCapacity, 1.0f);
    hitTrace.assign ((size_t) chunkCapacity, Hit { 0, 0.0f });
    numLastHits = 0;
    displayStaging.prepare (chunkCapacity);

    lookAheadDelay.prepare (sampleRate, chunkCapacity);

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

    learn.prepare (sampleRate);

    if (wrapperType == wrapperType_LV2)
        publishParameterValues();

    detector.prepare (sampleRate);
    envelope.prepare();
    traceDelay.fill (envelope.getRecord().gain);
    traceDelayIndex = 0;

    bypassFade.prepare (sampleRate, params.bypass);

    inputGain = dsp::decibelsToGain (params.inDecibels);
    outputGain = dsp::decibelsToGain (params.outDecibels);
    reductionGain = dsp::decibelsToGain (params.reductionDecibels);

    previousMode = params.mode;
    previousMixing = params.mixing;
    previousDebleedLive = tuning.getDebleedLive();
    startFresh = true;
}

void ZOLVAPAudioProcessor::startFromParameters (const ParameterSnapshot& params, const TuningSnapshot& tuningNow) noexcept
{
    inputGain = dsp::decibelsToGain (params.inDecibels);
    outputGain = dsp::decibelsToGain (params.outDecibels);
    reductionGain = dsp::decibelsToGain (params.reductionDecibels);
    bypassFade.snapTo (params.bypass || bypassedByHost);
    sidechain.snapTo (params, tuningNow);
    previousMode = params.mode;
    previousMixing = params.mixing;
    previousDebleedLive = tuningNow.debleedLive;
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

    // A NaN or infinite sample from upstream is taken as silence: let into the filters
    // and followers it would leave them broken for good, not just for one block.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (channels[channel][i]))
                channels[channel][i] = 0.0f;

    const auto params = ParameterSnapshot::read (raw);
    const auto tuningNow = tuning.snapshot();
    if (startFresh)
        startFromParameters (params, tuningNow);

    // A learn profile handed over by the message thread, then a pending learn command.
    learn.beginChunk (params.mode, tuningNow, params.thresholdDecibels);

    // Switching "Mode" or "Mixing" starts the smoothed instrument score over; switching
    // "Mixing" or the de-bleed split forgets a scheduled look-ahead trigger, the
    // de-bleed state, the cymbal likelihood and the periodicity.
    if (params.mode != previousMode || params.mixing != previousMixing)
        classifier.resetSmoothedScore (params.mode);
    if (params.mixing != previousMixing || tuningNow.debleedLive != previousDebleedLive)
    {
        detector.resetLookAhead();
        debleed.reset();
        classifier.resetForSplitChange();
    }
    previousMode = params.mode;
    previousMixing = params.mixing;
    previousDebleedLive = tuningNow.debleedLive;

    const auto latency = latencyForMixing (params.mixing);
    if (latency != lastRequestedLatency && latency != currentLatency)
        postLatency (latency);
    lastRequestedLatency = latency;

    bypassFade.setBypassed (params.bypass || bypassedByHost);
    const bool processingActive = ! bypassFade.isFullyBypassed();

    applyInputGain (channels, numChannels, numSamples, dsp::decibelsToGain (params.inDecibels));

    // The editor's waveform shows the input after the input gain, also while bypassed.
    const auto feedDisplay = displayActive.load (std::memory_order_relaxed);
    if (feedDisplay)
        displayStaging.capture (channels[0], numSamples, params.mode);

    // What the detector hears: the conditioned sidechain in the drum modes, the input
    // itself in "Basic" (then it reads the very samples this chunk overwrites with its
    // output, each one before it is overwritten).
    dsp::SidechainConditioner::DetectorSignal detectorSignal;
    detectorSignal.channels[0] = channels[0];
    detectorSignal.channels[1] = numChannels > 1 ? channels[1] : nullptr;
    if (processingActive)
        detectorSignal = sidechain.condition (channels, numChannels, numSamples, params, tuningNow);
    const auto* const* detectorChannels = detectorSignal.channels;

    const auto gate = dsp::computeGateChunkValues (params, tuningNow, currentSampleRate, currentLatency);
    const auto debleedValues = dsp::computeDebleedChunkValues (params, tuningNow, currentSampleRate, currentLatency);
    const auto linearPhase = debleedValues.mixingPath;
    if (processingActive)
        debleed.beginChunk (debleedValues, numSamples);

    // The floor follows "Reduction" with a ramp across the chunk.
    const auto previousFloor = reductionGain;
    reductionGain = dsp::decibelsToGain (params.reductionDecibels);
    const auto floorStep = numSamples > 1 ? (reductionGain - previousFloor) / (float) (numSamples - 1) : 0.0f;

    const auto classifierValues = dsp::computeClassifierChunkValues (params, tuningNow);
    const auto isDrum = isDrumMode (params.mode);
    numLastHits = 0;

    const auto previousOutputGain = outputGain;
    const auto newOutputGain = dsp::decibelsToGain (params.outDecibels);
    const auto outputStep = numSamples > 1 ? (newOutputGain - previousOutputGain) / (float) (numSamples - 1) : 0.0f;
    const auto delaySamples = std::clamp (currentLatency, 0, lookAheadDelay.getLength() - 1);
    auto gateGain = envelope.getRecord().gain;

    // The linear-phase split reads the audio 64 samples early; its FIR gives them back.
    const auto splitDelaySamples = linearPhase ? std::max (0, delaySamples - dsp::DebleedFirTable::centreTap) : delaySamples;

    for (int i = 0; i < numSamples; ++i)
    {
        float delayed[2] = {}, splitInput[2] = {}, wet[2] = {};
        for (int channel = 0; channel < numChannels; ++channel)
        {
            delayed[channel] = lookAheadDelay.writeAndRead (channel, channels[channel][i], delaySamples);
            splitInput[channel] = lookAheadDelay.read (channel, splitDelaySamples);
            wet[channel] = delayed[channel];
        }

        if (processingActive)
        {
            const auto input0 = channels[0][i];
            const auto input1 = numChannels > 1 ? channels[1][i] : input0;
            const auto levels = detector.measure (detectorChannels, numChannels, i, input0, input1, gate);
            if (feedDisplay)
                displayStaging.setEnvelope (i, levels.slow);

            // Is it the selected drum? The score, scaled (and maybe vetoed) by a learned
            // profile, then judged against the acceptance levels.
            const auto detector0 = detectorChannels[0][i];
            const auto detector1 = numChannels > 1 ? detectorChannels[1][i] : detector0;
            const auto frame = classifier.analyse (0.5f * (input0 + input1), 0.5f * (detector0 + detector1), levels, classifierValues);
            const auto judged = learn.getMatch().judge (classifier.score (frame, levels, gate, classifierValues), frame);
            // The periodicity measure is kept per sample (measured when its countdown runs
            // out), so where the host's blocks begin never changes a decision.
            classifier.advancePeriodicity (1, classifierValues);
            dsp::ScoreVerdict verdict;
            verdict.judgedScore = judged.score;
            if (isDrum)
                verdict = dsp::acceptScore (judged.score, levels.transientness, judged.veto, classifierValues);
            const dsp::TriggerAcceptance acceptance { verdict.weak, verdict.strong, verdict.veto, learn.getMatch().applied };

            const auto trigger = detector.decideTrigger (levels, acceptance, detectorChannels, numChannels, i,
                                                         numSamples, currentLatency, gate);
            learn.processSample (frame, levels, verdict, gate);
            detector.advanceLookAhead (levels.slow, gate);

            const auto wasOpen = ! envelope.getRecord().closed;
            const auto floorGain = numSamples > 1 ? previousFloor + (float) i * floorStep : reductionGain;
            gateGain = envelope.process (trigger, levels.slow, levels.audio, floorGain, gate);

            // De-bleed: the band above the cut of the gated signal, lowered between hits.
            const auto recognised = ! isDrum || ((verdict.strong || verdict.judgedScore >= debleedValues.okScore) && ! verdict.veto);
            dsp::DebleedSampleInputs hit;
            hit.freshAttack = envelope.startedAttack();
            hit.trigger = trigger;
            hit.recognised = recognised;
            hit.onsetWhileOpen = wasOpen && levels.onset && levels.audio > gate.onsetFloor
                              && (levels.fast > gate.lowerGain || levels.slow > gate.farGain || levels.audio > gate.thresholdGain);
            hit.gateOpen = ! envelope.getRecord().closed;
            hit.gateGain = gateGain;
            hit.slowLevel = levels.slow;
            hit.thresholdGain = gate.thresholdGain;
            hit.cymbalLikelihood = classifier.getCymbalLikelihood();
            hit.detector[0] = detector0;
            hit.detector[1] = detector1;
            hit.numChannels = numChannels;

            const auto highGain = debleed.highBandGain (hit, debleedValues);
            const auto hfGain = debleed.compressorGain (delayed, numChannels, debleedValues);
            for (int channel = 0; channel < numChannels; ++channel)
                wet[channel] = debleed.processChannel (channel, splitInput[channel] * gateGain, linearPhase, highGain, hfGain);

            if (hit.freshAttack)
                hitTrace[(size_t) numLastHits++] = { i + (linearPhase ? dsp::DebleedFirTable::centreTap : 0), verdict.judgedScore };
        }
        else
        {
            debleed.compressorGain (delayed, numChannels, debleedValues);
            for (int channel = 0; channel < numChannels; ++channel)
                debleed.rest (channel, splitInput[channel] * gateGain, linearPhase);
        }

        // The gain as the output hears it: 64 samples later on the linear-phase path.
        auto tracedGain = gateGain;
        if (linearPhase)
        {
            std::swap (tracedGain, traceDelay[(size_t) traceDelayIndex]);
            traceDelayIndex = (traceDelayIndex + 1) % (int) traceDelay.size();
        }
        gateGainTrace[(size_t) i] = tracedGain;

        const auto mix = bypassFade.nextMix();
        const auto gain = previousOutputGain + (float) i * outputStep;

        // Both channels carry the same gate gain.
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] = (wet[channel] * mix + delayed[channel] * (1.0f - mix)) * gain;

        lookAheadDelay.advance();
    }

    outputGain = newOutputGain;

    if (feedDisplay)
        displayStaging.pushTo (displayRing);

}

//==============================================================================
double ZOLVAPAudioProcessor::getTailLengthSeconds() const
{
    auto valueOf = [] (std::atomic<float>* p) { return p != nullptr ? p->load() : 0.0f; };

    const auto t = std::max (valueOf (raw.tail), 5.0f);
    const auto split = splitTail (t, gateModeFromRaw (valueOf (raw.mode)));
    return (split.r1 + split.r2 + std::max (valueOf (raw.hold), 0.0f)) * 0.001;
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

void ZOLVAPAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // May run on the audio thread: only the A/B slot comparison, which compares values
    // and sets atomic flags. Never touches DSP state.
    slots.parameterChanged (parameterID);
}

void ZOLVAPAudioProcessor::editorOpened() noexcept
{
    ++openEditorCount;
    displayActive.store (true);
}

void ZOLVAPAudioProcessor::editorClosed() noexcept
{
    if (--openEditorCount <= 0)
    {
        openEditorCount.store (0);
        displayActive.store (false);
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
    zolv::readStateDocument (slots, data, sizeInBytes);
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

    // The live "Bypass" stays, as in the window; it goes into the preset's values rather
    // than back after them, so the audio never hears the preset's own for a block.
    for (auto* param : xml->getChildWithTagNameIterator (treeIds::param))
        if (param->getStringAttribute (treeIds::id) == ids::bypass)
            param->setAttribute (treeIds::value, raw.bypass->load() > 0.5f ? 1.0 : 0.0);

    const auto slot = slots.getActiveSlot();
    if (! readPresetXml (*xml))
        return;

    slots.setPresetRef (slot, reference);
    slots.captureBaseline (slot);
    notifyEditorOfChange();
}

void ZOLVAPAudioProcessor::writeLearnProfileXml (juce::XmlElement& presetXml) const
{
    zolv::writeLearnProfileXml (presetXml, learn.getProfileForSaving());
}

void ZOLVAPAudioProcessor::readLearnProfileXml (const juce::XmlElement& presetXml)
{
    learn.loadProfile (zolv::readLearnProfileXml (presetXml));
    notifyEditorOfChange();
}

std::unique_ptr<juce::XmlElement> ZOLVAPAudioProcessor::writePresetXml()
{
    return zolv::writePresetXml (parameters, learn.getProfileForSaving());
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

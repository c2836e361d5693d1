/*
 * Builds the list of gate set-ups to compare on a drum and renders a scenario through ZOLV's
 * processor for one of them. configurationsFor describes the rows, and runZolv turns one into a
 * processor state by loading the drum's factory preset and putting the row's changes on top. For
 * LEARN the same processor instance renders the track twice, so the measured pass can use the
 * profile from the first. The output and the gain curve of the measured pass end up in the
 * GateRun.
 */
#include "GateRuns.h"

#include "presets/PresetStore.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "tools/common/OfflineRender.h"

namespace zolv::eval
{
using tools::renderOffline;
using tools::RenderOptions;
using tools::setParameterFromText;

std::vector<Configuration> configurationsFor (Drum drum, bool withLsp, float thresholdDb)
{
    using Gate = Configuration::Gate;
    // The fixed threshold an engineer would try first on this drum.
    const auto fixedThreshold = drum == Drum::snare ? -24.0f : -20.0f;
    // Every row at the preset's threshold (0), or all of them at the one asked for.
    const auto t = thresholdDb;
    // The labels are also lookup keys: checkFloors finds rows by this exact text, so a label
    // changed here must change in Floors.h and FloorCheck.cpp too.
    std::vector<Configuration> rows {
        { "Starting Point LIVE", Gate::zolv, false, false, {}, t },
        { "Starting Point MIXING", Gate::zolv, true, false, {}, t },
        { "+LEARN LIVE", Gate::zolv, false, true, {}, t },
        { "+LEARN MIXING", Gate::zolv, true, true, {}, t },
    };
    // The snare's row reads "Threshold -24 dB MIXING". When a threshold is asked for, the Starting
    // Point MIXING row already runs at a fixed one, so this row is left out.
    if (t == 0.0f)
        rows.push_back ({ "Threshold " + juce::String (juce::roundToInt (fixedThreshold)) + " dB MIXING", Gate::zolv, true, false, {}, fixedThreshold });
    rows.push_back ({ "Basic MIXING", Gate::zolv, true, false, "Basic", t });
    // runZolv does not look at gate, so the caller has to keep this row away from it.
    if (withLsp)
        rows.push_back ({ "LSP gate", Gate::lsp, true, false, {}, t });
    return rows;
}

int startingPointProgram (Drum drum)
{
    // The name must match the factory file name exactly, and the position found is what runZolv
    // passes on as the program number.
    const auto wanted = modeNameOf (drum) + " Starting Point.vel";
    const auto& names = PresetStore::getFactoryPresetFileNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (wanted == names[i])
            return (int) i;
    return -1;
}

float startingPointThresholdDb (Drum drum)
{
    int size = 0;
    const auto* data = PresetStore::getFactoryPresetData (modeNameOf (drum) + " Starting Point.vel", size);
    if (data == nullptr)
        return -24.0f;
    // Malformed XML gives null here and ends in the same -24 as a preset without a "Threshold"
    // entry.
    const auto preset = juce::parseXML (juce::String::fromUTF8 (data, size));
    if (preset != nullptr)
        for (auto* parameter : preset->getChildWithTagNameIterator ("PARAM"))
            if (parameter->getStringAttribute ("id") == "Threshold")
                return (float) parameter->getDoubleAttribute ("value", -24.0);
    return -24.0f;
}

juce::Result runZolv (const Scenario& scenario, const Configuration& configuration, GateRun& run)
{
    const auto sampleRate = scenario.spec.sampleRate;
    const auto program = startingPointProgram (scenario.spec.drum);
    if (program < 0)
        return juce::Result::fail ("no factory Starting Point preset for " + modeNameOf (scenario.spec.drum));

    // Set up as the configuration says; called for the learning pass and the measured one.
    const auto setUp = [&] (ZOLVAPAudioProcessor& processor) -> juce::Result
    {
        // The program comes first so that the changes below land on top of the preset. The first
        // error stops the later steps, and a threshold of 0 leaves the preset's value in place.
        processor.setCurrentProgram (program);
        auto error = setParameterFromText (processor, "Mixing", configuration.mixing ? "on" : "off");
        if (error.isEmpty() && configuration.modeOverride.isNotEmpty())
            error = setParameterFromText (processor, "Mode", configuration.modeOverride);
        if (error.isEmpty() && configuration.thresholdDb != 0.0f)
            error = setParameterFromText (processor, "Threshold", juce::String (configuration.thresholdDb));
        return error.isEmpty() ? juce::Result::ok() : juce::Result::fail (error);
    };

    ZOLVAPAudioProcessor processor;
    if (auto ready = setUp (processor); ready.failed())
        return ready;

    // The learn fields of run are written only in this branch; without LEARN they keep what the
    // caller passed in.
    if (configuration.learn)
    {
        // LEARN over the same track with the same settings, then the profile applied.
        processor.requestLearnStart();
        renderOffline (processor, scenario.audio, sampleRate);
        const auto profile = processor.getLearnProfileForSaving();
        // An invalid profile is not applied, yet the row is still rendered and learnValid tells
        // the two cases apart.
        processor.getTuningValues().setLearnApply (profile.valid);
        run.learnedHits = profile.hits;
        run.learnValid = profile.valid;
    }

    RenderOptions options;
    // The callback holds a reference to processor, which is declared earlier and so outlives
    // options.
    options.gateGainsOfLastBlock = [&processor] { return processor.getLastGateGains(); };
    auto result = renderOffline (processor, scenario.audio, sampleRate, options);
    run.output = std::move (result.audio);
    const auto* gain = result.gateGain.getReadPointer (0);
    // Only the first channel of the gain buffer is kept, one value per sample.
    run.gain.assign (gain, gain + result.gateGain.getNumSamples());
    return juce::Result::ok();
}
} // namespace zolv::eval

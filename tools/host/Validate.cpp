#include "Validate.h"

#include "HostParameters.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

namespace zolv::host
{
using namespace juce;

namespace
{
struct Validation
{
    const Options& options;
    int passed = 0, failed = 0;

    void report (const String& check, const String& detail, const String& failure)
    {
        std::cout << (failure.isEmpty() ? "ok   " : "FAIL ") << check << " " << detail
                  << (failure.isEmpty() ? String() : ": " + failure) << std::endl;
        ++(failure.isEmpty() ? passed : failed);
    }

    std::vector<double> rates() const
    {
        return options.sampleRate > 0.0 ? std::vector<double> { options.sampleRate } : std::vector<double> { 44100.0, 48000.0, 96000.0 };
    }

    std::vector<int> blockSizes() const
    {
        return options.blockSizeGiven ? std::vector<int> { options.blockSize } : std::vector<int> { 1, 7, 64, 333, 1024 };
    }

    StartedPlugin start (double sampleRate, int blockSize, bool waitForTheLatency = false) const
    {
        return startPlugin (options.plugin, sampleRate, blockSize, 2, options.settings, { true, waitForTheLatency, false });
    }
};

String rateText (double sampleRate)
{
    return String (sampleRate, 0) + " Hz";
}

/** Decaying noise bursts over a quiet floor, stereo and deterministic. */
AudioBuffer<float> makeBursts (double sampleRate, double seconds)
{
    AudioBuffer<float> audio (2, (int) (seconds * sampleRate));
    Random random (4242);
    const auto spacing = (int) (0.09 * sampleRate);

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto sinceHit = i % spacing;
        const auto level = 0.001f + 0.8f * std::exp (-(float) sinceHit / (float) (0.02 * sampleRate));
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, i, level * (random.nextFloat() * 2.0f - 1.0f));
    }

    return audio;
}

/** Runs the input through in blocks whose lengths nextLength chooses, calling beforeBlock with
    each block's start. Returns the output, or a description of the first non-finite sample. */
String process (AudioPluginInstance& plugin, const AudioBuffer<float>& input, AudioBuffer<float>& output,
                const std::function<int()>& nextLength, const std::function<void (int)>& beforeBlock = {})
{
    const auto channels = input.getNumChannels();
    output.setSize (channels, input.getNumSamples());
    output.clear();

    const auto blockChannels = jmax (channels, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    AudioBuffer<float> block (blockChannels, 65536);
    MidiBuffer midi;

    for (int position = 0; position < input.getNumSamples();)
    {
        const auto length = jmin (nextLength(), input.getNumSamples() - position);
        block.setSize (blockChannels, length, false, false, true);
        block.clear();
        for (int channel = 0; channel < jmin (channels, plugin.getMainBusNumInputChannels()); ++channel)
            block.copyFrom (channel, 0, input, channel, position, length);

        if (beforeBlock)
            beforeBlock (position);

        midi.clear();
        plugin.processBlock (block, midi);

        for (int channel = 0; channel < channels; ++channel)
        {
            for (int i = 0; i < length; ++i)
                if (! std::isfinite (block.getSample (channel, i)))
                    return "sample " + String (position + i) + " of channel " + String (channel) + " is " + String (block.getSample (channel, i));
            output.copyFrom (channel, position, block, channel, 0, length);
        }

        position += length;
    }

    return {};
}

void checkBlockSizes (Validation& validation)
{
    for (const auto sampleRate : validation.rates())
    {
        const auto input = makeBursts (sampleRate, 0.25);
        for (const auto blockSize : validation.blockSizes())
        {
            auto started = validation.start (sampleRate, blockSize);
            AudioBuffer<float> output;
            const auto failure = process (*started.plugin.instance, input, output, [blockSize] { return blockSize; });
            validation.report ("blocks", rateText (sampleRate) + ", block " + String (blockSize), failure);
        }
    }
}

void checkAutomation (Validation& validation)
{
    constexpr int blockSize = 512;

    for (const auto sampleRate : validation.rates())
    {
        auto started = validation.start (sampleRate, blockSize);
        auto& instance = *started.plugin.instance;
        const auto& parameters = instance.getParameters();
        Random random (1234 + (int64) sampleRate);
        int changes = 0;

        AudioBuffer<float> output;
        const auto failure = process (instance, makeBursts (sampleRate, 1.0), output,
                                      [&] { return random.nextInt ({ 1, 65 }); },
                                      [&] (int)
                                      {
                                          for (int n = random.nextInt ({ 1, 4 }); --n >= 0; ++changes)
                                              parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
                                      });

        validation.report ("automation", rateText (sampleRate) + ", " + String (changes) + " changes in sub-blocks of 1 to 64", failure);
    }
}

/** Where two states first differ, or nothing when they are the same bytes. */
String compareStates (const MemoryBlock& expected, const MemoryBlock& actual)
{
    if (expected == actual)
        return {};

    const auto length = jmin (expected.getSize(), actual.getSize());
    size_t at = 0;
    while (at < length && expected[at] == actual[at])
        ++at;

    const auto excerpt = [at] (const MemoryBlock& data)
    {
        const auto from = at > 40 ? at - 40 : 0;
        return String::fromUTF8 (static_cast<const char*> (data.getData()) + from, (int) (jmin (data.getSize(), at + 40) - from))
            .replaceCharacters ("\r\n\t", "   ").quoted();
    };

    return String ((int) expected.getSize()) + " and " + String ((int) actual.getSize()) + " bytes, first differing at byte "
           + String ((int) at) + ": " + excerpt (expected) + " then " + excerpt (actual);
}

/** An instance with its parameters moved, its state, and that state restored into a fresh one. */
struct StateRoundTrip
{
    StartedPlugin original, restored;
    MemoryBlock saved, savedAtOnce, savedAfterProcessing;
    String failure;
};

StateRoundTrip saveAndRestore (const Validation& validation)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const auto input = makeBursts (sampleRate, 0.2);
    const auto inBlocks = [] { return blockSize; };

    StateRoundTrip trip;
    trip.original = validation.start (sampleRate, blockSize);
    auto& first = *trip.original.plugin.instance;
    Random random (99);
    AudioBuffer<float> output;

    // Switches and choices land on a step, switches away from their defaults so that one the
    // state drops shows; the host's own bypass stays as it is.
    onMessageThread ([&]
    {
        for (auto* parameter : first.getParameters())
        {
            if (parameter == first.getBypassParameter())
                continue;

            auto value = random.nextFloat();
            const auto steps = stepLabels (*parameter).size();
            if (steps == 2)
                value = parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f;
            else if (steps > 2)
                value = (float) random.nextInt (steps) / (float) (steps - 1);
            parameter->setValueNotifyingHost (value);
        }
    });
    trip.failure = process (first, input, output, inBlocks);
    onMessageThread ([&] { first.getStateInformation (trip.saved); });

    if (trip.failure.isEmpty() && trip.saved.isEmpty())
        trip.failure = "the plug-in saved no state";

    // Restored into a fresh instance and saved again, at once and after processing.
    trip.restored = validation.start (sampleRate, blockSize);
    auto& second = *trip.restored.plugin.instance;
    onMessageThread ([&]
    {
        second.setStateInformation (trip.saved.getData(), (int) trip.saved.getSize());
        second.getStateInformation (trip.savedAtOnce);
    });

    if (trip.failure.isEmpty())
        trip.failure = process (second, input, output, inBlocks);
    onMessageThread ([&] { second.getStateInformation (trip.savedAfterProcessing); });
    return trip;
}

void checkState (Validation& validation)
{
    const auto trip = saveAndRestore (validation);
    validation.report ("state", "saved again straight after restoring", trip.failure.isNotEmpty() ? trip.failure : compareStates (trip.saved, trip.savedAtOnce));
    validation.report ("state", "saved again after processing", trip.failure.isNotEmpty() ? trip.failure : compareStates (trip.saved, trip.savedAfterProcessing));
}

void checkStateValues (Validation& validation)
{
    const auto trip = saveAndRestore (validation);

    // The restored instance shows the host the values the saved one had.
    StringArray differing;
    onMessageThread ([&]
    {
        const auto& a = trip.original.plugin.instance->getParameters();
        const auto& b = trip.restored.plugin.instance->getParameters();
        for (int i = 0; i < jmin (a.size(), b.size()); ++i)
            // "Bypass" is kept out of the session on purpose: the plug-in's slots never
            // store it, so a reopened session starts processing. Everything else must return.
            // A continuous value may come back snapped to the plug-in's interval; a lost one
            // comes back at its default, far off.
            if (! a[i]->getName (64).equalsIgnoreCase ("Bypass")
                && std::abs (a[i]->getValue() - b[i]->getValue()) > (stepLabels (*a[i]).isEmpty() ? 1.0e-2f : 1.0e-5f))
                differing.add (a[i]->getName (64) + " " + String (a[i]->getValue(), 5) + " restored as " + String (b[i]->getValue(), 5));
        if (a.size() != b.size())
            differing.add (String (a.size()) + " parameters restored as " + String (b.size()));
    });

    validation.report ("state-values", "parameter values restored", trip.failure.isNotEmpty() ? trip.failure : differing.joinIntoString ("; "));
}

void checkPrepareTwice (Validation& validation)
{
    constexpr double firstRate = 44100.0, secondRate = 96000.0;
    constexpr int firstBlock = 512, secondBlock = 64;

    const auto expectedLatency = validation.start (secondRate, secondBlock, true).latency;

    auto started = validation.start (firstRate, firstBlock);
    auto& instance = *started.plugin.instance;
    const auto isLv2 = started.plugin.formatName == LV2PluginFormat::getFormatName();

    onMessageThread ([&]
    {
        instance.prepareToPlay (firstRate, firstBlock);
        instance.prepareToPlay (secondRate, secondBlock);
    });

    AudioBuffer<float> output;
    const auto failure = process (instance, makeBursts (secondRate, 0.25), output, [] { return secondBlock; });
    const auto latency = waitForLatency (instance, started.channels, isLv2);

    validation.report ("prepare-twice", rateText (firstRate) + " block " + String (firstBlock) + ", again, then " + rateText (secondRate) + " block "
                           + String (secondBlock) + " without releasing; latency " + String (latency),
                       failure.isNotEmpty() ? failure
                       : latency != expectedLatency ? "a fresh instance at " + rateText (secondRate) + " reports " + String (expectedLatency)
                                                    : String());
}

/** Impulses through the plug-in as it starts and once it has settled: the delay of each must be
    the latency the host reports, and with the settings the check is run with (a bypass) the
    impulse must come out whole. */
void checkLatency (Validation& validation)
{
    constexpr int blockSize = 512;

    for (const auto sampleRate : validation.rates())
    {
        auto started = validation.start (sampleRate, blockSize, true);
        auto& instance = *started.plugin.instance;

        const auto spacing = started.latency + (int) (0.25 * sampleRate);
        const int impulses[] { 0, spacing };
        AudioBuffer<float> input (2, 2 * spacing);
        input.clear();
        for (const auto at : impulses)
            for (int channel = 0; channel < 2; ++channel)
                input.setSample (channel, at, 1.0f);

        AudioBuffer<float> output;
        const auto failure = process (instance, input, output, [] { return blockSize; });

        for (const auto at : impulses)
        {
            // The loudest sample of both channels in the impulse's stretch of output.
            auto measured = -1;
            auto peak = 0.0f;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = at; i < at + spacing; ++i)
                    if (std::abs (output.getSample (channel, i)) > peak)
                    {
                        peak = std::abs (output.getSample (channel, i));
                        measured = i - at;
                    }

            const auto detail = rateText (sampleRate) + (at == 0 ? ", first sample" : ", settled") + ": reported "
                                + String (started.latency) + ", measured " + String (measured);
            validation.report ("latency", detail,
                               failure.isNotEmpty() ? failure
                               : peak < 0.5f        ? "the impulse came out at " + String (Decibels::gainToDecibels (peak), 1) + " dB"
                               : measured != started.latency ? String ("the delay is not the latency")
                                                             : String());
        }
    }
}
} // namespace

int validate (const Options& options)
{
    const std::pair<const char*, std::function<void (Validation&)>> checks[] {
        { "blocks", checkBlockSizes }, { "automation", checkAutomation }, { "state", checkState },
        { "state-values", checkStateValues }, { "prepare-twice", checkPrepareTwice }, { "latency", checkLatency },
    };

    for (const auto& name : options.checks)
        if (std::none_of (std::begin (checks), std::end (checks), [&] (const auto& check) { return name == check.first; }))
            throw HostError { "unknown check \"" + name + "\"", exitUsage };

    Validation validation { options };

    for (const auto& [name, check] : checks)
        if (options.checks.isEmpty() || options.checks.contains (name))
            check (validation);

    std::cout << validation.passed + validation.failed << " cases, " << validation.failed << " failed" << std::endl;
    return validation.failed == 0 ? 0 : exitFailure;
}
} // namespace zolv::host

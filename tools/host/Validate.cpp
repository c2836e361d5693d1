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

    /** A fresh instance without the settings, as a host opens one to restore a session into
        (on an LV2 the settings would otherwise arrive with the first block, after the restore). */
    StartedPlugin startForRestoring (double sampleRate, int blockSize) const
    {
        return startPlugin (options.plugin, sampleRate, blockSize, 2, {}, { true, false, false });
    }

    /** A generator for one use, drawn from the run's seed: the same seed repeats a run. */
    Random randomFor (int64 use) const
    {
        return Random (options.seed * 1000003 + use);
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
        auto random = validation.randomFor ((int64) sampleRate);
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

/** Saves the state of an instance whose parameters `move` has set and restores it into a fresh
    one, processing a little audio on either side, as a host saving and reopening a session. */
StateRoundTrip saveAndRestore (const Validation& validation, const std::function<void (AudioPluginInstance&)>& move)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const auto input = makeBursts (sampleRate, 0.2);
    const auto inBlocks = [] { return blockSize; };

    StateRoundTrip trip;
    trip.original = validation.start (sampleRate, blockSize);
    auto& first = *trip.original.plugin.instance;
    AudioBuffer<float> output;

    onMessageThread ([&] { move (first); });
    trip.failure = process (first, input, output, inBlocks);
    onMessageThread ([&] { first.getStateInformation (trip.saved); });

    if (trip.failure.isEmpty() && trip.saved.isEmpty())
        trip.failure = "the plug-in saved no state";

    // Restored into a fresh instance and saved again, at once and after processing.
    trip.restored = validation.startForRestoring (sampleRate, blockSize);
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

/** The parameter a VST3 host selects programs with: changing it loads a program, which sets
    the other parameters in turn. */
bool isProgramSelector (AudioPluginInstance& plugin, const AudioProcessorParameter& parameter)
{
    return plugin.getNumPrograms() > 1 && parameter.getName (64) == "Program" && parameter.getNumSteps() == plugin.getNumPrograms();
}

/** A random program, as a user picks a preset, then every other parameter, the host's bypass
    among them, at a random value as a host's automation may leave it: switches and choices too,
    anywhere between their steps. */
StateRoundTrip saveAndRestoreRandomValues (const Validation& validation)
{
    auto random = validation.randomFor (99);
    return saveAndRestore (validation, [&random] (AudioPluginInstance& plugin)
    {
        if (plugin.getNumPrograms() > 1)
        {
            plugin.setCurrentProgram (random.nextInt (plugin.getNumPrograms()));

            // A block goes by, as it does in a host whose audio runs: what the program set reaches
            // the host before the values below replace it.
            AudioBuffer<float> silence (jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 64);
            silence.clear();
            MidiBuffer midi;
            plugin.processBlock (silence, midi);
        }

        for (auto* parameter : plugin.getParameters())
            if (! isProgramSelector (plugin, *parameter))
                parameter->setValueNotifyingHost (random.nextFloat());
        if (auto* hostBypass = plugin.getBypassParameter(); hostBypass != nullptr && ! plugin.getParameters().contains (hostBypass))
            hostBypass->setValueNotifyingHost (random.nextFloat());
    });
}

void checkState (Validation& validation)
{
    const auto trip = saveAndRestoreRandomValues (validation);
    validation.report ("state", "saved again straight after restoring", trip.failure.isNotEmpty() ? trip.failure : compareStates (trip.saved, trip.savedAtOnce));
    validation.report ("state", "saved again after processing", trip.failure.isNotEmpty() ? trip.failure : compareStates (trip.saved, trip.savedAfterProcessing));
}

/** The value a restored parameter must show the host: a switch or a choice exactly on the step
    the saved value stood for, a continuous value close to it or reading the same (an interval may
    snap it, by more where a skewed range is steep). */
String restoredValueProblem (const AudioProcessorParameter& saved, const AudioProcessorParameter& restored)
{
    const auto steps = stepLabels (saved).size();
    const auto expected = steps >= 2 ? (float) roundToInt (saved.getValue() * (float) (steps - 1)) / (float) (steps - 1) : saved.getValue();
    const auto matches = steps >= 2 ? restored.getValue() == expected
                                    : std::abs (restored.getValue() - expected) <= 1.0e-2f || currentText (restored) == currentText (saved);

    return matches ? String()
                   : saved.getName (64) + " " + String (saved.getValue(), 5) + " (" + currentText (saved) + ") restored as "
                         + String (restored.getValue(), 5) + (steps >= 2 ? " instead of " + String (expected, 5) : String());
}

void checkStateValues (Validation& validation)
{
    const auto trip = saveAndRestoreRandomValues (validation);

    // The restored instance shows the host the values the saved one had, "Bypass" included.
    StringArray differing;
    onMessageThread ([&]
    {
        const auto& a = trip.original.plugin.instance->getParameters();
        const auto& b = trip.restored.plugin.instance->getParameters();
        for (int i = 0; i < jmin (a.size(), b.size()); ++i)
            if (const auto problem = restoredValueProblem (*a[i], *b[i]); problem.isNotEmpty())
                differing.add (problem);
        if (a.size() != b.size())
            differing.add (String (a.size()) + " parameters restored as " + String (b.size()));
    });

    validation.report ("state-values", "parameter values restored", trip.failure.isNotEmpty() ? trip.failure : differing.joinIntoString ("; "));

    // A session saved bypassed reopens bypassed: the host's switch says so and the audio is the
    // input, whole, the reported latency late.
    for (const auto bypassed : { true, false })
    {
        const auto bypassTrip = saveAndRestore (validation, [bypassed] (AudioPluginInstance& plugin)
        {
            if (auto* hostBypass = plugin.getBypassParameter())
                hostBypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        });

        auto& restored = *bypassTrip.restored.plugin.instance;
        auto failure = bypassTrip.failure;
        if (failure.isEmpty() && restored.getBypassParameter() == nullptr)
            failure = "the plug-in has no bypass a host can switch";

        if (failure.isEmpty() && (restored.getBypassParameter()->getValue() >= 0.5f) != bypassed)
            failure = "the host's bypass reads " + String (restored.getBypassParameter()->getValue(), 2);

        if (failure.isEmpty() && bypassed)
        {
            // Well past the crossfade of a bypass switched on the way, an impulse.
            const auto latency = waitForLatency (restored, bypassTrip.restored.channels,
                                                 bypassTrip.restored.plugin.formatName == LV2PluginFormat::getFormatName());
            AudioBuffer<float> input (2, 4096 + latency), output;
            input.clear();
            input.setSample (0, 2048, 1.0f);
            input.setSample (1, 2048, 1.0f);
            failure = process (restored, input, output, [] { return 512; });
            if (failure.isEmpty() && std::abs (output.getSample (0, 2048 + latency) - 1.0f) > 1.0e-5f)
                failure = "the restored instance processes: the impulse came out at " + String (output.getSample (0, 2048 + latency), 5);
        }

        validation.report ("state-values", String ("saved ") + (bypassed ? "bypassed" : "processing") + ", restored so", failure);
    }
}

/** A validator's groups that may run before its state group on the same instance, on its own
    thread as it runs them. Automation: random parameters set between sub-blocks of 1 to 64
    samples, which the processing thread hands the plug-in. */
void automateInSubBlocks (AudioPluginInstance& plugin, Random& random)
{
    const auto& parameters = plugin.getParameters();
    AudioBuffer<float> output;
    process (plugin, makeBursts (plugin.getSampleRate(), 0.25), output, [&] { return random.nextInt ({ 1, 65 }); },
             [&] (int)
             {
                 for (int n = random.nextInt ({ 1, 4 }); --n >= 0;)
                     parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
             });
}

/** Programs: a few loaded through the host, then the one that was current. */
void changePrograms (AudioPluginInstance& plugin, Random& random)
{
    const auto original = plugin.getCurrentProgram();
    for (int i = 0; i < 5; ++i)
        plugin.setCurrentProgram (random.nextInt (jmax (1, plugin.getNumPrograms())));
    plugin.setCurrentProgram (original);
}

/** Random values on every parameter but the bypass and the program selector, the state taken,
    other random values, the state given back: every parameter must read what the host set
    before the state was taken. Values are set and read on the calling thread, the state passes on the
    message thread, as a validator does it. An LV2 plug-in hears of values, and tells the host
    its own, only with a block: one goes by after each change there. */
String restoreAfterOtherValues (AudioPluginInstance& plugin, Random& random, bool isLv2)
{
    const auto blockIfLv2 = [&]
    {
        if (! isLv2)
            return;
        AudioBuffer<float> silence (jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 64);
        silence.clear();
        MidiBuffer midi;
        plugin.processBlock (silence, midi);
    };

    std::vector<AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && ! isProgramSelector (plugin, *parameter))
            parameters.push_back (parameter);

    for (auto* parameter : parameters)
        parameter->setValue (random.nextFloat());
    blockIfLv2();

    // What the host set is what the state taken now must hold.
    std::vector<std::pair<float, String>> saved;
    for (auto* parameter : parameters)
        saved.emplace_back (parameter->getValue(), currentText (*parameter));

    MemoryBlock state;
    onMessageThread ([&] { plugin.getStateInformation (state); });

    for (auto* parameter : parameters)
        parameter->setValue (random.nextFloat());
    blockIfLv2();

    onMessageThread ([&] { plugin.setStateInformation (state.getData(), (int) state.getSize()); });
    blockIfLv2();

    StringArray differing;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto& parameter = *parameters[i];
        const auto& [value, text] = saved[i];
        const auto steps = stepLabels (parameter).size();
        // A switch or a choice on the same step (an LV2 host may go on showing the raw value it
        // gave between steps: the step is what the plug-in has); a continuous value close.
        const auto stepOf = [steps] (float v) { return roundToInt (v * (float) (steps - 1)); };
        const auto matches = steps >= 2 ? stepOf (parameter.getValue()) == stepOf (value)
                                        : std::abs (parameter.getValue() - value) <= 1.0e-2f || currentText (parameter) == text;
        if (! matches)
            differing.add (parameter.getName (64) + " " + String (value, 5) + " (" + text + ") restored as " + String (parameter.getValue(), 5));
    }
    return differing.joinIntoString ("; ");
}

/** The state group after the automation and program groups, in both orders, on one instance
    that has run them: what they leave behind (a program still on its way, an update not yet
    delivered, values set off the message thread) must not decide what a state holds. */
void checkStateAfterOtherGroups (Validation& validation)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    for (const auto automationFirst : { true, false })
    {
        auto started = validation.start (sampleRate, blockSize);
        auto& plugin = *started.plugin.instance;
        auto random = validation.randomFor (automationFirst ? 301 : 302);

        if (automationFirst)
        {
            automateInSubBlocks (plugin, random);
            changePrograms (plugin, random);
        }
        else
        {
            changePrograms (plugin, random);
            automateInSubBlocks (plugin, random);
        }

        validation.report ("state-after", String (automationFirst ? "automation, programs" : "programs, automation")
                                              + ", then random values saved, others set and the state restored",
                           restoreAfterOtherValues (plugin, random, started.plugin.formatName == LV2PluginFormat::getFormatName()));
    }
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

/** The host's own bypass switch: the only bypass among the parameters, and switched on and off
    in the middle of a tone, a crossfade to the input exactly the reported latency late and back,
    with no step in the output beyond what the tone itself has. */
void checkHostBypass (Validation& validation)
{
    constexpr int blockSize = 256;

    for (const auto sampleRate : validation.rates())
    {
        auto started = validation.start (sampleRate, blockSize, true);
        auto& instance = *started.plugin.instance;
        auto* hostBypass = instance.getBypassParameter();
        const auto latency = started.latency;

        StringArray bypasses;
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (1024).containsIgnoreCase ("bypass"))
                bypasses.add (parameter->getName (1024) + (parameter == hostBypass ? " (the host's)" : ""));
        if (hostBypass != nullptr && ! instance.getParameters().contains (hostBypass))
            bypasses.add (hostBypass->getName (1024) + " (the host's, not listed)");

        validation.report ("host-bypass", rateText (sampleRate) + ": one bypass, the host's (" + bypasses.joinIntoString (", ") + ")",
                           hostBypass == nullptr ? "the host has no bypass to switch"
                           : bypasses.size() != 1 || ! instance.getParameters().contains (hostBypass) ? String ("more than one bypass, or one the host does not list")
                                                                                                     : String());

        if (hostBypass == nullptr)
            continue;

        // A steady tone, switched at block starts: on at 0.2 s, off at 0.5 s.
        const auto frequency = 220.0;
        AudioBuffer<float> input (2, (int) (0.8 * sampleRate));
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (channel, i, (channel == 0 ? 0.5f : 0.35f) * (float) std::sin (MathConstants<double>::twoPi * frequency * i / sampleRate));

        const auto onAt = (int) (0.2 * sampleRate) / blockSize * blockSize;
        const auto offAt = (int) (0.5 * sampleRate) / blockSize * blockSize;
        AudioBuffer<float> output;
        auto failure = process (instance, input, output, [] { return blockSize; }, [&] (int position)
        {
            if (position == onAt || position == offAt)
                hostBypass->setValueNotifyingHost (position == onAt ? 1.0f : 0.0f);
        });

        // Once the switch has had a block and the plug-in's crossfade (at most 20 ms) to act, the
        // output is the input, the reported latency late.
        const auto settledFrom = onAt + blockSize + (int) (0.02 * sampleRate);
        auto worstDifference = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = settledFrom; i < offAt; ++i)
                worstDifference = jmax (worstDifference, std::abs (output.getSample (channel, i) - input.getSample (channel, i - latency)));

        // The tone's own largest step between two samples, and the output's from 0.1 s on.
        const auto toneStep = 0.5f * (float) (MathConstants<double>::twoPi * frequency / sampleRate);
        auto worstStep = 0.0f;
        auto worstStepAt = 0;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = (int) (0.1 * sampleRate); i < output.getNumSamples(); ++i)
                if (const auto step = std::abs (output.getSample (channel, i) - output.getSample (channel, i - 1)); step > worstStep)
                {
                    worstStep = step;
                    worstStepAt = i;
                }

        if (failure.isEmpty() && worstDifference > 1.0e-5f)
            failure = "bypassed, the output differs from the input " + String (latency) + " samples late by up to "
                      + String (worstDifference, 6);
        if (failure.isEmpty() && worstStep > 2.0f * toneStep)
            failure = "a click at sample " + String (worstStepAt) + ": a step of " + String (worstStep, 4) + " where the tone steps by "
                      + String (toneStep, 4) + " at most";

        validation.report ("host-bypass", rateText (sampleRate) + ": switched on and off in a tone, the input " + String (latency)
                                              + " samples late, no click", failure);
    }
}
} // namespace

int validate (const Options& options)
{
    std::vector<std::pair<const char*, std::function<void (Validation&)>>> checks {
        { "blocks", checkBlockSizes }, { "automation", checkAutomation }, { "state", checkState },
        { "state-values", checkStateValues }, { "state-after", checkStateAfterOtherGroups },
        { "prepare-twice", checkPrepareTwice }, { "latency", checkLatency },
        { "host-bypass", checkHostBypass },
    };

    for (const auto& name : options.checks)
        if (std::none_of (checks.begin(), checks.end(), [&] (const auto& check) { return name == check.first; }))
            throw HostError { "unknown check \"" + name + "\"", exitUsage };

    if (! options.checks.isEmpty())
        checks.erase (std::remove_if (checks.begin(), checks.end(), [&] (const auto& check) { return ! options.checks.contains (check.first); }),
                      checks.end());

    // As a plug-in validator does: the checks in an order drawn from the seed, which also draws
    // every random value, so that a failure can be repeated with the seed it printed.
    auto seededOptions = options;
    if (! options.seedGiven)
        seededOptions.seed = Random::getSystemRandom().nextInt64() & 0xffffffffffffll;

    Validation validation { seededOptions };
    auto order = validation.randomFor (0);
    for (auto i = (int) checks.size(); --i > 0;)
        std::swap (checks[(size_t) i], checks[(size_t) order.nextInt (i + 1)]);

    StringArray names;
    for (const auto& check : checks)
        names.add (check.first);
    std::cout << "seed " << seededOptions.seed << ": " << names.joinIntoString (", ") << std::endl;

    for (const auto& [name, check] : checks)
        check (validation);

    std::cout << validation.passed + validation.failed << " cases, " << validation.failed << " failed" << std::endl;
    return validation.failed == 0 ? 0 : exitFailure;
}
} // namespace zolv::host

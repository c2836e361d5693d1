#pragma once

#include "tools/common/DrumTrack.h"
#include "tools/eval/Scoring.h"

namespace zolv::eval
{
/** The drum a close microphone is on, and so the gate mode that belongs to it. */
enum class Drum
{
    kick,
    snare,
    toms
};

juce::String modeNameOf (Drum drum); // "Kick", "Snare", "Toms"

struct ScenarioSpec
{
    Drum drum = Drum::kick;
    double beatsPerMinute = 120.0;
    int seed = 1;
    int bars = 12;
    double sampleRate = 48000.0;
};

/** One close-mic track and what is known about it. */
struct Scenario
{
    ScenarioSpec spec;
    juce::String microphone; // the kit instrument the mic is on: "Kick", "Snare", "Tom1", ...
    juce::AudioBuffer<float> audio; // mono
    GroundTruth truth;

    /** "kick-120bpm-seed1" and the like: for file names and messages. */
    juce::String name() const;
};

/** Builds a groove of the whole kit as the microphone on the scenario's drum hears it:
    its own drum near -3 dBFS, every other drum and cymbal 8 to 28 dB lower, 0.5 to 4 ms
    late and low-passed at 3 to 8 kHz (each source its own level, delay and filter,
    drawn from the seed), over pink room noise at -60 dBFS. Every fourth bar (from the
    third) the mic's drum rests. The tom microphone is Tom1, Tom2 or TomFloor by seed.
    Deterministic for a given spec. */
juce::Result buildScenario (tools::DrumKit& kit, const ScenarioSpec& spec, Scenario& scenario);
} // namespace zolv::eval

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
    bool room = false;        // every source through a synthetic room (see buildScenario)
    bool dynamics = false;    // soft hits, ghost notes, flams and fills on the mic's drum
    float thresholdDb = -24.0f; // the drum's Starting Point threshold: target hits peaking
                                // under it are not ones the gate must pass
    juce::String kitName = "GMRockKit"; // for names only
};

/** One close-mic track and what is known about it. */
struct Scenario
{
    ScenarioSpec spec;
    juce::String microphone; // the kit instrument the mic is on: "Kick", "Snare", "Tom1", ...
    juce::AudioBuffer<float> audio; // mono
    GroundTruth truth;

    /** "gmrockkit-kick-kick-120bpm-seed1" and the like: for file names and messages. */
    juce::String name() const;
};

/** Builds a groove of the whole kit as the microphone on the scenario's drum hears it:
    its own drum near -3 dBFS, every other drum and cymbal 8 to 28 dB lower, 0.5 to 4 ms
    late and low-passed at 3 to 8 kHz (each source its own level, delay and filter,
    drawn from the seed), over pink room noise at -60 dBFS. Every fourth bar (from the
    third) the mic's drum rests. The tom microphone is one of the kit's toms (Tom1, Tom2,
    TomFloor) by seed; roles the kit lacks are left out of the groove.
    With room, every source also sounds through one room drawn from the seed (RT60 0.3
    to 0.8 s): the mic's own drum 20 to 26 dB above its reverb, the others 0 to 6 dB.
    With dynamics the groove gets addDynamics' strokes. Target hits that peak under the
    threshold go to the ground truth's quiet hits. Deterministic for a given spec. */
juce::Result buildScenario (tools::DrumKit& kit, const ScenarioSpec& spec, Scenario& scenario);
} // namespace zolv::eval

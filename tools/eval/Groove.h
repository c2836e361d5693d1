#pragma once

#include "tools/common/DrumTrack.h"

#include <optional>
#include <vector>

namespace zolv::eval
{
inline constexpr double leadInSeconds = 0.5;
inline constexpr int stepsPerBar = 16; // sixteenth notes

/** Every fourth bar, from the third, the mic's own drum rests. */
inline bool isRestBar (int bar) { return bar % 4 == 2; }
/** Every fourth bar ends with a fill down the toms. */
inline bool isFillBar (int bar) { return bar % 4 == 3; }

/** One stroke of the groove, on a kit role ("Kick", "Tom2", ...). */
struct Stroke
{
    juce::String instrument;
    tools::Velocity velocity;
    double time;
    /** Set on strokes of the mic's own drum played to a level: the hit's peak at the
        mic in dBFS. Without it the level follows from the drum's and the layer's. */
    std::optional<float> peakDb {};
};

/** A rock groove over the whole kit: kick and snare figures that change from bar to
    bar, hi-hat or ride eighths with open hats and a crash on each phrase, a tom fill
    every fourth bar and, on a tom mic, that tom in the groove as well. */
std::vector<Stroke> rockGroove (int bars, double beatsPerMinute, const juce::String& microphone, juce::Random& random);

/** Where the mic's own drum may be played softer. */
struct DynamicsLevels
{
    float loudestDb = -3.0f;  // the mic's drum played hard
    float thresholdDb = -24.0f; // the gate's Starting Point threshold
};

/** The softest peak a hit of the mic's own drum that must pass gets: up to 20 dB under
    the loudest, kept 3 dB above the threshold. */
float softestPassingPeakDb (const DynamicsLevels& levels);

/** Adds a drummer's dynamics to the groove, played to levels on the mic's own drum:
    soft hits and ghost notes from 6 to 20 dB under its loudest (never below
    softestPassingPeakDb), flams (a softer grace note 15 to 40 ms before the stroke),
    a four-stroke tom fill rising in level at the end of every bar before a rest bar,
    and now and then a hit 3 to 10 dB under the threshold, meant to stay shut. */
void addDynamics (int bars, double beatsPerMinute, const juce::String& microphone, const DynamicsLevels& levels,
                  juce::Random& random, std::vector<Stroke>& strokes);
} // namespace zolv::eval

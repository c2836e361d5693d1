#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zolv::eval
{
/** The room all sources of a scenario sound in: how long its diffuse tail rings and
    how dark it is. */
struct RoomSpec
{
    double rt60Seconds = 0.5;  // time for the tail to fall 60 dB
    double tailCutoffHz = 5000.0;
};

/** A room drawn from the random: RT60 0.3 to 0.8 s, the tail low-passed at 3 to 7 kHz. */
RoomSpec drawRoom (juce::Random& random);

/** The room as one source's microphone hears it: a unit impulse (the direct sound),
    three to six early reflections 3 to 25 ms late, and a low-passed diffuse tail from
    about 10 ms, scaled together so that the direct sound's energy over theirs is
    directToReverbDb. Positions, reflection gains and the tail's noise come from the
    random. */
std::vector<float> roomImpulse (const RoomSpec& room, double directToReverbDb, double sampleRate, juce::Random& random);

/** Convolves the first channel of the audio with the impulse, in place, keeping its
    length (what rings past the end is cut). */
void applyImpulse (juce::AudioBuffer<float>& audio, const std::vector<float>& impulse);
} // namespace zolv::eval

#pragma once

#include "OnsetBands.h"

#include <array>

namespace zolv::dsp
{
/** Judges a snare onset in MIXING by its first 10 ms, which the look-ahead leaves time
    to hear before the hit plays out. It compares each band's peak with what the drum's
    own loud hits showed there, and how each band grows from the window's first 4 ms to
    its last 4 (the close drum is there at once, bleed smeared by the room keeps
    building), and weighs them with a logistic regression trained offline on four kits
    (tools/eval/onset_study.py --weights on `zolv-eval --mode snare --write-wav`).

    A stroke a few dB under the loud hits, which the detector reads under the threshold
    (it hears a snare about 12 dB under its input peak), passes on the balance of its
    bands; most hi-hats and toms as loud at the microphone lack it and are turned away.
    The level against the loud hits weighs too: strokes 10 dB and more under them are
    not taken.

    A sound it turns away opens nothing for the 10 ms it rests (else the detector's
    score would open for the very hat just turned away, a few milliseconds into it),
    unless a new stroke rises past that sound's peak, judged at once in a window of its
    own, or the input rises to within 10 dB of the drum's recent hits, where the
    detector decides.

    Until it has heard a loud hit of the drum (one the gate passed, within 6 dB of the
    loudest) it has nothing to compare with and does not judge. */
class OnsetVerdict
{
public:
    enum class State
    {
        none,     // not judging this moment
        pending,  // a window is being heard
        accepted, // the window just ended: the drum
        rejected, // the window just ended: not the drum
        shut      // a window turned the sound away within the last 10 ms: it opens nothing
    };

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Whether it judges onsets: it has heard the drum's own loud hits. */
    bool judges() const noexcept { return hasReference; }

    /** The longest run hearRun takes. */
    static constexpr int maxRun = 256;

    /** Filters a run of the input (samples start .. start + numSamples of each channel,
        mixed to mono) into its bands, for process to read sample by sample. */
    void hearRun (const float* const* channels, int numChannels, int start, int numSamples) noexcept;

    /** Sample `run` of the run heard last. A window starts (reaching 1 ms back, into the
        run before if need be) when the trigger is armed and no window ran in the last 10 ms,
        or at once when, in the 10 ms after a sound was turned away, the input rises past
        that sound's peak: a new stroke, heard in a window of its own. */
    State process (int run, bool armed, float thresholdDecibels) noexcept;

    /** The gate opened while an unjudged window ran: the window was a hit to learn from. */
    void noteOpened() noexcept { openedInWindow = position >= 0; }

private:
    void startWindow (int run) noexcept;
    State endWindow (float thresholdDecibels) noexcept;
    void learnFrom (float peakDecibels, const OnsetBands::Levels& bandDecibels) noexcept;

    // The run heard last, after the last preRollSamples of what was heard before it (for
    // a window's reach back): sample `run` of the run is at preRollSamples + run.
    static constexpr int maxPreRoll = 256;
    OnsetBands bands;
    std::array<float, maxPreRoll + maxRun> mono {};
    std::array<OnsetBands::Levels, maxPreRoll + maxRun> band {};
    int heard = 0; // samples of the run heard last
    int windowSamples = 480, edgeSamples = 192, preRollSamples = 48, restSamples = 480;
    int position = -1, resting = 0;
    bool judging = false, openedInWindow = false;
    bool turnedAway = false; // the last window rejected its sound, and it rests
    float turnedAwayPeak = 0.0f;

    float peak = 0.0f;
    OnsetBands::Levels bandPeak {}, earlyEnergy {}, lateEnergy {};

    bool hasReference = false;
    float referencePeak = 0.0f, loudest = -200.0f;
    OnsetBands::Levels referenceBands {};
};
} // namespace zolv::dsp

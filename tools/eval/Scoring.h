#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <vector>

namespace zolv::eval
{
/** What a scenario's track holds, in samples of the track. */
struct GroundTruth
{
    std::vector<int> targetOnsets;        // where each hit of the mic's own drum starts to sound, sorted
    std::vector<int> quietTargetOnsets;   // hits of that drum too soft to have to pass (under the threshold), sorted
    std::vector<int> bleedEvents;         // onsets of other drums with no target onset within isolationMs, sorted
    std::vector<juce::String> bleedSources; // for each bleed event, the instrument that starts it ("Snare", "HatClosed", ...)
    std::vector<juce::Range<int>> restPassages; // stretches where only bleed sounds (the target rests)
    juce::int64 targetSoundingSamples = 0; // samples where the mic's own drum sounds (see Scenario.cpp)
    std::vector<juce::Range<int>> targetSounding; // those stretches, one per hit of allTargetOnsets, sorted

    /** Both kinds of hits of the mic's own drum, sorted. */
    std::vector<int> allTargetOnsets() const;
};

/** The definitions every score is measured by; times in ms, gains linear. */
struct ScoringRules
{
    double sampleRate = 48000.0;
    /** A target hit passes when the gain reaches passGain (within 1 dB of open) in
        [onset - passBeforeMs, onset + passAfterMs]. */
    float passGain = 0.891f;
    double passBeforeMs = 10.0, passAfterMs = 10.0;
    /** Attack loss of a hit that passes: output energy over input energy in
        [onset, onset + attackMs]. */
    double attackMs = 5.0;
    /** An isolated bleed event is judged unless a target onset lies in the targetTailMs
        before it or the target still sounds (rings above -40 dB under its hit's peak) in
        the targetQuietMs before its window: the gate may rightly still be open on that
        hit's tail. The same events for every gate. It opens the gate when the gain somewhere in
        [onset - eventBeforeMs, onset + eventAfterMs] reaches openedGain (-20 dB). It
        was held open when the gain was at openedGain or more all through the
        eventBeforeMs before that window already (by earlier bleed, or the target's
        own long ring). */
    double targetTailMs = 250.0;
    double targetQuietMs = 50.0;
    double eventBeforeMs = 10.0, eventAfterMs = 30.0;
    float openedGain = 0.1f;
    /** The gate counts as open where the gain is at least this (-6 dB). */
    float openGain = 0.5f;
    /** Between hits: from betweenAfterMs after a target onset, once the target has
        fallen 40 dB under its hit's peak, to betweenBeforeMs before the next target
        onset, outside the rest passages; stretches shorter than betweenShortestMs are
        left out. Output over input energy there says how well bleed is kept down while
        the drum is being played. */
    double betweenAfterMs = 50.0, betweenBeforeMs = 20.0, betweenShortestMs = 10.0;
};

/** The stretches the between-hits measure covers (see ScoringRules), sorted. */
std::vector<juce::Range<int>> betweenHitPassages (const GroundTruth& truth, int length, const ScoringRules& rules);

/** Judged and opening bleed events of one source. */
struct BleedTally
{
    int judged = 0, opened = 0, heldOpen = 0;
};

/** The figures of one run of one gate over one scenario. */
struct RunScores
{
    int targets = 0, passed = 0;
    int quietTargets = 0, quietPassed = 0; // hits under the threshold, counted apart
    std::vector<double> attackLossDb; // per passed target hit; 0 dB = nothing lost, negative = attenuated
    int bleedEvents = 0, bleedJudged = 0, bleedOpened = 0, bleedHeldOpen = 0;
    std::map<juce::String, BleedTally> bleedBySource;
    double restInputEnergy = 0.0, restOutputEnergy = 0.0;
    double betweenInputEnergy = 0.0, betweenOutputEnergy = 0.0;
    juce::int64 samples = 0, openSamples = 0, targetSoundingSamples = 0;

    /** Output over input energy over the rest passages, in dB (negative = attenuated);
        0 when the scenario has no rest passage. */
    double restAttenuationDb() const;
    /** The same over the stretches between hits. */
    double betweenAttenuationDb() const;
};

/** Scores a run: input and output (mono, aligned, same length) and the gate's gain
    for each sample. */
RunScores scoreRun (const GroundTruth& truth, const float* input, const float* output, const float* gain,
                    int length, const ScoringRules& rules);

/** The gain a gate applied, read from its output and input (for gates that do not
    report it): the square root of the ratio of their energies over a centred window
    of windowMs, held where the input is too quiet to tell (below -100 dBFS). */
std::vector<float> gainFromOutput (const float* input, const float* output, int length, double sampleRate,
                                   double windowMs = 1.0);

/** Runs of one configuration over many scenarios, summed. */
struct Aggregate
{
    int runs = 0;
    int targets = 0, passed = 0;
    int quietTargets = 0, quietPassed = 0;
    int attackCount = 0;
    double attackSumDb = 0.0, attackWorstDb = 0.0;
    int bleedEvents = 0, bleedJudged = 0, bleedOpened = 0, bleedHeldOpen = 0;
    std::map<juce::String, BleedTally> bleedBySource;
    int restRuns = 0;
    double restSumDb = 0.0, restWorstDb = -1000.0; // worst = least attenuated run
    int betweenRuns = 0;
    double betweenSumDb = 0.0, betweenWorstDb = -1000.0;
    juce::int64 samples = 0, openSamples = 0, targetSoundingSamples = 0;

    void add (const RunScores& run);
    /** Adds another aggregate's runs, as if they had been added here. */
    void add (const Aggregate& other);

    double passedPercent() const { return targets > 0 ? 100.0 * passed / targets : 100.0; }
    double attackMeanDb() const { return attackCount > 0 ? attackSumDb / attackCount : 0.0; }
    double bleedOpenedPercent() const { return bleedJudged > 0 ? 100.0 * bleedOpened / bleedJudged : 0.0; }
    double restMeanDb() const { return restRuns > 0 ? restSumDb / restRuns : 0.0; }
    double betweenMeanDb() const { return betweenRuns > 0 ? betweenSumDb / betweenRuns : 0.0; }
    double quietPassedPercent() const { return quietTargets > 0 ? 100.0 * quietPassed / quietTargets : 0.0; }
    double openPercent() const { return samples > 0 ? 100.0 * (double) openSamples / (double) samples : 0.0; }
    double soundingPercent() const { return samples > 0 ? 100.0 * (double) targetSoundingSamples / (double) samples : 0.0; }
};
} // namespace zolv::eval

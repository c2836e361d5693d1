#pragma once

#include "tools/eval/Scenario.h"

#include <vector>

namespace zolv::eval
{
/** One way of setting up a gate for a drum: a row of the tables. */
struct Configuration
{
    enum class Gate
    {
        zolv,
        lsp
    };

    juce::String label;        // the row's name, e.g. "Starting Point MIXING"
    Gate gate = Gate::zolv;
    bool mixing = true;        // ZOLV's "Mixing" switch (MIXING on, LIVE off)
    bool learn = false;        // LEARN over the same track first, then applied
    juce::String modeOverride; // e.g. "Basic"; empty: the drum's own mode
    float thresholdDb = 0.0f;  // 0: the preset's own
};

/** The rows of a drum's table: its "Starting Point" preset in LIVE and MIXING, with and
    without LEARN, the drum mode at a fixed threshold, "Basic" at the preset's threshold,
    and (withLsp) the LSP mono gate with a band-pass side chain. With thresholdDb (below
    0) every row runs at that threshold instead, and the fixed-threshold row is left out. */
std::vector<Configuration> configurationsFor (Drum drum, bool withLsp, float thresholdDb = 0.0f);

/** What a gate did with a scenario: its output and its gain, aligned with the input. */
struct GateRun
{
    juce::AudioBuffer<float> output;
    std::vector<float> gain;
    int learnedHits = 0;     // LEARN: hits in the profile
    bool learnValid = false; // LEARN: whether the profile was valid and applied
};

/** Renders the scenario through ZOLV's processor, set up as the configuration says:
    the drum's factory "Starting Point" program first, as a host loads it, then the
    configuration's changes, then (for LEARN) a learning pass over the same track
    with the same settings and the profile applied, as RealisticGateTest does. */
juce::Result runZolv (const Scenario& scenario, const Configuration& configuration, GateRun& run);

/** The index of a drum's "<Mode> Starting Point" factory program, or -1. */
int startingPointProgram (Drum drum);

/** The threshold that program sets, in dB; -24 when it cannot be read. */
float startingPointThresholdDb (Drum drum);
} // namespace zolv::eval

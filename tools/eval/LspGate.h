#pragma once

#include "tools/eval/GateRuns.h"

namespace zolv::eval
{
/** The LSP mono gate (lsp-plugins-lv2), run through zolv-host on a scenario written to
    a WAV in workFolder: the preset's threshold, a band-pass side chain for the drum,
    12 ms look-ahead, 1 ms attack, 100 ms release and its deepest reduction. Its gain
    is read back from output and input (gainFromOutput). */
juce::Result runLsp (const Scenario& scenario, const juce::File& hostExecutable, const juce::File& workFolder,
                     float thresholdDb, GateRun& run);

/** Whether the plug-in is installed where Debian puts it. */
bool isLspGateInstalled();

/** The zolv-host settings the comparison uses for a drum, as NAME=TEXT. */
juce::StringArray lspSettings (Drum drum, float thresholdDb);
} // namespace zolv::eval

#pragma once

// --bench: several plug-ins loaded side by side in one process, fed the same stereo noise
// bursts, timed in turn on the processing thread's CPU clock, so that whatever else the machine
// does weighs on all of them alike. Reports the CPU time each takes per second of audio.

#include <juce_core/juce_core.h>

namespace zolv::host
{
/** Parses a --bench command line (args[0] is "--bench"), runs it and returns the exit code. */
int bench (const juce::StringArray& args);
} // namespace zolv::host

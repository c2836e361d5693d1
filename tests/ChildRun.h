#pragma once

#include "TemporaryFolder.h"

#include <juce_core/juce_core.h>

namespace zolv::test
{
struct RunResult
{
    int exitCode = -1; // -1 when the program did not start or did not finish in two minutes
    juce::String out;
    juce::String err;
};

/** Runs a program as a user would, in workingFolder (and with HOME set to home when
    given), with its two output streams captured apart. */
inline RunResult runCaptured (const juce::String& program, const juce::StringArray& arguments,
                              const juce::File& workingFolder, const juce::File& home = {})
{
    const TemporaryFolder streams ("zolv-streams");
    const auto outFile = streams / "stdout";
    const auto errFile = streams / "stderr";

    juce::StringArray command { "/bin/sh", "-c",
                                "cd \"$1\" || exit 99; if [ \"$2\" != - ]; then HOME=$2; export HOME; fi; "
                                "out=$3; err=$4; shift 4; exec \"$@\" >\"$out\" 2>\"$err\"",
                                "sh", workingFolder.getFullPathName(),
                                // (ChildProcess drops empty arguments, so "-" stands for none)
                                home == juce::File() ? juce::String ("-") : home.getFullPathName(),
                                outFile.getFullPathName(), errFile.getFullPathName(), program };
    command.addArray (arguments);

    juce::ChildProcess process;
    RunResult result;
    if (! process.start (command, 0) || ! process.waitForProcessToFinish (120000))
        return result;

    result.exitCode = (int) process.getExitCode();
    result.out = outFile.loadFileAsString();
    result.err = errFile.loadFileAsString();
    return result;
}
} // namespace zolv::test

#pragma once

#include "Hosting.h"

namespace zolv::host
{
/** What zolv-host was asked to do with one plug-in: render a file, list, or validate. */
struct Options
{
    juce::String plugin; // an absolute bundle path or an LV2 URI
    juce::File input, output;
    bool list = false;
    bool validate = false;
    juce::StringArray checks; // for --validate: all when empty
    juce::int64 seed = 0;     // for --validate: the order of the checks and the random values
    bool seedGiven = false;
    Settings settings;
    juce::String program; // loaded before the settings
    int blockSize = 512;
    bool blockSizeGiven = false;
    double sampleRate = 0.0; // 0: the input's
};
} // namespace zolv::host

#pragma once

#include "presets/StrictUtf8.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <optional>

namespace zolv::tools
{
/** The command-line arguments as strings, or nothing (after one line on stderr naming
    the tool and the argument) when one is not UTF-8: the framework's strings cannot
    hold such bytes safely. */
inline std::optional<juce::StringArray> utf8Arguments (int argc, char** argv, const char* toolName)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
    {
        if (! isStrictUtf8 (argv[i]))
        {
            std::cerr << toolName << ": argument " << i << " is not UTF-8 text\n";
            return std::nullopt;
        }
        arguments.add (juce::String::fromUTF8 (argv[i]));
    }
    return arguments;
}
} // namespace zolv::tools

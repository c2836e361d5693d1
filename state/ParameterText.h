#pragma once

#include <juce_core/juce_core.h>

namespace zolv
{
/** Value to host text: two decimals, no unit; "-0.00" reads as "0.00". */
juce::String formatParameterValue (float value, int maximumLength = 0);

/** Host or typed text to a value. Accepts one unit suffix (%, dB, ms, sec, s, x)
    without converting it; anything that is not a plain decimal number reads as 0.
    The caller clamps the result to the parameter's range. */
float parseParameterText (const juce::String& text);

/** Whether the text is a plain decimal number with at most one unit suffix, i.e.
    whether parseParameterText reads it as that number rather than as 0. */
bool isNumericParameterText (const juce::String& text);
} // namespace zolv

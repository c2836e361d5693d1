#pragma once

#include "engine/ParameterSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zolv
{
/** A range whose lower half of the control covers start..centre and whose upper
    half covers centre..end, each linearly (Tail, Debleed and Hold use it). */
juce::NormalisableRange<float> makeCentredRange (float start, float centre, float end);

/** The fourteen parameters in their three groups, in the host's order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The audio thread's view of those parameters: their raw values in `state`. */
RawParameterValues rawParameterValuesOf (juce::AudioProcessorValueTreeState& state);
} // namespace zolv

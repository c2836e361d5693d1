/*
 * Counts what one parameter reports to its listeners, registering on construction and
 * unregistering on destruction, so the parameter must outlive the counter.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zolv::test
{
/** Counts change gestures and value notifications of one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    // The conditional picks which counter to increment, so begins equals ends once each started
    // gesture has finished.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;
};
} // namespace zolv::test

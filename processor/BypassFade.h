#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace zolv::dsp
{
/** The "Bypass" crossfade: a straight 10 ms ramp of the wet share between 1
    (processing) and 0 (the delayed dry signal), so switching never clicks. */
class BypassFade
{
public:
    void prepare (double sampleRate, bool bypassed)
    {
        mix.reset ((int) std::floor (fadeSeconds * sampleRate));
        mix.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
    }

    void setBypassed (bool bypassed) noexcept { mix.setTargetValue (bypassed ? 0.0f : 1.0f); }

    /** Jumps to the state without a fade. */
    void snapTo (bool bypassed) noexcept { mix.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f); }

    /** True once a bypass fade has finished: the processing stages can rest. */
    bool isFullyBypassed() const noexcept { return mix.getTargetValue() == 0.0f && ! mix.isSmoothing(); }

    /** True while fully processing, with no fade running: every wet share is 1. */
    bool isFullyProcessing() const noexcept { return mix.getTargetValue() == 1.0f && ! mix.isSmoothing(); }
    /** The wet share for the next sample. */
    float nextMix() noexcept { return mix.getNextValue(); }

    static constexpr double fadeSeconds = 0.01;

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mix;
};
} // namespace zolv::dsp

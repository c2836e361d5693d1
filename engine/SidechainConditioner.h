#pragma once

#include "GateMode.h"
#include "ModeEqualiser.h"
#include "ParameterSnapshot.h"
#include "StateVariableFilter.h"
#include "TuningValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace zolv::dsp
{
/** Turns the input chunk into the detector signal. In the drum modes the detector
    hears a private copy shaped by the mode equaliser, a tilt around 180 Hz that
    "ScTransientDesigner" drives, and the user's sidechain high-pass and low-pass;
    in "Basic" it hears the input itself. The audio path is never filtered here. */
class SidechainConditioner
{
public:
    /** Allocates the scratch buffer and filter state; everything after this is allocation-free. */
    void prepare (double sampleRate, int chunkCapacity, const ParameterSnapshot& params, const TuningSnapshot& tuning);

    struct DetectorSignal
    {
        const float* channels[2] = { nullptr, nullptr }; // channel 1 is absent for mono
    };

    /** Takes the parameters as they are now without ramping or redesign delays
        (the first chunk after prepare). Allocation-free. */
    void snapTo (const ParameterSnapshot& params, const TuningSnapshot& tuning) noexcept;

    /** Once per chunk while processing is active. */
    DetectorSignal condition (const float* const* input, int numChannels, int numSamples,
                              const ParameterSnapshot& params, const TuningSnapshot& tuning) noexcept;

    const ModeEqualiser& getEqualiser() const noexcept { return equaliser; }
    float getTiltCoefficient() const noexcept { return tiltCoefficient; }

    /** How much the mode equaliser and the tilt, as they stand, lift a frequency. */
    double liftAt (double frequency) const noexcept;
    /** The most they lift any frequency of the audible range. Measured again only after
        a redesign or a move of the tilt, so it costs nothing per chunk otherwise. */
    double largestLift() noexcept;
    float getAppliedHighPassHz() const noexcept { return lastHighPassHz; }
    float getAppliedLowPassHz() const noexcept { return lastLowPassHz; }
    /** How often the sidechain filter coefficients were recomputed since prepare. */
    int getCutoffUpdateCount() const noexcept { return cutoffUpdates; }

    /** Tilt gain for a "ScTransientDesigner" amount: -12 dB at 0, 0 dB at 50, +12 dB at 100. */
    static float tiltGainFor (float amount) noexcept { return std::pow (10.0f, (amount - 50.0f) * 0.012f); }

private:
    void setSidechainCutoffs (float highPassHz, float lowPassHz) noexcept;
    void tiltAndFilter (int numChannels, int numSamples) noexcept;

    double sampleRate = 48000.0;
    ModeEqualiser equaliser;
    juce::AudioBuffer<float> scratch;

    float tiltCoefficient = 0.0f;
    std::array<float, 2> tiltLow {};

    std::array<StateVariableFilter, 2> highPass, lowPass;
    float lastHighPassHz = -1.0f, lastLowPassHz = -1.0f;
    int cutoffUpdates = 0;

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    Smoother highPassHz, lowPassHz, tiltAmount;

    double measuredLargestLift = 1.0;
    float liftMeasuredAtTilt = -1.0f; // -1: measure again

};
} // namespace zolv::dsp

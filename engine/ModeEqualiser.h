#pragma once

#include "Biquad.h"
#include "EqualiserRecord.h"

#include <array>

namespace zolv::dsp
{
/** Eight biquad stages that shape the detector's copy of the input for the mode:
    two high-pass stages, four peaking bands, two low-pass stages. The second
    high-pass and low-pass stages only run in MIXING (24 dB per octave there,
    12 dB per octave in LIVE). Coefficients live in fixed storage, so a redesign
    on the audio thread allocates nothing. */
class ModeEqualiser
{
public:
    enum Stage { highPassA, highPassB, band1, band2, band3, band4, lowPassA, lowPassB, numStages };

    void prepare (double sampleRate, const EqualiserRecord& record, GateMode mode, bool mixing) noexcept;
    void reset() noexcept;

    /** Redesigns only when the mode or Mixing changed, or a frequency or gain moved by
        more than 0.01. Returns whether it redesigned. */
    bool update (const EqualiserRecord& record, GateMode mode, bool mixing) noexcept;

    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    const BiquadCoefficients& coefficients (Stage stage) const noexcept { return stages[(size_t) stage]; }
    bool isBypassed (Stage stage) const noexcept { return bypassed[(size_t) stage]; }

    /** The combined magnitude of the stages that run, for checking a design. */
    double magnitudeAt (double frequency) const noexcept;

private:
    void design (const EqualiserRecord& record, GateMode mode, bool mixing) noexcept;
    bool differsFromCache (const EqualiserRecord& record, GateMode mode, bool mixing) const noexcept;

    double sampleRate = 48000.0;
    std::array<BiquadCoefficients, numStages> stages {};
    std::array<bool, numStages> bypassed {};
    std::array<std::array<BiquadState, numStages>, 2> state {};

    // What the current coefficients were designed from (the Qs never change per band).
    bool designed = false;
    GateMode cachedMode = GateMode::basic;
    bool cachedMixing = false;
    std::array<float, 10> cachedValues {};
};
} // namespace zolv::dsp

#pragma once

#include "Biquad.h"

#include <array>

namespace zolv::dsp
{
/** Eight octave-wide bands of the input from 40 Hz to 10 kHz, each a fourth-order
    Butterworth band-pass (two biquads), for judging an onset by where its energy lies. */
class OnsetBands
{
public:
    static constexpr size_t count = 8;
    using Levels = std::array<float, count>;

    /** Designs the filters for the sample rate (band edges above 0.45 of it are pulled down). */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** A run of input samples: each sample's band outputs into levels. Four bands share
        the lanes of one register, each lane with its own coefficients. */
    void processRun (const float* x, int numSamples, Levels* levels) noexcept;

    static constexpr std::array<double, count + 1> edgesHz { 40.0, 80.0, 150.0, 300.0, 600.0, 1200.0, 2500.0, 5000.0, 10000.0 };

    /** One of the two sections of a band, for checking the design. */
    BiquadCoefficients section (size_t band, size_t which) const noexcept;

private:
    using Lanes = float __attribute__ ((vector_size (16)));
    // Per group of four bands and per section: the coefficients lane by lane, and the states.
    struct Stage
    {
        Lanes b0, b1, b2, a1, a2, s1, s2;
    };

    std::array<Stage, 4> stages {}; // group 0 first and second section, then group 1's
};
} // namespace zolv::dsp

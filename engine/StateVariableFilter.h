#pragma once

#include <cmath>

namespace zolv::dsp
{
/** One channel of a topology-preserving state-variable filter, kept inline so the
    per-sample loops hold it in registers. The arithmetic (and so every output bit)
    is that of juce::dsp::StateVariableTPTFilter<float>: the coefficient g comes
    from a double-precision tan, h mixes float products into a double sum. */
class StateVariableFilter
{
public:
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        update();
    }

    void setCutoffFrequency (float hz) noexcept
    {
        cutoff = hz;
        update();
    }

    float getCutoffFrequency() const noexcept { return cutoff; }

    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    float processHighPass (float x) noexcept { return step (x).highPass; }
    float processLowPass (float x) noexcept { return step (x).lowPass; }

private:
    friend class StateVariablePair;

    struct Outputs
    {
        float lowPass, highPass;
    };

    Outputs step (float x) noexcept
    {
        const auto yHP = h * (x - s1 * (g + R2) - s2);
        const auto yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const auto yLP = yBP * g + s2;
        s2 = yBP * g + yLP;
        return { yLP, yHP };
    }

    void update() noexcept
    {
        g = (float) std::tan (3.141592653589793 * (double) cutoff / sampleRate);
        R2 = (float) (1.0 / (double) resonance);
        h = (float) (1.0 / (1.0 + R2 * g + g * g));
    }

    double sampleRate = 44100.0;
    float cutoff = 1000.0f, resonance = 0.70710678f;
    float g = 0.0f, R2 = 0.0f, h = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
/** Two filters side by side in the lanes of one SIMD register (the two channels of a
    stereo signal), each lane with exactly the arithmetic of StateVariableFilter: the
    pair holds the filters' state while it lives and hands it back when it goes. For a
    mono signal both lanes may be the same filter, given the same input. */
class StateVariablePair
{
public:
    using Lanes = float __attribute__ ((vector_size (16)));

    StateVariablePair (StateVariableFilter& first, StateVariableFilter& second) noexcept
        : a (first), b (second)
    {
        reloadCoefficients();
        s1 = Lanes { a.s1, b.s1, 0.0f, 0.0f };
        s2 = Lanes { a.s2, b.s2, 0.0f, 0.0f };
    }

    ~StateVariablePair()
    {
        a.s1 = s1[0];
        a.s2 = s2[0];
        b.s1 = s1[1];
        b.s2 = s2[1];
    }

    StateVariablePair (const StateVariablePair&) = delete;
    StateVariablePair& operator= (const StateVariablePair&) = delete;

    /** After either filter's cutoff or resonance changed. */
    void reloadCoefficients() noexcept
    {
        g = Lanes { a.g, b.g, a.g, a.g };
        gPlusR2 = Lanes { a.g + a.R2, b.g + b.R2, a.g + a.R2, a.g + a.R2 };
        h = Lanes { a.h, b.h, a.h, a.h };
    }

    inline __attribute__ ((always_inline)) Lanes processHighPass (Lanes x) noexcept { return step (x, true); }
    inline __attribute__ ((always_inline)) Lanes processLowPass (Lanes x) noexcept { return step (x, false); }

private:
    inline __attribute__ ((always_inline)) Lanes step (Lanes x, bool highPass) noexcept
    {
        const auto yHP = h * (x - s1 * gPlusR2 - s2);
        const auto yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const auto yLP = yBP * g + s2;
        s2 = yBP * g + yLP;
        return highPass ? yHP : yLP;
    }

    StateVariableFilter& a;
    StateVariableFilter& b;
    Lanes g, gPlusR2, h, s1, s2;
};
} // namespace zolv::dsp

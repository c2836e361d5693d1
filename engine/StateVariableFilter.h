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
} // namespace zolv::dsp

#pragma once

#include <cmath>
#include <complex>

namespace zolv::dsp
{
/** Second-order section coefficients, normalised so that a0 = 1. */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    /** |H| at a frequency, for checking a design. */
    double magnitudeAt (double frequency, double sampleRate) const noexcept
    {
        const auto w = 2.0 * M_PI * frequency / sampleRate;
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        const auto numerator = (double) b0 + (double) b1 * z1 + (double) b2 * z2;
        const auto denominator = 1.0 + (double) a1 * z1 + (double) a2 * z2;
        return std::abs (numerator / denominator);
    }

    bool operator== (const BiquadCoefficients& other) const noexcept
    {
        return b0 == other.b0 && b1 == other.b1 && b2 == other.b2 && a1 == other.a1 && a2 == other.a2;
    }
};

/** One channel's state of a biquad in transposed direct form II. */
struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;

    float process (float x, const BiquadCoefficients& c) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }
};

/** One biquad run on two channels side by side in the lanes of one SIMD register, each
    lane with exactly the arithmetic of BiquadState::process: the pair holds the states
    while it lives and hands them back when it goes. For a mono signal both may be the
    same state, given the same input. */
class BiquadPair
{
public:
    using Lanes = float __attribute__ ((vector_size (16)));

    BiquadPair (const BiquadCoefficients& c, BiquadState& first, BiquadState& second) noexcept
        : a (first), b (second),
          b0 { c.b0, c.b0, c.b0, c.b0 }, b1 { c.b1, c.b1, c.b1, c.b1 }, b2 { c.b2, c.b2, c.b2, c.b2 },
          a1 { c.a1, c.a1, c.a1, c.a1 }, a2 { c.a2, c.a2, c.a2, c.a2 },
          s1 { first.s1, second.s1, 0.0f, 0.0f }, s2 { first.s2, second.s2, 0.0f, 0.0f }
    {
    }

    ~BiquadPair()
    {
        a.s1 = s1[0];
        a.s2 = s2[0];
        b.s1 = s1[1];
        b.s2 = s2[1];
    }

    BiquadPair (const BiquadPair&) = delete;
    BiquadPair& operator= (const BiquadPair&) = delete;

    inline __attribute__ ((always_inline)) Lanes process (Lanes x) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

private:
    BiquadState& a;
    BiquadState& b;
    Lanes b0, b1, b2, a1, a2, s1, s2;
};

/** Butterworth-style designs by the bilinear transform with prewarping. */
namespace biquad
{
    inline constexpr double butterworthInverseQ = 1.4144272;

    inline BiquadCoefficients highPass (double frequency, double sampleRate) noexcept
    {
        const auto k = std::tan (M_PI * frequency / sampleRate);
        const auto norm = 1.0 / (1.0 + k * butterworthInverseQ + k * k);
        return { (float) norm, (float) (-2.0 * norm), (float) norm,
                 (float) (2.0 * (k * k - 1.0) * norm), (float) ((1.0 - k * butterworthInverseQ + k * k) * norm) };
    }

    inline BiquadCoefficients lowPass (double frequency, double sampleRate) noexcept
    {
        const auto k = 1.0 / std::tan (M_PI * frequency / sampleRate);
        const auto norm = 1.0 / (1.0 + k * butterworthInverseQ + k * k);
        return { (float) norm, (float) (2.0 * norm), (float) norm,
                 (float) (2.0 * (1.0 - k * k) * norm), (float) ((1.0 - k * butterworthInverseQ + k * k) * norm) };
    }

    /** The cookbook peaking equaliser. A gain of -100 dB or less is silence at the
        centre; the gain factor is floored before its square root so it never divides by 0. */
    inline BiquadCoefficients peak (double frequency, double q, double gainDecibels, double sampleRate) noexcept
    {
        const auto gainFactor = gainDecibels > -100.0 ? std::pow (10.0, gainDecibels / 20.0) : 0.0;
        const auto a = std::sqrt (std::max (gainFactor, 1.0e-15));
        const auto omega = 2.0 * M_PI * std::max (frequency, 2.0) / sampleRate;
        const auto alpha = std::sin (omega) / (q * 2.0);
        const auto c2 = -2.0 * std::cos (omega);
        const auto a0 = 1.0 + alpha / a;
        return { (float) ((1.0 + alpha * a) / a0), (float) (c2 / a0), (float) ((1.0 - alpha * a) / a0),
                 (float) (c2 / a0), (float) ((1.0 - alpha / a) / a0) };
    }
} // namespace biquad
} // namespace zolv::dsp

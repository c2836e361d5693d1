#include "OnsetBands.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zolv::dsp
{
namespace
{
    using Complex = std::complex<double>;

    // A second-order Butterworth low-pass prototype moved to the band (each of its
    // poles gives two), then through the bilinear transform with both edges prewarped.
    // The band's zeros, two at Nyquist and two at DC, are (1 + z^-1)^2 in the first
    // section and (1 - z^-1)^2 in the second; the gain is 1 at the centre.
    std::array<BiquadCoefficients, 2> bandPass (double lowHz, double highHz, double sampleRate) noexcept
    {
        const auto fs2 = 2.0 * sampleRate;
        const auto low = fs2 * std::tan (M_PI * lowHz / sampleRate);
        const auto high = fs2 * std::tan (M_PI * highHz / sampleRate);
        const auto width = high - low;
        const auto centre = std::sqrt (low * high);

        const auto prototypePole = std::polar (1.0, 0.75 * M_PI);
        const auto half = prototypePole * width * 0.5;
        const auto root = std::sqrt (half * half - centre * centre);
        const Complex analog[2] = { half - root, half + root };

        std::array<BiquadCoefficients, 2> sections;
        const double numerators[2][3] = { { 1.0, 2.0, 1.0 }, { 1.0, -2.0, 1.0 } };
        for (size_t k = 0; k < 2; ++k)
        {
            const auto z = (fs2 + analog[k]) / (fs2 - analog[k]);
            sections[k] = { (float) numerators[k][0], (float) numerators[k][1], (float) numerators[k][2],
                            (float) (-2.0 * z.real()), (float) std::norm (z) };
        }

        // Unity gain where the centre lands after the transform.
        const auto omega = 2.0 * std::atan (centre / fs2);
        const auto e1 = std::polar (1.0, -omega), e2 = e1 * e1;
        auto response = Complex (1.0);
        for (size_t k = 0; k < 2; ++k)
            response *= (numerators[k][0] + numerators[k][1] * e1 + numerators[k][2] * e2)
                      / (1.0 + (double) sections[k].a1 * e1 + (double) sections[k].a2 * e2);
        const auto gain = 1.0 / std::abs (response);
        sections[0].b0 = (float) gain;
        sections[0].b1 = (float) (2.0 * gain);
        sections[0].b2 = (float) gain;
        return sections;
    }
} // namespace

void OnsetBands::prepare (double sampleRate) noexcept
{
    const auto top = 0.45 * sampleRate;
    for (size_t band = 0; band < count; ++band)
    {
        // At low rates the top band's upper edge comes down and its lower edge with it.
        const auto high = std::min (edgesHz[band + 1], top);
        const auto low = high < edgesHz[band + 1] ? std::min (edgesHz[band], 0.5 * high) : edgesHz[band];
        const auto pair = bandPass (low, high, sampleRate);
        const auto lane = (int) (band % 4);
        for (size_t which = 0; which < 2; ++which)
        {
            auto& stage = stages[2 * (band / 4) + which];
            stage.b0[lane] = pair[which].b0;
            stage.b1[lane] = pair[which].b1;
            stage.b2[lane] = pair[which].b2;
            stage.a1[lane] = pair[which].a1;
            stage.a2[lane] = pair[which].a2;
        }
    }
    reset();
}

BiquadCoefficients OnsetBands::section (size_t band, size_t which) const noexcept
{
    const auto& stage = stages[2 * (band / 4) + which];
    const auto lane = (int) (band % 4);
    return { stage.b0[lane], stage.b1[lane], stage.b2[lane], stage.a1[lane], stage.a2[lane] };
}

void OnsetBands::reset() noexcept
{
    for (auto& stage : stages)
        stage.s1 = stage.s2 = Lanes {};
}

void OnsetBands::processRun (const float* x, int numSamples, Levels* levels) noexcept
{
    auto s = stages;
    const auto step = [] (Stage& t, Lanes in)
    {
        const auto y = t.b0 * in + t.s1;
        t.s1 = t.b1 * in - t.a1 * y + t.s2;
        t.s2 = t.b2 * in - t.a2 * y;
        return y;
    };
    for (int i = 0; i < numSamples; ++i)
    {
        const Lanes in { x[i], x[i], x[i], x[i] };
        const auto lower = step (s[1], step (s[0], in));
        const auto upper = step (s[3], step (s[2], in));
        auto& out = levels[i];
        for (int lane = 0; lane < 4; ++lane)
        {
            out[(size_t) lane] = lower[lane];
            out[(size_t) lane + 4] = upper[lane];
        }
    }
    stages = s;
}
} // namespace zolv::dsp

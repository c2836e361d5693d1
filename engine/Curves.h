#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace zolv::dsp
{
/** A 512-entry table of a curve on 0..1 read with linear interpolation; the
    envelopes use it per sample where a cos() would cost too much. */
class CurveTable
{
public:
    template <typename Curve>
    explicit CurveTable (Curve curve) noexcept
    {
        for (size_t k = 0; k < size; ++k)
            table[k] = (float) curve ((double) k / (double) (size - 1));
    }

    float operator() (float p) const noexcept
    {
        const auto position = std::clamp (p, 0.0f, 1.0f) * (float) (size - 1);
        const auto index = std::clamp ((int) position, 0, (int) size - 2);
        const auto fraction = position - (float) index;
        return table[(size_t) index] + (table[(size_t) index + 1] - table[(size_t) index]) * fraction;
    }

    static constexpr size_t size = 512;

private:
    std::array<float, size> table {};
};

/** (1 - cos(pi p)) / 2: the attack and release-blend shape, with no corner at either end. */
inline float raisedCosine (float p) noexcept
{
    static const CurveTable table ([] (double x) { return (1.0 - std::cos (M_PI * x)) / 2.0; });
    return table (p);
}

/** 6p^5 - 15p^4 + 10p^3: smoother still, flat in slope and curvature at both ends. */
inline float smootherstep (float p) noexcept
{
    static const CurveTable table ([] (double x) { return x * x * x * (x * (x * 6.0 - 15.0) + 10.0); });
    return table (p);
}
} // namespace zolv::dsp

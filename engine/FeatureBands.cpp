/*
 * Designs the three band filters in double precision, spreads their coefficients over the SIMD
 * lanes that the input's and the detector's filters share, and turns three band levels into a
 * feature frame.
 */
#include "FeatureBands.h"

#include <cmath>

namespace zolv::dsp
{
namespace featureBandDesign
{
    BiquadCoefficients bandPass (double frequency, double q, double sampleRate) noexcept
    {
        const auto n = 1.0 / std::tan (M_PI * frequency / sampleRate);
        const auto c = 1.0 / (1.0 + n / q + n * n);
        // The zero middle term puts the zeros at 0 Hz and Nyquist; a1 and a2 keep their
        // denominator signs because the filter step subtracts them.
        return { (float) (c * n / q), 0.0f, (float) (-c * n / q),
                 (float) (2.0 * c * (1.0 - n * n)), (float) (c * (1.0 - n / q + n * n)) };
    }

    BiquadCoefficients highPass (double frequency, double q, double sampleRate) noexcept
    {
        // Here n is the tangent, not its reciprocal as in bandPass, so the n * n - 1 term of a1
        // swaps sign.
        const auto n = std::tan (M_PI * frequency / sampleRate);
        const auto c = 1.0 / (1.0 + n / q + n * n);
        return { (float) c, (float) (-2.0 * c), (float) c,
                 (float) (2.0 * c * (n * n - 1.0)), (float) (c * (1.0 - n / q + n * n)) };
    }
} // namespace featureBandDesign

FeatureBandCoefficients FeatureBandCoefficients::design (double sampleRate) noexcept
{
    return { featureBandDesign::bandPass (72.0, 0.55, sampleRate),
             featureBandDesign::bandPass (220.0, 0.6, sampleRate),
             featureBandDesign::highPass (1400.0, 0.7, sampleRate) };
}

// Leaves the filter memories as they are; only reset clears them.
void FeatureBandBank::setCoefficients (const FeatureBandCoefficients& c) noexcept
{
    // Lanes 0..2 the low, mid and high band; lane 3 idles.
    const BiquadCoefficients* lanes[4] = { &c.low, &c.mid, &c.high, &c.low };
    for (int k = 0; k < 4; ++k)
    {
        coefficients.b0[k] = lanes[k]->b0;
        coefficients.b1[k] = lanes[k]->b1;
        coefficients.b2[k] = lanes[k]->b2;
        coefficients.a1[k] = lanes[k]->a1;
        coefficients.a2[k] = lanes[k]->a2;
    }
}

FeatureFrame describeBands (float low, float mid, float high) noexcept
{
    FeatureFrame frame;
    frame.low = low;
    frame.mid = mid;
    frame.high = high;
    // Levels 0.3, 0.1 and 0.1 give shares 0.6 and 0.2, centroid about 727 Hz and ratio 1; silence
    // gives zeros.
    const auto shape = shapeOfBands (low, mid, high);
    frame.lowShare = shape.lowShare;
    frame.midShare = shape.midShare;
    frame.centroid = shape.centroid;
    frame.highToMid = shape.highToMid;
    return frame;
}
} // namespace zolv::dsp

#pragma once

#include "Biquad.h"
#include "FeatureFrame.h"

namespace zolv::dsp
{
/** Designs of the classifier's band filters, by the bilinear transform prewarped
    at the centre or corner frequency. */
namespace featureBandDesign
{
    /** Band-pass with unity gain at its centre. */
    BiquadCoefficients bandPass (double frequency, double q, double sampleRate) noexcept;
    /** Second-order high-pass; |H| at the corner equals q. */
    BiquadCoefficients highPass (double frequency, double q, double sampleRate) noexcept;
} // namespace featureBandDesign

/** The three bands the drum features are measured in: the kick's body around 72 Hz,
    the snare's and toms' body around 220 Hz, and everything bright above 1400 Hz. */
struct FeatureBandCoefficients
{
    BiquadCoefficients low, mid, high;

    static FeatureBandCoefficients design (double sampleRate) noexcept;
};

/** One signed sample of each band. */
struct BandSample
{
    float low = 0.0f, mid = 0.0f, high = 0.0f;
};

/** Both sets of bands, the undelayed input's and the detector's: each set's three
    filters side by side in the lanes of one SIMD register, so one step filters all
    three, each lane with exactly the arithmetic of BiquadState::process. */
class FeatureBandBank
{
public:
    void setCoefficients (const FeatureBandCoefficients& c) noexcept;
    void reset() noexcept
    {
        for (auto& set : sets)
            set.s1 = set.s2 = Lanes {};
    }

    /** The bands of one input sample and one detector sample. */
    void process (float input, float detector, BandSample& inputBands, BandSample& detectorBands) noexcept
    {
        const auto a = sets[0].step (Lanes { input, input, input, 0.0f }, coefficients);
        const auto b = sets[1].step (Lanes { detector, detector, detector, 0.0f }, coefficients);
        inputBands = { a[0], a[1], a[2] };
        detectorBands = { b[0], b[1], b[2] };
    }

private:
    using Lanes = float __attribute__ ((vector_size (16)));

    struct Coefficients
    {
        Lanes b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    };

    struct State
    {
        Lanes s1 {}, s2 {};

        inline __attribute__ ((always_inline)) Lanes step (Lanes x, const Coefficients& c) noexcept
        {
            const auto y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };

    Coefficients coefficients;
    State sets[2];
};

/** The shape of three band levels alone, for one sample or four side by side: shares,
    centroid and the high-to-mid ratio. The band centres stand in for the spectrum; the
    high band's 3200 Hz sits well inside it, so a bright sound pulls the centroid up hard. */
template <typename T>
struct BandShape
{
    T lowShare, midShare, centroid, highToMid;
};

template <typename T>
BandShape<T> shapeOfBands (T low, T mid, T high) noexcept
{
    const auto total = low + mid + high + 1.0e-9f;
    return { low / total, mid / total, (72.0f * low + 220.0f * mid + 3200.0f * high) / total, high / (mid + 1.0e-9f) };
}

/** The band magnitudes and the shape derived from them alone: shares, centroid and
    the high-to-mid ratio. The slower fields (smoothed ratio, sub-decay, cymbal
    likelihood, transientness) are left at 0 for the classifier to fill in. */
FeatureFrame describeBands (float low, float mid, float high) noexcept;
} // namespace zolv::dsp

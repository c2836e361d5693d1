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

/** The filter state of one set of bands; both sets share one FeatureBandCoefficients. */
struct FeatureBandSet
{
    BiquadState low, mid, high;

    BandSample process (float x, const FeatureBandCoefficients& c) noexcept
    {
        return { low.process (x, c.low), mid.process (x, c.mid), high.process (x, c.high) };
    }

    void reset() noexcept
    {
        low.reset();
        mid.reset();
        high.reset();
    }
};

/** The band magnitudes and the shape derived from them alone: shares, centroid and
    the high-to-mid ratio. The slower fields (smoothed ratio, sub-decay, cymbal
    likelihood, transientness) are left at 0 for the classifier to fill in. */
FeatureFrame describeBands (float low, float mid, float high) noexcept;
} // namespace zolv::dsp

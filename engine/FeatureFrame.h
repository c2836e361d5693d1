#pragma once

namespace zolv::dsp
{
/** What the instrument classifier measures on one sample in the drum modes: the
    three feature bands (blended between the input and the detector signal), the
    shapes derived from them, and the slower descriptors. The learn capture and the
    learn profile's feature match read it too. */
struct FeatureFrame
{
    float low = 0.0f;               // level of the 72 Hz band (root mean square over about 2 ms)
    float mid = 0.0f;               // level of the 220 Hz band
    float high = 0.0f;              // level of the 1400 Hz high-pass
    float lowShare = 0.0f;          // low / total
    float midShare = 0.0f;          // mid / total
    float centroid = 0.0f;          // Hz, from the three band centres
    float highToMid = 0.0f;         // HM = high / mid
    float smoothedHighToMid = 0.0f;
    float subDecay = 0.0f;          // smoothed sub-decay S: how far the low band fell from its peak
    float cymbalLikelihood = 0.0f;  // smoothed, 0..1
    float transientness = 0.0f;     // T, from the detector followers
};

/** The instrument score's verdict on one sample. */
struct ScoreVerdict
{
    float judgedScore = 0.0f;  // unsmoothed in LIVE, smoothed in MIXING, after the learn scaling
    float strongLevel = 1.0f;
    float weakLevel = 1.0f;
    bool weak = false;         // judged >= weak level
    bool strong = false;       // judged >= weak level and >= strong level
    bool veto = false;         // the learned profile rejects this sound
};
} // namespace zolv::dsp

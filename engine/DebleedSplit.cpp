#include "DebleedSplit.h"

#include <algorithm>
#include <cmath>

// The loader picks a clone before ThreadSanitizer's runtime is up, and the sanitizer's
// calls in the picker crash the program before main: that build has the plain one only.
#if defined(__SANITIZE_THREAD__)
 #define ZOLV_WITH_AVX2_CLONE
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define ZOLV_WITH_AVX2_CLONE
 #endif
#endif
#ifndef ZOLV_WITH_AVX2_CLONE
 #define ZOLV_WITH_AVX2_CLONE __attribute__ ((target_clones ("avx2", "default")))
#endif

namespace zolv::dsp
{
namespace
{
    using Lanes = float __attribute__ ((vector_size (32)));

    // Filled through a reference: a 32-byte vector may not be returned where AVX is off.
    inline __attribute__ ((always_inline)) void loadLanes (Lanes& lanes, const float* source) noexcept
    {
        __builtin_memcpy (&lanes, source, sizeof lanes);
    }

    // Eight outputs at once, one per SIMD lane, each computed exactly as the scalar
    // version below: the taps are symmetric about the centre, so each pair of samples
    // equally far from it is added first and multiplied once; eight running sums (by
    // tap index modulo 8) are added in a fixed tree, then the centre tap. Built for
    // AVX2 as well, picked at load time where the processor has it.
    ZOLV_WITH_AVX2_CLONE
    void lowPassRun (const float* taps, const float* newest, float* low, int numOutputs) noexcept
    {
        constexpr int centre = DebleedFirTable::centreTap;
        constexpr int last = DebleedFirTable::numTaps - 1;
        static_assert (last == 2 * centre && centre % 8 == 0);

        int n = 0;
        for (; n + 8 <= numOutputs; n += 8)
        {
            // newest[n + w - t] is output n + w's input t samples back.
            const auto* p = newest + n;
            Lanes sums[8] = {};
            for (int i = 0; i < centre; i += 8)
                for (int k = 0; k < 8; ++k)
                {
                    const auto t = i + k;
                    Lanes newer, older;
                    loadLanes (newer, p - t);
                    loadLanes (older, p - last + t);
                    sums[k] += taps[t] * (newer + older);
                }
            const auto sum = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
            Lanes middle;
            loadLanes (middle, p - centre);
            const auto result = sum + taps[centre] * middle;
            __builtin_memcpy (low + n, &result, sizeof result);
        }

        for (; n < numOutputs; ++n)
        {
            const auto* p = newest + n;
            float sums[8] = {};
            for (int i = 0; i < centre; i += 8)
                for (int k = 0; k < 8; ++k)
                {
                    const auto t = i + k;
                    sums[k] += taps[t] * (p[-t] + p[-last + t]);
                }
            const auto sum = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
            low[n] = sum + taps[centre] * p[-centre];
        }
    }
} // namespace

void DebleedFirTable::build (double sampleRate)
{
    maximumCut = (float) std::min (0.45 * sampleRate, 20000.0);
    const auto span = std::log (std::max (maximumCut / 20.0, 1.0001));

    for (int k = 0; k < numEntries; ++k)
    {
        const auto cut = 20.0 * std::exp ((double) k / (numEntries - 1) * span);
        const auto fc = std::clamp (std::clamp (cut, 20.0, 0.45 * sampleRate) / sampleRate, 1.0e-5, 0.49999);

        auto coefficients = new Coefficients ((size_t) numTaps);
        auto* taps = coefficients->getRawCoefficients();
        double sum = 0.0;
        for (int n = 0; n < numTaps; ++n)
        {
            const auto offset = n - centreTap;
            const auto ideal = offset == 0 ? 2.0 * fc
                                           : std::sin (2.0 * M_PI * fc * offset) / (M_PI * offset);
            const auto window = 0.54 - 0.46 * std::cos (2.0 * M_PI * n / (numTaps - 1));
            taps[n] = (float) (ideal * window);
            sum += taps[n];
        }

        // Unity gain at DC, so the low band of a steady signal is the signal.
        if (sum > 1.0e-12)
            for (int n = 0; n < numTaps; ++n)
                taps[n] = (float) (taps[n] / sum);

        entries[(size_t) k] = coefficients;
    }
}

int DebleedFirTable::indexFor (float cutHz) const noexcept
{
    const auto clamped = std::clamp (cutHz, lowestCut(), highestCut());
    const auto span = std::max (std::log (highestCut() / 20.0f), 1.0e-6f);
    return std::clamp ((int) std::lround (255.0f * std::log (clamped / 20.0f) / span), 0, numEntries - 1);
}

void DebleedSplit::prepare (double sampleRate)
{
    liveHighPass.prepare (sampleRate);
    liveHighPass.setResonance (1.0f / std::sqrt (2.0f));
    reset();
}

void DebleedSplit::reset() noexcept
{
    liveHighPass.reset();
    line.fill (0.0f);
}

void DebleedSplit::setCutoff (float cutHz) noexcept
{
    if (liveHighPass.getCutoffFrequency() != cutHz)
        liveHighPass.setCutoffFrequency (cutHz);
}

void DebleedSplit::setFirCoefficients (DebleedFirTable::Coefficients::Ptr coefficients) noexcept
{
    fir = std::move (coefficients);
}

void DebleedSplit::pushLinearPhase (const float* x, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += maxBlock)
    {
        const auto n = std::min (maxBlock, numSamples - start);
        std::copy (x + start, x + start + n, line.begin() + memory);
        std::copy (line.begin() + n, line.begin() + n + memory, line.begin());
    }
}

void DebleedSplit::splitLinearPhase (const float* x, float* low, float* aligned, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += maxBlock)
    {
        const auto n = std::min (maxBlock, numSamples - start);
        std::copy (x + start, x + start + n, line.begin() + memory);

        if (low != nullptr && fir != nullptr)
            lowPassRun (fir->getRawCoefficients(), line.data() + memory, low + start, n);
        else if (low != nullptr)
            std::fill (low + start, low + start + n, 0.0f);

        // The FIR's group delay: the input 64 samples back lines up with its low band.
        std::copy (line.begin() + memory - DebleedFirTable::centreTap,
                   line.begin() + memory - DebleedFirTable::centreTap + n, aligned + start);
        std::copy (line.begin() + n, line.begin() + n + memory, line.begin());
    }
}
} // namespace zolv::dsp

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
    // The taps are symmetric about the centre, so each pair of samples equally far
    // from it is added first and multiplied once: half the multiplies. Eight running
    // sums side by side let the compiler keep them in SIMD registers, where a single
    // sum would chain every multiply-add to the one before. Built for AVX2 as well,
    // picked at load time where the processor has it.
    ZOLV_WITH_AVX2_CLONE
    float symmetricDotProduct (const float* taps, const float* newestFirst) noexcept
    {
        constexpr int centre = DebleedFirTable::centreTap;
        constexpr int last = DebleedFirTable::numTaps - 1;
        static_assert (last == 2 * centre && centre % 8 == 0);

        float reversed[centre];
        for (int i = 0; i < centre; ++i)
            reversed[i] = newestFirst[last - i];

        float lanes[8] = {};
        for (int i = 0; i < centre; i += 8)
            for (int k = 0; k < 8; ++k)
                lanes[k] += taps[i + k] * (newestFirst[i + k] + reversed[i + k]);

        const auto sum = ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
        return sum + taps[centre] * newestFirst[centre];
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
    history.fill (0.0f);
    historyIndex = 0;
    ring.fill (0.0f);
    ringIndex = 0;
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

DebleedSplit::Bands DebleedSplit::splitLinearPhase (float x) noexcept
{
    constexpr int taps = DebleedFirTable::numTaps;

    // Newest sample first in a contiguous run of 129.
    historyIndex = historyIndex == 0 ? taps - 1 : historyIndex - 1;
    history[(size_t) historyIndex] = history[(size_t) (historyIndex + taps)] = x;

    float low = 0.0f;
    if (fir != nullptr)
    {
        low = symmetricDotProduct (fir->getRawCoefficients(), history.data() + historyIndex);
    }

    ring[(size_t) ringIndex] = x;
    const auto aligned = ring[(size_t) ((ringIndex - DebleedFirTable::centreTap) & 511)];
    ringIndex = (ringIndex + 1) & 511;

    return { low, aligned - low, aligned };
}
} // namespace zolv::dsp

#pragma once

#include "StateVariableFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace zolv::dsp
{
/** Linear-phase low-passes for 256 cut frequencies spaced logarithmically from
    20 Hz to min(0.45 x sample rate, 20 kHz), 129 taps each. Built on the message
    thread; the audio thread only swaps which shared set it points at. */
class DebleedFirTable
{
public:
    static constexpr int numEntries = 256;
    static constexpr int numTaps = 129;
    static constexpr int centreTap = 64; // the group delay of every entry

    using Coefficients = juce::dsp::FIR::Coefficients<float>;

    void build (double sampleRate);

    float lowestCut() const noexcept { return 20.0f; }
    float highestCut() const noexcept { return maximumCut; }
    /** The entry whose cut is nearest (logarithmically) to the frequency, 0..255. */
    int indexFor (float cutHz) const noexcept;
    Coefficients* entry (int index) const noexcept { return entries[(size_t) index].get(); }
    Coefficients::Ptr sharedEntry (int index) const noexcept { return entries[(size_t) index]; }

private:
    float maximumCut = 20000.0f;
    std::array<Coefficients::Ptr, numEntries> entries;
};

/** Splits one channel of the gated signal at the cut into a low band that rings on
    and a high band that the de-bleed gain lowers. LIVE: a state-variable high-pass,
    with low = x - high, so the bands sum back to the input. MIXING: a linear-phase
    FIR low-pass whose 64-sample delay is part of the look-ahead, and the high band
    as the input 64 samples back minus that low band. */
class DebleedSplit
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    void setCutoff (float cutHz) noexcept;
    /** The shared FIR set in use; swapping it is a reference-count change only. */
    void setFirCoefficients (DebleedFirTable::Coefficients::Ptr coefficients) noexcept;

    /** The two bands and the signal they add up to (on the linear-phase path, the
        input 64 samples back). */
    struct Bands
    {
        float low, high, whole;
    };

    Bands splitLive (float x) noexcept
    {
        const auto high = liveHighPass.processHighPass (x);
        return { x - high, high, x };
    }

    /** The linear-phase split of a run of samples: the low band of each (unless low is
        null: then only the input goes into the FIR's memory), and the input 64 samples
        back that the high band is taken from (high = aligned - low). */
    void splitLinearPhase (const float* x, float* low, float* aligned, int numSamples) noexcept;
    Bands splitLinearPhase (float x) noexcept
    {
        float low, aligned;
        splitLinearPhase (&x, &low, &aligned, 1);
        return { low, aligned - low, aligned };
    }

    /** Takes a run of samples into the linear-phase path's memory without filtering them:
        while the plug-in is bypassed, so that the split resumes on the audio of the moment. */
    void pushLinearPhase (const float* x, int numSamples) noexcept;

    static constexpr int maxBlock = 256;

    /** The LIVE split's filter, for running both channels' side by side. */
    StateVariableFilter& getLiveHighPass() noexcept { return liveHighPass; }

    /** low + high x gain, formed so that a gain of 1 gives the signal back bit for bit. */
    static float recombine (Bands bands, float highGain) noexcept { return bands.whole + bands.high * (highGain - 1.0f); }

private:
    StateVariableFilter liveHighPass;
    DebleedFirTable::Coefficients::Ptr fir;

    // The FIR's input: the last 128 samples (oldest first), then the run being split.
    static constexpr int memory = DebleedFirTable::numTaps - 1;
    std::array<float, memory + maxBlock> line {};
};
} // namespace zolv::dsp

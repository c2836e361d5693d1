/*
 * Turns the input into the signal the detector listens to. In the drum modes condition copies a
 * chunk into scratch, runs the equaliser over it, then tilts and filters it in place; in basic
 * mode it hands the input back untouched. Smoothers and filter states carry over between chunks,
 * and prepare has to run first because it sets them up and sizes scratch. largestLift finds the
 * biggest gain of equaliser and tilt together and keeps it until either changes.
 */
#include "SidechainConditioner.h"

#include <complex>

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
namespace
{
    float clampedHighPass (const ParameterSnapshot& p) noexcept { return std::clamp (p.scHpfFreq, 10.0f, 2000.0f); }
    float clampedLowPass (const ParameterSnapshot& p) noexcept { return std::clamp (p.scLpfFreq, 20.0f, 20000.0f); }
    float clampedTilt (const ParameterSnapshot& p) noexcept { return std::clamp (p.scTransientDesigner, 0.0f, 100.0f); }

    constexpr int cutoffUpdateInterval = 8;
    constexpr double tiltCornerHz = 180.0;

    // The largest lift is looked for on a logarithmic grid this fine; the equaliser's
    // widest peaks span an octave, so a tenth of one misses a peak by a fraction of a dB.
    constexpr double liftSearchLowHz = 20.0, liftSearchHighHz = 16000.0;
    // 97 points make 96 steps: 20 Hz to 16 kHz is about 9.64 octaves, so each step is about 0.1
    // octave.
    constexpr int liftSearchPoints = 97;
} // namespace

void SidechainConditioner::prepare (double newSampleRate, int chunkCapacity, const ParameterSnapshot& params,
                                    const TuningSnapshot& tuning)
{
    sampleRate = newSampleRate;
    equaliser.prepare (sampleRate, designEqualiserRecord (params.mode, params.mixing, tuning), params.mode, params.mixing);
    // -1 lies outside the tilt's 0 to 100, so the next largestLift cannot match it and measures
    // again.
    liftMeasuredAtTilt = -1.0f;

    // Allocated here so that condition need not; its chunks may hold at most chunkCapacity samples
    // and two channels.
    scratch.setSize (2, chunkCapacity, false, true, false);
    scratch.clear();

    for (auto* filters : { &highPass, &lowPass })
        for (auto& filter : *filters)
        {
            filter.prepare (sampleRate);
            filter.setResonance (1.0f / std::sqrt (2.0f));
        }

    const auto rampSteps = (int) std::floor (0.03 * sampleRate);
    for (auto* smoother : { &highPassHz, &lowPassHz, &tiltAmount })
        smoother->reset (rampSteps);
    highPassHz.setCurrentAndTargetValue (clampedHighPass (params));
    lowPassHz.setCurrentAndTargetValue (clampedLowPass (params));
    tiltAmount.setCurrentAndTargetValue (clampedTilt (params));

    // No clamped cutoff is within 0.01 Hz of -1, so the call below cannot return early.
    lastHighPassHz = lastLowPassHz = -1.0f;
    setSidechainCutoffs (highPassHz.getCurrentValue(), lowPassHz.getCurrentValue());
    lastHighPassHz = lastLowPassHz = -1.0f; // the first chunk applies its cutoffs afresh
    cutoffUpdates = 0;

    tiltLow.fill (0.0f);
    // One-pole smoothing factor for the 180 Hz corner, about 0.977 at 48 kHz. It is kept below 1,
    // or the low part would stop taking in new input.
    tiltCoefficient = (float) std::clamp (std::exp (-2.0 * juce::MathConstants<double>::pi * tiltCornerHz / sampleRate), 0.0, 0.9999);
}

// Jumps to the settings without a ramp. The high-pass and low-pass take the new cutoffs on the
// next drum-mode chunk, and the tilt's running low part is left as it is.
void SidechainConditioner::snapTo (const ParameterSnapshot& params, const TuningSnapshot& tuning) noexcept
{
    highPassHz.setCurrentAndTargetValue (clampedHighPass (params));
    lowPassHz.setCurrentAndTargetValue (clampedLowPass (params));
    tiltAmount.setCurrentAndTargetValue (clampedTilt (params));
    equaliser.update (designEqualiserRecord (params.mode, params.mixing, tuning), params.mode, params.mixing);
    liftMeasuredAtTilt = -1.0f;
}

// The returned pointers own nothing: in basic mode they are the caller's input, otherwise scratch,
// which the next drum-mode call overwrites. The second is null for mono.
SidechainConditioner::DetectorSignal SidechainConditioner::condition (const float* const* input, int numChannels,
                                                                      int numSamples, const ParameterSnapshot& params,
                                                                      const TuningSnapshot& tuning) noexcept
{
    highPassHz.setTargetValue (clampedHighPass (params));
    lowPassHz.setTargetValue (clampedLowPass (params));
    tiltAmount.setTargetValue (clampedTilt (params));

    DetectorSignal signal;

    if (params.mode == GateMode::basic)
    {
        // The plain level gate hears the input; the smoothers still move on, so a
        // switch to a drum mode starts from the current settings.
        for (auto* smoother : { &highPassHz, &lowPassHz, &tiltAmount })
            smoother->skip (numSamples);

        signal.channels[0] = input[0];
        signal.channels[1] = numChannels > 1 ? input[1] : nullptr;
        return signal;
    }

    for (int channel = 0; channel < numChannels; ++channel)
        scratch.copyFrom (channel, 0, input[channel], numSamples);

    if (equaliser.update (designEqualiserRecord (params.mode, params.mixing, tuning), params.mode, params.mixing))
        liftMeasuredAtTilt = -1.0f;
    equaliser.process (scratch.getArrayOfWritePointers(), numChannels, numSamples);

    tiltAndFilter (numChannels, numSamples);

    signal.channels[0] = scratch.getReadPointer (0);
    signal.channels[1] = numChannels > 1 ? scratch.getReadPointer (1) : nullptr;
    return signal;
}

void SidechainConditioner::setSidechainCutoffs (float hp, float lp) noexcept
{
    if (std::abs (hp - lastHighPassHz) <= 0.01f && std::abs (lp - lastLowPassHz) <= 0.01f)
        return;

    // The state-variable design needs its cutoff below Nyquist.
    const auto limit = (float) (0.49 * sampleRate);
    for (auto& filter : highPass)
        filter.setCutoffFrequency (std::min (hp, limit));
    for (auto& filter : lowPass)
        filter.setCutoffFrequency (std::min (lp, limit));

    // Kept as asked for, before the Nyquist limit, to compare like with like. At 32 kHz a 20 kHz
    // low-pass is set to 15680 Hz; storing that would make every later check look like a change.
    lastHighPassHz = hp;
    lastLowPassHz = lp;
    ++cutoffUpdates;
}

void SidechainConditioner::tiltAndFilter (int numChannels, int numSamples) noexcept
{
    using Lanes = StateVariablePair::Lanes;
    const auto a = tiltCoefficient;
    auto tiltGain = tiltGainFor (tiltAmount.getCurrentValue());
    const auto stereo = numChannels > 1;
    float* left = scratch.getWritePointer (0);
    // In mono this is the left pointer again; both lanes then compute the same value, so the
    // second write below changes nothing.
    float* right = stereo ? scratch.getWritePointer (1) : left;

    // Both channels in the lanes of one register, each with its own arithmetic; a mono
    // signal runs its one channel in both.
    StateVariablePair highPassPair (highPass[0], highPass[stereo ? 1 : 0]);
    StateVariablePair lowPassPair (lowPass[0], lowPass[stereo ? 1 : 0]);
    Lanes low { tiltLow[0], tiltLow[stereo ? 1 : 0], 0.0f, 0.0f };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto hp = highPassHz.getNextValue();
        const auto lp = lowPassHz.getNextValue();
        // Asked before getNextValue, since the step that lands on the target ends the smoothing
        // and its gain would otherwise be missed.
        const auto tiltMoving = tiltAmount.isSmoothing();
        const auto t = tiltAmount.getNextValue();
        if (tiltMoving)
            tiltGain = tiltGainFor (t);

        // Cutoffs follow their smoothers at most every 8 samples (and on the chunk's last).
        if (i % cutoffUpdateInterval == 0 || i == numSamples - 1)
        {
            const auto updates = cutoffUpdates;
            setSidechainCutoffs (hp, lp);
            if (cutoffUpdates != updates)
            {
                highPassPair.reloadCoefficients();
                lowPassPair.reloadCoefficients();
            }
        }

        const Lanes x { left[i], right[i], 0.0f, 0.0f };
        // Splits off the low part and scales only the rest: a tilt gain of 1 gives x back, 0.5
        // halves what lies above the corner.
        low = (1.0f - a) * x + a * low;
        auto y = (x - low) * tiltGain + low;
        y = highPassPair.processHighPass (y);
        y = lowPassPair.processLowPass (y);
        left[i] = y[0];
        right[i] = y[1];
    }

    tiltLow[0] = low[0];
    if (stereo)
        tiltLow[1] = low[1];
}

// Gain of equaliser and tilt at one frequency, without the high-pass and low-pass. The low part is
// added as a complex number because its phase counts; at 0 Hz it is 1, so the tilt gain has no
// effect there.
double SidechainConditioner::liftAt (double frequency) const noexcept
{
    // The tilt is the one-pole low part plus the rest times the tilt gain.
    const auto a = (double) tiltCoefficient;
    const auto w = 2.0 * M_PI * frequency / sampleRate;
    const auto low = (1.0 - a) / (1.0 - a * std::polar (1.0, -w));
    const auto tilt = std::abs (low + (1.0 - low) * (double) tiltGainFor (tiltAmount.getCurrentValue()));
    return tilt * equaliser.magnitudeAt (frequency);
}

double SidechainConditioner::largestLift() noexcept
{
    const auto tilt = tiltAmount.getCurrentValue();
    if (tilt == liftMeasuredAtTilt)
        return measuredLargestLift;

    // At low rates the search ends below Nyquist: 14400 Hz at 32 kHz. k = 0 gives 20 Hz and k = 96
    // gives top.
    const auto top = std::min (liftSearchHighHz, 0.45 * sampleRate);
    auto largest = 0.0;
    for (int k = 0; k < liftSearchPoints; ++k)
        largest = std::max (largest, liftAt (liftSearchLowHz * std::pow (top / liftSearchLowHz, k / (double) (liftSearchPoints - 1))));

    measuredLargestLift = largest;
    liftMeasuredAtTilt = tilt;
    return largest;
}
} // namespace zolv::dsp

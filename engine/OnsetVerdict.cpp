#include "OnsetVerdict.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
namespace
{
    constexpr size_t featureCount = 2 + 2 * OnsetBands::count;

    // Trained on BJA_Pacific, ColomboAcousticDrumkit, ForzeeStereo and GMRockKit with room
    // and dynamics (Millo_MultiLayered2 held out): the bias, then the weights of the peak
    // over the threshold, the peak over the loud hits, each band's peak over the loud hits'
    // (40 Hz up), and each band's growth, all in dB.
    constexpr float bias = -0.37483f;
    constexpr std::array<float, featureCount> weights {
        0.348833f, -0.544473f,
        -0.000232159f, -0.166586f, 0.562622f, 0.255575f, -0.114775f, 0.0994991f, -0.210346f, 0.144647f,
        -0.120164f, 0.0254497f, 0.0913332f, 0.00909824f, -0.0875707f, -0.198196f, 0.0834619f, 0.239531f
    };
    // 97 % of those kits' hits score -1.4 or more; the gate asks for 4 more, where on
    // those kits it passes more hits than it did with the score deciding after each
    // verdict, at half the bleed.
    constexpr float acceptScore = -1.39858f + 4.0f;

    // A loud hit teaches the reference a quarter of the way; hits within this much of
    // the loudest count as loud, and the loudest itself falls back by a quarter dB a hit.
    constexpr float learnStep = 0.25f, loudReach = 6.0f, loudestFallback = 0.25f;

    float decibels (float x) noexcept { return 20.0f * std::log10 (std::max (x, 1.0e-9f)); }
} // namespace

void OnsetVerdict::prepare (double sampleRate) noexcept
{
    bands.prepare (sampleRate);
    const auto samples = [sampleRate] (double seconds) { return std::max (1, roundToSamples (seconds * sampleRate)); };
    windowSamples = samples (0.010);
    edgeSamples = samples (0.004);
    preRollSamples = std::min (maxPreRoll - 1, samples (0.001));
    restSamples = samples (0.010);
    reset();
}

void OnsetVerdict::reset() noexcept
{
    bands.reset();
    position = -1;
    resting = 0;
    judging = openedInWindow = turnedAway = false;
    turnedAwayPeak = 0.0f;
    mono.fill (0.0f);
    band.fill ({});
    heard = 0;
    hasReference = false;
    referencePeak = 0.0f;
    loudest = -200.0f;
}

void OnsetVerdict::hearRun (const float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    // The last samples heard so far move to the front, for a window's reach back.
    if (heard > 0)
    {
        const auto tail = (size_t) heard;
        std::copy (mono.begin() + tail, mono.begin() + tail + (size_t) preRollSamples, mono.begin());
        std::copy (band.begin() + tail, band.begin() + tail + (size_t) preRollSamples, band.begin());
    }
    heard = numSamples;

    auto* x = mono.data() + preRollSamples;
    const auto* first = channels[0] + start;
    if (numChannels > 1)
        for (int i = 0; i < numSamples; ++i)
            x[i] = 0.5f * (first[i] + channels[1][start + i]);
    else
        std::copy (first, first + numSamples, x);
    bands.processRun (x, numSamples, band.data() + preRollSamples);
}

OnsetVerdict::State OnsetVerdict::process (int run, bool armed, float thresholdDecibels) noexcept
{
    if (resting > 0)
        --resting;
    const auto at = (size_t) (preRollSamples + run);

    if (position < 0)
    {
        // The sound turned away may not open the gate while it plays on: in its 10 ms of
        // rest only a new stroke, louder than its peak, is heard (in a window of its own).
        turnedAway = turnedAway && resting > 0;
        if (turnedAway)
        {
            if (std::abs (mono[at]) <= turnedAwayPeak)
                return State::shut;
            turnedAway = false;
            resting = 0;
        }
        else if (! armed || resting > 0)
        {
            return State::none;
        }
        startWindow (run);
        return judging ? State::pending : State::none;
    }

    const auto& y = band[at];
    peak = std::max (peak, std::abs (mono[at]));
    for (size_t b = 0; b < OnsetBands::count; ++b)
    {
        bandPeak[b] = std::max (bandPeak[b], std::abs (y[b]));
        if (position < edgeSamples)
            earlyEnergy[b] += y[b] * y[b];
        if (position >= windowSamples - edgeSamples)
            lateEnergy[b] += y[b] * y[b];
    }
    if (++position < windowSamples)
        return judging ? State::pending : State::none;
    return endWindow (thresholdDecibels);
}

void OnsetVerdict::startWindow (int run) noexcept
{
    judging = hasReference;
    openedInWindow = false;
    peak = 0.0f;
    bandPeak.fill (0.0f);
    earlyEnergy.fill (0.0f);
    lateEnergy.fill (0.0f);

    // The window reaches back over the samples before the trigger armed, this one included.
    for (int at = run + 1; at <= preRollSamples + run; ++at)
    {
        const auto& y = band[(size_t) at];
        peak = std::max (peak, std::abs (mono[(size_t) at]));
        for (size_t b = 0; b < OnsetBands::count; ++b)
        {
            bandPeak[b] = std::max (bandPeak[b], std::abs (y[b]));
            earlyEnergy[b] += y[b] * y[b];
        }
    }
    position = preRollSamples;
}

OnsetVerdict::State OnsetVerdict::endWindow (float thresholdDecibels) noexcept
{
    position = -1;
    resting = restSamples;

    const auto peakDecibels = decibels (peak);
    OnsetBands::Levels bandDecibels {};
    for (size_t b = 0; b < OnsetBands::count; ++b)
        bandDecibels[b] = decibels (bandPeak[b]);

    auto state = State::none;
    if (judging)
    {
        std::array<float, featureCount> f {};
        f[0] = peakDecibels - thresholdDecibels;
        f[1] = peakDecibels - referencePeak;
        for (size_t b = 0; b < OnsetBands::count; ++b)
        {
            f[2 + b] = bandDecibels[b] - referenceBands[b];
            f[2 + OnsetBands::count + b] = 10.0f * std::log10 (std::max (lateEnergy[b], 1.0e-30f) / std::max (earlyEnergy[b], 1.0e-30f));
        }
        auto score = bias;
        for (size_t k = 0; k < featureCount; ++k)
            score += weights[k] * f[k];
        state = score >= acceptScore && peakDecibels > thresholdDecibels ? State::accepted : State::rejected;
        // Turned away for how it sounds. A stroke that sounds like the drum but peaked
        // under the threshold is not: it may still open as it rises past it.
        turnedAway = score < acceptScore;
        turnedAwayPeak = peak;
    }

    if ((state == State::accepted || (! judging && openedInWindow)) && peakDecibels > thresholdDecibels)
        learnFrom (peakDecibels, bandDecibels);
    judging = false;
    return state;
}

void OnsetVerdict::learnFrom (float peakDecibels, const OnsetBands::Levels& bandDecibels) noexcept
{
    loudest = std::max (loudest - loudestFallback, peakDecibels);
    if (peakDecibels < loudest - loudReach)
        return;

    if (! hasReference)
    {
        referencePeak = peakDecibels;
        referenceBands = bandDecibels;
        hasReference = true;
        return;
    }
    referencePeak += learnStep * (peakDecibels - referencePeak);
    for (size_t b = 0; b < OnsetBands::count; ++b)
        referenceBands[b] += learnStep * (bandDecibels[b] - referenceBands[b]);
}
} // namespace zolv::dsp

#include "Groove.h"

#include <algorithm>
#include <cmath>

namespace zolv::eval
{
using tools::Velocity;

namespace
{
    Velocity randomVelocity (juce::Random& random, Velocity softest, Velocity hardest)
    {
        return (Velocity) random.nextInt (juce::Range<int> ((int) softest, (int) hardest + 1));
    }
} // namespace

std::vector<Stroke> rockGroove (int bars, double beatsPerMinute, const juce::String& microphone, juce::Random& random)
{
    using V = Velocity;
    const auto stepSeconds = 60.0 / beatsPerMinute / 4.0;
    std::vector<Stroke> strokes;
    const auto humanise = [&random] (double t) { return std::max (0.0, t + (random.nextDouble() - 0.5) * 0.006); };

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto barStart = leadInSeconds + bar * stepsPerBar * stepSeconds;
        const auto add = [&] (const char* instrument, V velocity, int step) {
            strokes.push_back ({ instrument, velocity, humanise (barStart + step * stepSeconds) });
        };
        const auto chance = [&random] (float p) { return random.nextFloat() < p; };
        const auto fill = isFillBar (bar);
        const auto ride = (bar / 4) % 2 == 1;

        // Cymbals: eighths on the hat or the ride, an open hat now and then, a crash on each phrase.
        if (bar % 4 == 0)
            add ("Crash", randomVelocity (random, V::medium, V::hardest), 0);
        for (int step = bar % 4 == 0 ? 2 : 0; step < (fill ? 8 : stepsPerBar); step += 2)
        {
            if (ride)
                add ("Ride", step % 4 == 0 ? V::hard : randomVelocity (random, V::soft, V::medium), step);
            else if (step == 14 && chance (0.4f))
                add ("HatOpen", randomVelocity (random, V::medium, V::hard), step);
            else
                add ("HatClosed", step % 4 == 0 ? randomVelocity (random, V::medium, V::hard) : randomVelocity (random, V::softest, V::medium), step);
        }
        if (ride)
            for (const auto step : { 4, 12 })
                add ("HatPedal", randomVelocity (random, V::soft, V::medium), step);

        // Kick: one and three, and pushes that change from bar to bar.
        add ("Kick", randomVelocity (random, V::hard, V::hardest), 0);
        if (! fill)
            add ("Kick", randomVelocity (random, V::medium, V::hardest), 8);
        for (const auto& [step, p] : { std::pair { 3, 0.15f }, { 6, 0.35f }, { 10, 0.4f }, { 14, 0.2f } })
            if (! (fill && step >= 8) && chance (p))
                add ("Kick", randomVelocity (random, V::softest, V::hard), step);

        // Snare: two and four, ghost notes.
        add ("Snare", randomVelocity (random, V::medium, V::hardest), 4);
        if (! fill)
            add ("Snare", randomVelocity (random, V::hard, V::hardest), 12);
        for (const auto step : { 2, 7, 9, 15 })
            if (! (fill && step >= 8) && chance (0.12f))
                add ("Snare", randomVelocity (random, V::softest, V::soft), step);

        // A fill down the toms over the second half of every fourth bar.
        if (fill)
        {
            const char* toms[] = { "Tom1", "Tom1", "Tom2", "Tom2", "TomFloor", "TomFloor", "TomFloor", "Snare" };
            for (int i = 0; i < 8; ++i)
                add (toms[i], randomVelocity (random, V::soft, V::hardest), 8 + i);
        }

        // A tom mic's own drum also plays in the groove, two to four times a bar.
        if (microphone.startsWith ("Tom") && ! fill)
        {
            const auto offset = microphone == "TomFloor" ? 0 : 2;
            int placed = 0;
            for (int beat = 0; beat < 4; ++beat)
                if (chance (0.7f) || (beat >= 2 && placed < 2))
                {
                    add (microphone.toRawUTF8(), randomVelocity (random, V::soft, V::hardest), beat * 4 + offset);
                    ++placed;
                }
        }
    }
    return strokes;
}

float softestPassingPeakDb (const DynamicsLevels& levels)
{
    return std::max (levels.loudestDb - 20.0f, levels.thresholdDb + 3.0f);
}

void addDynamics (int bars, double beatsPerMinute, const juce::String& microphone, const DynamicsLevels& levels,
                  juce::Random& random, std::vector<Stroke>& strokes)
{
    using V = Velocity;
    const auto stepSeconds = 60.0 / beatsPerMinute / 4.0;
    const auto softest = softestPassingPeakDb (levels);
    const auto isTom = microphone.startsWith ("Tom");

    // A softer hit reaches for a softer layer, as a drummer's lighter stroke sounds duller.
    const auto layerFor = [&] (float peakDb) {
        const auto under = levels.loudestDb - peakDb;
        return under <= 10.0f ? V::medium : under <= 15.0f ? V::soft : V::softest;
    };
    const auto softPeak = [&] (float fromDb, float toDb) {
        const auto under = fromDb + random.nextFloat() * (toDb - fromDb);
        return std::max (levels.loudestDb - under, softest);
    };
    const auto quietPeak = [&] { return levels.thresholdDb - 3.0f - 7.0f * random.nextFloat(); };
    std::vector<Stroke> added;
    // A drum struck again within 50 ms is a flam or a roll, placed on purpose only.
    const auto busy = [&] (const juce::String& instrument, double time) {
        const auto near = [&] (const Stroke& s) { return s.instrument == instrument && std::abs (s.time - time) < 0.05; };
        return std::any_of (strokes.begin(), strokes.end(), near) || std::any_of (added.begin(), added.end(), near);
    };
    const auto humanise = [&random] (double t) { return std::max (0.0, t + (random.nextDouble() - 0.5) * 0.006); };

    const auto addLevelled = [&] (double time, float peakDb) {
        if (! busy (microphone, time))
            added.push_back ({ microphone, layerFor (peakDb), humanise (time), peakDb });
    };

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto barStart = leadInSeconds + bar * stepsPerBar * stepSeconds;
        const auto stepTime = [&] (int step) { return barStart + step * stepSeconds; };
        const auto oddStep = [&] { return 1 + 2 * random.nextInt (stepsPerBar / 2); };

        // Soft hits between the groove's strokes: ghost notes on the snare, soft pushes on the kick.
        const auto softHits = microphone == "Snare" ? 2 + random.nextInt (2) : 1 + random.nextInt (2);
        for (int h = 0; h < softHits; ++h)
            addLevelled (stepTime (oddStep()), microphone == "Snare" ? softPeak (12.0f, 20.0f) : softPeak (6.0f, 20.0f));
        if (random.nextFloat() < 0.4f)
            addLevelled (stepTime (oddStep()), quietPeak());

        // A flam on one of the bar's strokes of the mic's drum (not the kick's: one foot).
        if (microphone != "Kick" && random.nextFloat() < 0.5f)
        {
            std::vector<const Stroke*> inBar;
            for (const auto& s : strokes)
                if (s.instrument == microphone && s.time >= barStart - 0.01 && s.time < barStart + stepsPerBar * stepSeconds - 0.01)
                    inBar.push_back (&s);
            if (! inBar.empty())
            {
                const auto& main = *inBar[(size_t) random.nextInt ((int) inBar.size())];
                const auto grace = std::max (0.0, main.time - (0.015 + 0.025 * random.nextDouble()));
                const auto peak = softPeak (6.0f, 14.0f);
                added.push_back ({ microphone, layerFor (peak), grace, peak });
            }
        }

        // A short fill into the rest bar: on a tom mic its own tom rising to full level,
        // elsewhere the toms as bleed.
        if (bar % 4 == 1)
            for (int i = 0; i < 4; ++i)
            {
                const auto time = humanise (stepTime (12 + i));
                if (isTom)
                {
                    const auto peak = std::max (levels.loudestDb - 18.0f + 5.0f * (float) i, softest);
                    if (! busy (microphone, time))
                        added.push_back ({ microphone, layerFor (peak), time, peak });
                }
                else
                {
                    const char* toms[] = { "Tom1", "Tom2", "TomFloor", "TomFloor" };
                    added.push_back ({ toms[i], (V) std::min (1 + i, (int) V::hardest), time });
                }
            }
    }
    strokes.insert (strokes.end(), added.begin(), added.end());
}
} // namespace zolv::eval

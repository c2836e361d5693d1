#include "Scenario.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zolv::eval
{
using tools::DrumHit;
using tools::Velocity;

juce::String modeNameOf (Drum drum)
{
    switch (drum)
    {
        case Drum::kick:  return "Kick";
        case Drum::snare: return "Snare";
        case Drum::toms:  return "Toms";
    }
    return "Kick";
}

juce::String Scenario::name() const
{
    return modeNameOf (spec.drum).toLowerCase() + "-" + microphone.toLowerCase() + "-" + juce::String (juce::roundToInt (spec.beatsPerMinute))
           + "bpm-seed" + juce::String (spec.seed);
}

namespace
{
    constexpr double leadInSeconds = 0.5;
    constexpr double ringOutSeconds = 1.0;
    constexpr int stepsPerBar = 16;         // sixteenth notes
    constexpr float targetPeakDb = -3.0f;   // the mic's own drum, hardest layers a little above
    constexpr double isolationMs = 50.0;    // a bleed event has no target onset this close
    constexpr double mergeMs = 10.0;        // bleed onsets this close are one event
    constexpr double restAfterTargetMs = 500.0; // a rest passage starts this long after the last target hit
    constexpr double restBeforeTargetMs = 20.0;
    constexpr float roomNoiseDb = -60.0f;

    bool isRestBar (int bar) { return bar % 4 == 2; }
    bool isFillBar (int bar) { return bar % 4 == 3; }

    /** How far below the mic's own drum each other source sounds, in dB (low, high). */
    juce::Range<float> bleedRangeDb (Drum mic, const juce::String& source)
    {
        const auto isTom = source.startsWith ("Tom");
        const auto isHat = source.startsWith ("Hat");
        switch (mic)
        {
            case Drum::kick:
                if (source == "Snare") return { 14.0f, 20.0f };
                if (isTom)             return { 14.0f, 22.0f };
                if (isHat)             return { 20.0f, 28.0f };
                if (source == "Ride")  return { 18.0f, 26.0f };
                return { 16.0f, 24.0f }; // crash
            case Drum::snare:
                if (source == "Kick")  return { 12.0f, 20.0f };
                if (isTom)             return { 12.0f, 20.0f };
                if (isHat)             return { 8.0f, 14.0f };
                if (source == "Ride")  return { 14.0f, 22.0f };
                return { 12.0f, 20.0f };
            case Drum::toms:
                if (source == "Kick")  return { 14.0f, 22.0f };
                if (source == "Snare") return { 8.0f, 14.0f };
                if (isTom)             return { 10.0f, 18.0f };
                if (isHat)             return { 14.0f, 22.0f };
                if (source == "Ride")  return { 14.0f, 22.0f };
                return { 10.0f, 18.0f };
        }
        return { 14.0f, 22.0f };
    }

    struct Stroke
    {
        juce::String instrument;
        Velocity velocity;
        double time;
    };

    Velocity randomVelocity (juce::Random& random, Velocity softest, Velocity hardest)
    {
        return (Velocity) random.nextInt (juce::Range<int> ((int) softest, (int) hardest + 1));
    }

    /** A rock groove over the whole kit: kick and snare figures that change from bar to
        bar, hi-hat or ride eighths with open hats and a crash on each phrase, a tom fill
        every fourth bar and, on a tom mic, that tom in the groove as well. */
    std::vector<Stroke> groove (const ScenarioSpec& spec, const juce::String& microphone, juce::Random& random)
    {
        using V = Velocity;
        const auto stepSeconds = 60.0 / spec.beatsPerMinute / 4.0;
        std::vector<Stroke> strokes;
        const auto humanise = [&random] (double t) { return std::max (0.0, t + (random.nextDouble() - 0.5) * 0.006); };

        for (int bar = 0; bar < spec.bars; ++bar)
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

    /** A two-pole low-pass, as a microphone hears a drum from off its axis. */
    void lowPass (juce::AudioBuffer<float>& audio, double sampleRate, double cutoff)
    {
        juce::IIRFilter filter;
        filter.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, cutoff));
        filter.processSamples (audio.getWritePointer (0), audio.getNumSamples());
    }

    /** Pink-ish noise (Paul Kellet's economy filter on white noise) at an RMS level. */
    void addRoomNoise (juce::AudioBuffer<float>& audio, juce::Random& random, float levelDb)
    {
        std::vector<float> noise ((size_t) audio.getNumSamples());
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
        double sum = 0.0;
        for (auto& n : noise)
        {
            const auto white = random.nextFloat() * 2.0f - 1.0f;
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            n = b0 + b1 + b2 + white * 0.1848f;
            sum += (double) n * n;
        }
        const auto rms = std::sqrt (sum / std::max<size_t> (1, noise.size()));
        const auto scale = (float) (juce::Decibels::decibelsToGain ((double) levelDb) / std::max (rms, 1.0e-9));
        auto* x = audio.getWritePointer (0);
        for (size_t i = 0; i < noise.size(); ++i)
            x[i] += noise[i] * scale;
    }

    /** Where a hit starts to sound in the track, as buildDrumTrack places it. */
    int onsetOf (const tools::DrumKit::Sample& sample, const DrumHit& hit, double sampleRate)
    {
        return juce::roundToInt ((hit.timeSeconds + hit.delaySeconds) * sampleRate) + sample.onsetOffset;
    }

    /** Where the target sounds: from each onset until its 5 ms peak falls 40 dB below
        the hit's peak, or the next onset. */
    std::vector<juce::Range<int>> soundingStretches (const juce::AudioBuffer<float>& targetOnly, const std::vector<int>& onsets,
                                                     double sampleRate)
    {
        const auto block = (int) (0.005 * sampleRate);
        const auto length = targetOnly.getNumSamples();
        std::vector<juce::Range<int>> stretches;
        for (size_t h = 0; h < onsets.size(); ++h)
        {
            const auto start = onsets[h];
            const auto end = h + 1 < onsets.size() ? onsets[h + 1] : length;
            if (start >= length)
                break;
            const auto peak = targetOnly.getMagnitude (0, start, std::min ((int) (0.05 * sampleRate), length - start));
            auto position = start;
            while (position < end && targetOnly.getMagnitude (0, position, std::min (block, end - position)) >= 0.01f * peak)
                position += block;
            stretches.push_back ({ start, std::min (position, end) });
        }
        return stretches;
    }
} // namespace

juce::Result buildScenario (tools::DrumKit& kit, const ScenarioSpec& spec, Scenario& scenario)
{
    if (auto available = kit.checkAvailable(); available.failed())
        return available;

    const auto sampleRate = kit.getSampleRate();
    juce::Random random ((juce::int64) spec.seed * 1000003 + (juce::int64) spec.drum * 101 + juce::roundToInt (spec.beatsPerMinute));

    const juce::String toms[] = { "Tom1", "Tom2", "TomFloor" };
    scenario.spec = spec;
    scenario.microphone = spec.drum == Drum::kick ? "Kick" : spec.drum == Drum::snare ? "Snare" : toms[(size_t) (std::abs (spec.seed) % 3)];
    const auto& microphone = scenario.microphone;

    const auto barSeconds = 240.0 / spec.beatsPerMinute;
    const auto lengthSeconds = leadInSeconds + spec.bars * barSeconds + ringOutSeconds;
    const auto strokes = groove (spec, microphone, random);

    // Each source's level, delay and colour at this mic. Levels are set on the source's
    // hard layer's peak, so that the kit's samples being louder or quieter does not count.
    std::map<juce::String, std::vector<DrumHit>> bySource;
    for (const auto& stroke : strokes)
    {
        const auto bar = (int) std::floor ((stroke.time - leadInSeconds + 0.01) / barSeconds);
        const auto isTarget = stroke.instrument == microphone;
        if (isTarget && isRestBar (bar))
            continue;
        bySource[stroke.instrument].push_back ({ stroke.instrument, stroke.velocity, stroke.time, 0.0f, 0.0, isTarget });
    }

    juce::AudioBuffer<float> mix (1, juce::roundToInt (lengthSeconds * sampleRate));
    mix.clear();
    std::vector<std::pair<int, juce::String>> bleedOnsets; // and the instrument
    juce::AudioBuffer<float> targetOnly;

    for (auto& [instrument, hits] : bySource)
    {
        const tools::DrumKit::Sample* reference = nullptr;
        if (auto loaded = kit.load (instrument, Velocity::hard, reference); loaded.failed())
            return loaded;
        const auto referenceDb = juce::Decibels::gainToDecibels (reference->audio.getMagnitude (0, 0, reference->audio.getNumSamples()));

        const auto isTarget = instrument == microphone;
        const auto below = isTarget ? 0.0f : juce::jmap (random.nextFloat(), bleedRangeDb (spec.drum, instrument).getStart(),
                                                         bleedRangeDb (spec.drum, instrument).getEnd());
        const auto delay = isTarget ? 0.0 : 0.0005 + random.nextDouble() * 0.0035;
        const auto cutoff = 3000.0 + random.nextDouble() * 5000.0;

        for (auto& hit : hits)
        {
            hit.gainDecibels = targetPeakDb - below - referenceDb + (random.nextFloat() - 0.5f) * 2.0f;
            hit.delaySeconds = delay;
            if (! isTarget)
            {
                const tools::DrumKit::Sample* sample = nullptr;
                if (auto loaded = kit.load (hit.instrument, hit.velocity, sample); loaded.failed())
                    return loaded;
                bleedOnsets.push_back ({ onsetOf (*sample, hit, sampleRate), hit.instrument });
            }
        }

        tools::DrumTrack track;
        if (auto built = tools::buildDrumTrack (kit, hits, 1, lengthSeconds, track); built.failed())
            return built;
        if (isTarget)
        {
            scenario.truth.targetOnsets = track.targetOnsets;
            targetOnly = track.audio;
        }
        else
        {
            lowPass (track.audio, sampleRate, std::min (cutoff, 0.45 * sampleRate));
        }
        mix.addFrom (0, 0, track.audio, 0, 0, mix.getNumSamples());
    }
    addRoomNoise (mix, random, roomNoiseDb);

    // Bleed events: onsets of other sources, merged when close, far from every target onset.
    auto& truth = scenario.truth;
    const auto samplesOf = [sampleRate] (double ms) { return (int) std::lround (ms * 0.001 * sampleRate); };
    std::sort (bleedOnsets.begin(), bleedOnsets.end());
    truth.bleedEvents.clear();
    truth.bleedSources.clear();
    for (size_t i = 0; i < bleedOnsets.size(); ++i)
    {
        const auto onset = bleedOnsets[i].first;
        if (i > 0 && onset - bleedOnsets[i - 1].first < samplesOf (mergeMs))
            continue; // part of the previous event
        const auto near = std::any_of (truth.targetOnsets.begin(), truth.targetOnsets.end(),
                                       [&] (int t) { return std::abs (t - onset) <= samplesOf (isolationMs); });
        if (! near && onset < mix.getNumSamples())
        {
            truth.bleedEvents.push_back (onset);
            truth.bleedSources.push_back (bleedOnsets[i].second);
        }
    }

    // Rest passages: the rest bars, from well after the last target hit to just before the next.
    truth.restPassages.clear();
    for (int bar = 0; bar < spec.bars; ++bar)
    {
        if (! isRestBar (bar))
            continue;
        auto start = samplesOf ((leadInSeconds + bar * barSeconds) * 1000.0);
        auto end = samplesOf ((leadInSeconds + (bar + 1) * barSeconds) * 1000.0);
        for (const auto t : truth.targetOnsets)
        {
            if (t < start)
                start = std::max (start, t + samplesOf (restAfterTargetMs));
            else
                end = std::min (end, t - samplesOf (restBeforeTargetMs));
        }
        if (end - start >= samplesOf (barSeconds * 250.0))
            truth.restPassages.push_back ({ start, end });
    }

    truth.targetSounding = targetOnly.getNumSamples() > 0 ? soundingStretches (targetOnly, truth.targetOnsets, sampleRate)
                                                          : std::vector<juce::Range<int>>();
    truth.targetSoundingSamples = 0;
    for (const auto stretch : truth.targetSounding)
        truth.targetSoundingSamples += stretch.getLength();
    scenario.audio = std::move (mix);
    return juce::Result::ok();
}
} // namespace zolv::eval

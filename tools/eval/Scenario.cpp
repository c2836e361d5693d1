/*
 * Builds a test track for one drum's microphone together with the truth about it. A groove is
 * split by instrument; each instrument is rendered alone, levelled, coloured, put in the room and
 * added to the mix, while its onsets are noted from the hit list instead of being detected in the
 * audio. Bleed events, rest passages and sounding stretches are then derived from the sorted
 * onsets. The draws come from generators seeded by the spec, and their order is part of the
 * result: a draw added or moved changes whatever the same generator yields afterwards.
 */
#include "Scenario.h"

#include "tools/eval/Groove.h"
#include "tools/eval/Room.h"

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
    // Only letters and digits of the kit survive, which keeps spaces and punctuation out of the
    // file names built from this. "GMRockKit" with Tom1, 120 bpm and seed 3 gives
    // "gmrockkit-toms-tom1-120bpm-seed3". The microphone is part of the name, so buildScenario has
    // to have set it.
    juce::String kit;
    for (auto c : spec.kitName.toLowerCase())
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            kit << c;
    return kit + "-" + modeNameOf (spec.drum).toLowerCase() + "-" + microphone.toLowerCase() + "-" + juce::String (juce::roundToInt (spec.beatsPerMinute))
           + "bpm-seed" + juce::String (spec.seed);
}

namespace
{
    constexpr double ringOutSeconds = 1.0;
    constexpr float targetPeakDb = -3.0f;   // the mic's own drum, hardest layers a little above
    constexpr double isolationMs = 50.0;    // a bleed event has no target onset this close
    constexpr double mergeMs = 10.0;        // bleed onsets this close are one event
    constexpr double restAfterTargetMs = 500.0; // a rest passage starts this long after the last target hit
    constexpr double restBeforeTargetMs = 20.0;
    constexpr float roomNoiseDb = -60.0f;

    // The room: the mic's own drum close and direct, every other source with about as
    // much of the room as of itself.
    constexpr juce::Range<float> ownDirectToReverbDb { 20.0f, 26.0f };
    constexpr juce::Range<float> bleedDirectToReverbDb { 0.0f, 6.0f };

    /** How far below the mic's own drum each other source sounds, in dB (low, high). */
    juce::Range<float> bleedRangeDb (Drum mic, const juce::String& source)
    {
        // Matched by prefix, so that all toms share one range, and so do the closed, open and
        // pedal hats.
        const auto isTom = source.startsWith ("Tom");
        const auto isHat = source.startsWith ("Hat");
        // The figures are subtracted from the target's level, so a smaller one means louder bleed.
        // Hats at the snare mic, 8 to 14 dB down from -3 dB, peak at -11 to -17 dB before the
        // variation per hit. The last return of each case takes the sources not named above it.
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
        // The noise is kept apart from the audio at first, because its scale depends on the RMS of
        // the whole stretch.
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
        // At -60 dB the noise is brought to an RMS of 0.001. The lower bound on rms avoids a
        // division by zero when there is no noise to measure.
        const auto scale = (float) (juce::Decibels::decibelsToGain ((double) levelDb) / std::max (rms, 1.0e-9));
        auto* x = audio.getWritePointer (0);
        for (size_t i = 0; i < noise.size(); ++i)
            x[i] += noise[i] * scale;
    }

    /** Where a hit starts to sound in the track, as buildDrumTrack places it. */
    int onsetOf (const tools::DrumKit::Sample& sample, const DrumHit& hit, double sampleRate)
    {
        // The sample's own offset is added after rounding. At 48 kHz, a hit at 1.5 s with 2 ms of
        // delay and an offset of 30 samples starts at 72096 + 30 = 72126.
        return juce::roundToInt ((hit.timeSeconds + hit.delaySeconds) * sampleRate) + sample.onsetOffset;
    }

    /** Where the target sounds: from each onset until its 5 ms peak falls 40 dB below
        the hit's peak, or the next onset. */
    std::vector<juce::Range<int>> soundingStretches (const juce::AudioBuffer<float>& targetOnly, const std::vector<int>& onsets,
                                                     double sampleRate)
    {
        // 240 samples at 48 kHz. The search below advances by this much, so it has to be at least
        // one sample for the loop to end.
        const auto block = (int) (0.005 * sampleRate);
        const auto length = targetOnly.getNumSamples();
        std::vector<juce::Range<int>> stretches;
        for (size_t h = 0; h < onsets.size(); ++h)
        {
            const auto start = onsets[h];
            const auto end = h + 1 < onsets.size() ? onsets[h + 1] : length;
            // The onsets are in ascending order, so the ones after this lie past the end too.
            if (start >= length)
                break;
            // The peak is taken from the first 50 ms after the onset, and the limit is 0.01 of it:
            // a hit peaking at 0.5 sounds until a block stays under 0.005.
            const auto peak = targetOnly.getMagnitude (0, start, std::min ((int) (0.05 * sampleRate), length - start));
            auto position = start;
            while (position < end && targetOnly.getMagnitude (0, position, std::min (block, end - position)) >= 0.01f * peak)
                position += block;
            // The last step can overshoot the end, hence the min. No stretch reaches past the next
            // onset, so they never overlap and their lengths can be summed.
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
    // This generator serves the groove, the levels, delays and colours, and the noise. The tempo
    // enters rounded, so 120.2 and 120.4 bpm get the same seed.
    juce::Random random ((juce::int64) spec.seed * 1000003 + (juce::int64) spec.drum * 101 + juce::roundToInt (spec.beatsPerMinute));

    // The tom mic goes on one of the kit's toms, by seed.
    juce::StringArray toms;
    for (const auto* tom : { "Tom1", "Tom2", "TomFloor" })
        if (kit.hasInstrument (tom))
            toms.add (tom);
    if (spec.drum == Drum::toms && toms.isEmpty())
        return juce::Result::fail ("the kit " + kit.getFolder().getFileName() + " has no tom");
    scenario.spec = spec;
    // With three toms, seeds 0, 1 and 2 take Tom1, Tom2 and TomFloor, and seed 3 is back at Tom1;
    // abs keeps a negative seed inside the list. The modulo is reached only for the toms, whose
    // list was found not to be empty above.
    scenario.microphone = spec.drum == Drum::kick ? "Kick" : spec.drum == Drum::snare ? "Snare" : toms[std::abs (spec.seed) % toms.size()];
    const auto& microphone = scenario.microphone;
    if (! kit.hasInstrument (microphone))
        return juce::Result::fail ("the kit " + kit.getFolder().getFileName() + " has no " + microphone);

    // Four beats of 60 / bpm seconds, so a bar lasts 2 s at 120 bpm.
    const auto barSeconds = 240.0 / spec.beatsPerMinute;
    const auto lengthSeconds = leadInSeconds + spec.bars * barSeconds + ringOutSeconds;
    auto strokes = rockGroove (spec.bars, spec.beatsPerMinute, microphone, random);
    if (spec.dynamics)
    {
        // Its own generator, so that the plain groove stays the same with or without.
        juce::Random dynamicsRandom ((juce::int64) spec.seed * 4099 + (juce::int64) spec.drum * 17 + juce::roundToInt (spec.beatsPerMinute));
        addDynamics (spec.bars, spec.beatsPerMinute, microphone, { targetPeakDb, spec.thresholdDb }, dynamicsRandom, strokes);
    }

    // Each source's level, delay and colour at this mic. Levels are set on the source's
    // hard layer's peak, so that the kit's samples being louder or quieter does not count.
    std::map<juce::String, std::vector<DrumHit>> bySource;
    // Entry h belongs to hit h in the microphone's own list. Both are filled in the loop below and
    // read by the same index later, so neither may be sorted or filtered alone.
    std::vector<std::optional<float>> levelled;
    for (const auto& stroke : strokes)
    {
        // The 10 ms let a stroke played slightly early count for the bar it leads into: at 2 s per
        // bar, one 5 ms ahead of bar 3 gives (6 - 0.005 + 0.01) / 2 = 3.0025, hence bar 3.
        const auto bar = (int) std::floor ((stroke.time - leadInSeconds + 0.01) / barSeconds);
        const auto isTarget = stroke.instrument == microphone;
        // Only the target falls silent in a rest bar. The other instruments play on, so a rest
        // passage holds their bleed without the drum itself.
        if ((isTarget && isRestBar (bar)) || ! kit.hasInstrument (stroke.instrument))
            continue;
        bySource[stroke.instrument].push_back ({ stroke.instrument, stroke.velocity, stroke.time, 0.0f, 0.0, isTarget });
        if (isTarget)
            levelled.push_back (stroke.peakDb);
    }

    // The room draws from its own generator, so switching it on or off leaves the levels, delays
    // and noise as they were.
    juce::Random roomRandom ((juce::int64) spec.seed * 7919 + (juce::int64) spec.drum * 131 + juce::roundToInt (spec.beatsPerMinute));
    const auto room = drawRoom (roomRandom);

    juce::AudioBuffer<float> mix (1, juce::roundToInt (lengthSeconds * sampleRate));
    mix.clear();
    std::vector<std::pair<int, juce::String>> bleedOnsets; // and the instrument
    juce::AudioBuffer<float> targetOnly;
    auto& truth = scenario.truth;
    // The caller's scenario may hold an earlier build, so each list that is appended to is emptied
    // first.
    truth.targetOnsets.clear();
    truth.quietTargetOnsets.clear();

    // The map hands out the instruments sorted by name, which fixes the order in which they draw
    // from the generators.
    for (auto& [instrument, hits] : bySource)
    {
        const tools::DrumKit::Sample* reference = nullptr;
        if (auto loaded = kit.load (instrument, Velocity::hard, reference); loaded.failed())
            return loaded;
        const auto referenceDb = juce::Decibels::gainToDecibels (reference->audio.getMagnitude (0, 0, reference->audio.getNumSamples()));

        const auto isTarget = instrument == microphone;
        // Drawn once per source, so all its hits share one distance and one colour. The delay of
        // 0.5 to 4 ms corresponds to roughly 0.2 to 1.4 m of extra path.
        const auto below = isTarget ? 0.0f : juce::jmap (random.nextFloat(), bleedRangeDb (spec.drum, instrument).getStart(),
                                                         bleedRangeDb (spec.drum, instrument).getEnd());
        const auto delay = isTarget ? 0.0 : 0.0005 + random.nextDouble() * 0.0035;
        const auto cutoff = 3000.0 + random.nextDouble() * 5000.0;

        for (size_t h = 0; h < hits.size(); ++h)
        {
            auto& hit = hits[h];
            // For a source 10 dB down whose hard layer peaks at -6 dB, this gives -3 - 10 + 6 = -7
            // dB, varied by up to 1 dB either way. Softer layers are measured against the same
            // hard layer, so they keep their natural distance from it.
            hit.gainDecibels = targetPeakDb - below - referenceDb + (random.nextFloat() - 0.5f) * 2.0f;
            hit.delaySeconds = delay;
            const tools::DrumKit::Sample* sample = nullptr;
            if (auto loaded = kit.load (hit.instrument, hit.velocity, sample); loaded.failed())
                return loaded;
            const auto onset = onsetOf (*sample, hit, sampleRate);
            const auto samplePeakDb = juce::Decibels::gainToDecibels (sample->audio.getMagnitude (0, 0, sample->audio.getNumSamples()), -200.0f);
            if (! isTarget)
            {
                bleedOnsets.push_back ({ onset, hit.instrument });
                continue;
            }
            // A stroke with a peak of its own overrides the level above: for -30 dB from a sample
            // peaking at -8 dB, the gain is -22 dB. The comparison with the threshold uses this
            // dry peak, before the room is added.
            if (levelled[h].has_value())
                hit.gainDecibels = *levelled[h] - samplePeakDb;
            // A hit that peaks under the gate's threshold is not one it must pass.
            if (onset < mix.getNumSamples())
                (samplePeakDb + hit.gainDecibels < spec.thresholdDb ? truth.quietTargetOnsets : truth.targetOnsets).push_back (onset);
        }

        tools::DrumTrack track;
        if (auto built = tools::buildDrumTrack (kit, hits, 1, lengthSeconds, track); built.failed())
            return built;
        // The bleed is darkened before the room, so its reflections are dark as well. The cap
        // keeps the cutoff below half the sample rate; at 16 kHz it is 7200 Hz.
        if (! isTarget)
            lowPass (track.audio, sampleRate, std::min (cutoff, 0.45 * sampleRate));
        if (spec.room)
        {
            const auto range = isTarget ? ownDirectToReverbDb : bleedDirectToReverbDb;
            // All sources share the room's decay and darkness, but each draws its own ratio,
            // reflections and tail. At 20 dB the reverberation has a hundredth of the direct
            // sound's energy, at 0 dB as much.
            const auto directToReverb = juce::jmap (roomRandom.nextFloat(), range.getStart(), range.getEnd());
            applyImpulse (track.audio, roomImpulse (room, directToReverb, sampleRate, roomRandom));
        }
        // Kept with its room but without bleed or noise, so that the sounding stretches measure
        // the drum's own decay.
        if (isTarget)
            targetOnly = track.audio;
        mix.addFrom (0, 0, track.audio, 0, 0, mix.getNumSamples());
    }
    addRoomNoise (mix, random, roomNoiseDb);
    std::sort (truth.targetOnsets.begin(), truth.targetOnsets.end());
    std::sort (truth.quietTargetOnsets.begin(), truth.quietTargetOnsets.end());
    // Quiet hits are included from here on: bleed next to one is not isolated, and a passage
    // containing one is not a rest.
    const auto everyTarget = truth.allTargetOnsets();

    // Bleed events: onsets of other sources, merged when close, far from every target onset.
    const auto samplesOf = [sampleRate] (double ms) { return (int) std::lround (ms * 0.001 * sampleRate); };
    // Equal onsets are ordered by instrument name, so the source credited with a merged event does
    // not depend on the order of collection.
    std::sort (bleedOnsets.begin(), bleedOnsets.end());
    truth.bleedEvents.clear();
    truth.bleedSources.clear();
    for (size_t i = 0; i < bleedOnsets.size(); ++i)
    {
        const auto onset = bleedOnsets[i].first;
        // The gap is measured from the previous onset, not from the event's first, so onsets at 0,
        // 8 and 16 ms make one event at 0 ms. If that first onset is too close to a target, the
        // whole event is dropped.
        if (i > 0 && onset - bleedOnsets[i - 1].first < samplesOf (mergeMs))
            continue; // part of the previous event
        const auto near = std::any_of (everyTarget.begin(), everyTarget.end(),
                                       [&] (int t) { return std::abs (t - onset) <= samplesOf (isolationMs); });
        if (! near && onset < mix.getNumSamples())
        {
            // The two lists run in parallel: entry i of bleedSources names the instrument that
            // started event i.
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
        // This relies on ascending onsets, since start moves as it goes. For a bar from 6 to 8 s
        // with target hits at 5.8 and 8.0 s, start becomes 6.3 s and end 7.98 s.
        for (const auto t : everyTarget)
        {
            if (t < start)
                start = std::max (start, t + samplesOf (restAfterTargetMs));
            else
                end = std::min (end, t - samplesOf (restBeforeTargetMs));
        }
        // 250 ms per second of bar is a quarter of the bar, so a passage shorter than one beat is
        // not judged. This also drops bars where end has come before start.
        if (end - start >= samplesOf (barSeconds * 250.0))
            truth.restPassages.push_back ({ start, end });
    }

    // targetOnly stays empty when the microphone's drum has no hit left, for instance when all its
    // strokes fell in rest bars.
    truth.targetSounding = targetOnly.getNumSamples() > 0 ? soundingStretches (targetOnly, everyTarget, sampleRate)
                                                          : std::vector<juce::Range<int>>();
    truth.targetSoundingSamples = 0;
    for (const auto stretch : truth.targetSounding)
        truth.targetSoundingSamples += stretch.getLength();
    scenario.audio = std::move (mix);
    return juce::Result::ok();
}
} // namespace zolv::eval

/*
 * Measures how a noise gate treated one track and sums such measurements over many. scoreRun
 * compares input, output and per-sample gain with the ground truth and fills a RunScores;
 * gainFromOutput can supply the gain array when only input and output are known. Energies stay
 * plain sums there, and the attenuation methods turn them into dB, which Aggregate::add averages
 * with equal weight per run. Times in the rules are in ms and become samples through
 * rules.sampleRate, so that rate must be the track's own.
 */
#include "Scoring.h"

#include <algorithm>
#include <cmath>

namespace zolv::eval
{
namespace
{
    void addTallies (std::map<juce::String, BleedTally>& sums, const std::map<juce::String, BleedTally>& tallies)
    {
        for (const auto& [source, tally] : tallies)
        {
            // The map inserts a zeroed tally for a source it has not met, so runs with different
            // sets of instruments merge without preparation.
            auto& sum = sums[source];
            sum.judged += tally.judged;
            sum.opened += tally.opened;
            sum.heldOpen += tally.heldOpen;
        }
    }

    // Floor for both sides of a ratio, so that log10 never sees zero: silence against an input
    // energy of 1 gives -300 dB instead of minus infinity.
    constexpr double silentEnergy = 1.0e-30;

    // The factor is 10, not 20, because the arguments are energies: 0.25 out for 1 in is about -6
    // dB.
    double energyDb (double out, double in)
    {
        return 10.0 * std::log10 (std::max (out, silentEnergy) / std::max (in, silentEnergy));
    }

    // The range is half open, and an empty or reversed one gives 0. The cast makes the product as
    // well as the sum run in double.
    double energy (const float* x, int start, int end)
    {
        double sum = 0.0;
        for (int i = start; i < end; ++i)
            sum += (double) x[i] * x[i];
        return sum;
    }

    // An empty window gives 0, which scoreRun reads as a closed gate; max_element would return the
    // end pointer there, which must not be dereferenced.
    float maxOf (const float* x, int start, int end)
    {
        return start < end ? *std::max_element (x + start, x + end) : 0.0f;
    }

    float minOf (const float* x, int start, int end)
    {
        return start < end ? *std::min_element (x + start, x + end) : 0.0f;
    }
} // namespace

std::vector<int> GroundTruth::allTargetOnsets() const
{
    // The quiet hits are appended behind the others, so the sort is needed: betweenHitPassages
    // treats neighbours in this list as successive hits.
    std::vector<int> all (targetOnsets);
    all.insert (all.end(), quietTargetOnsets.begin(), quietTargetOnsets.end());
    std::sort (all.begin(), all.end());
    return all;
}

double RunScores::restAttenuationDb() const
{
    // The 0 dB for missing input energy is a placeholder, not a measurement. Aggregate::add
    // therefore tests the energy itself before it uses this figure.
    return restInputEnergy > 0.0 ? energyDb (restOutputEnergy, restInputEnergy) : 0.0;
}

double RunScores::betweenAttenuationDb() const
{
    return betweenInputEnergy > 0.0 ? energyDb (betweenOutputEnergy, betweenInputEnergy) : 0.0;
}

// Works on pairs of successive hits, so fewer than two hits give no passage and the stretch after
// the last hit is not covered.
std::vector<juce::Range<int>> betweenHitPassages (const GroundTruth& truth, int length, const ScoringRules& rules)
{
    const auto samplesOf = [&] (double ms) { return (int) std::lround (ms * 0.001 * rules.sampleRate); };
    const auto onsets = truth.allTargetOnsets();
    std::vector<juce::Range<int>> passages;
    for (size_t h = 0; h + 1 < onsets.size(); ++h)
    {
        auto start = onsets[h] + samplesOf (rules.betweenAfterMs);
        // The hit's own ring: its sounding stretch starts at its onset.
        for (const auto stretch : truth.targetSounding)
            if (stretch.getStart() == onsets[h])
                start = std::max (start, stretch.getEnd());
        // juce::Range turns an end before the start into an empty range, which the length test
        // below drops. At 48 kHz with the default rules, onsets 0 and 24000 and a ring up to 10000
        // leave 10000 to 23040; onsets 3000 apart leave nothing.
        juce::Range<int> gap (start, std::min (onsets[h + 1] - samplesOf (rules.betweenBeforeMs), length));

        // What is left once the rest passages are cut out of it.
        std::vector<juce::Range<int>> pieces { gap };
        for (const auto rest : truth.restPassages)
        {
            // Each rest cuts all pieces left by the rests before it. A rest from 120 to 150 splits
            // a piece from 100 to 200 into 100 to 120 and 150 to 200; a rest covering the piece
            // removes it.
            std::vector<juce::Range<int>> kept;
            for (const auto piece : pieces)
            {
                if (! piece.intersects (rest))
                {
                    kept.push_back (piece);
                    continue;
                }
                if (piece.getStart() < rest.getStart())
                    kept.push_back ({ piece.getStart(), rest.getStart() });
                if (rest.getEnd() < piece.getEnd())
                    kept.push_back ({ rest.getEnd(), piece.getEnd() });
            }
            pieces = std::move (kept);
        }
        for (const auto piece : pieces)
            if (piece.getLength() >= samplesOf (rules.betweenShortestMs))
                passages.push_back (piece);
    }
    return passages;
}

RunScores scoreRun (const GroundTruth& truth, const float* input, const float* output, const float* gain,
                    int length, const ScoringRules& rules)
{
    const auto samplesOf = [&] (double ms) { return (int) std::lround (ms * 0.001 * rules.sampleRate); };
    // The upper limit is length, not length - 1, because clamped values also serve as exclusive
    // ends.
    const auto clampToTrack = [length] (int i) { return std::clamp (i, 0, length); };

    RunScores scores;
    scores.samples = length;
    scores.targetSoundingSamples = truth.targetSoundingSamples;

    const auto passes = [&] (int onset) {
        const auto from = clampToTrack (onset - samplesOf (rules.passBeforeMs));
        // The added 1 makes the last sample of the window count: 10 ms either side at 48 kHz is
        // 961 samples.
        const auto to = clampToTrack (onset + samplesOf (rules.passAfterMs) + 1);
        return maxOf (gain, from, to) >= rules.passGain;
    };
    for (const auto onset : truth.quietTargetOnsets)
        if (onset < length)
        {
            ++scores.quietTargets;
            scores.quietPassed += passes (onset) ? 1 : 0;
        }

    for (const auto onset : truth.targetOnsets)
    {
        // A hit beyond the end of the track is left out of the total, so it does not count as
        // lost.
        if (onset >= length)
            continue;
        ++scores.targets;
        if (! passes (onset))
            continue;
        ++scores.passed;

        // The attack is judged on the hits that pass: a lost hit is counted as lost,
        // not as a hit with its attack gone.
        const auto attackEnd = clampToTrack (onset + samplesOf (rules.attackMs));
        // A silent attack has no meaningful ratio and adds no entry, so attackLossDb can be
        // shorter than the count of passed hits.
        const auto in = energy (input, onset, attackEnd);
        if (in > 0.0)
            scores.attackLossDb.push_back (energyDb (energy (output, onset, attackEnd), in));
    }

    const auto everyTarget = truth.allTargetOnsets();
    for (size_t e = 0; e < truth.bleedEvents.size(); ++e)
    {
        const auto onset = truth.bleedEvents[e];
        if (onset >= length)
            continue;
        // Counted before the tests below, so bleedEvents minus bleedJudged is the number of events
        // left out.
        ++scores.bleedEvents;
        const auto tailStart = onset - samplesOf (rules.targetTailMs);
        if (std::any_of (everyTarget.begin(), everyTarget.end(), [&] (int t) { return t >= tailStart && t < onset; }))
            continue;
        // With the defaults this reaches 60 ms back. A stretch that starts after the bleed onset
        // does not exclude the event.
        const auto quietFrom = onset - samplesOf (rules.eventBeforeMs + rules.targetQuietMs);
        if (std::any_of (truth.targetSounding.begin(), truth.targetSounding.end(),
                         [&] (juce::Range<int> r) { return r.getEnd() > quietFrom && r.getStart() <= onset; }))
            continue;
        const auto windowStart = clampToTrack (onset - samplesOf (rules.eventBeforeMs));
        const auto windowEnd = clampToTrack (onset + samplesOf (rules.eventAfterMs) + 1);
        // Near the start of the track the lead-in shrinks: at 48 kHz with the defaults, onset 600
        // has 120 samples of it and is judged, while onset 300 has none and is skipped.
        const auto beforeStart = clampToTrack (windowStart - samplesOf (rules.eventBeforeMs));
        if (beforeStart == windowStart)
            continue; // too close to the start of the track to judge
        ++scores.bleedJudged;
        auto& tally = scores.bleedBySource[e < truth.bleedSources.size() ? truth.bleedSources[e] : juce::String ("?")];
        ++tally.judged;
        if (maxOf (gain, windowStart, windowEnd) >= rules.openedGain)
        {
            ++scores.bleedOpened;
            ++tally.opened;
            // Uses the minimum, so a single dip below openedGain in the lead-in means the gate
            // reopened. Held-open events are a subset of the opened ones.
            if (minOf (gain, beforeStart, windowStart) >= rules.openedGain)
            {
                ++scores.bleedHeldOpen;
                ++tally.heldOpen;
            }
        }
    }

    for (const auto passage : truth.restPassages)
    {
        const auto start = clampToTrack (passage.getStart()), end = clampToTrack (passage.getEnd());
        scores.restInputEnergy += energy (input, start, end);
        scores.restOutputEnergy += energy (output, start, end);
    }
    for (const auto passage : betweenHitPassages (truth, length, rules))
    {
        const auto start = clampToTrack (passage.getStart()), end = clampToTrack (passage.getEnd());
        scores.betweenInputEnergy += energy (input, start, end);
        scores.betweenOutputEnergy += energy (output, start, end);
    }

    scores.openSamples = std::count_if (gain, gain + length, [&] (float g) { return g >= rules.openGain; });
    return scores;
}

std::vector<float> gainFromOutput (const float* input, const float* output, int length, double sampleRate,
                                   double windowMs)
{
    // Running sums over a centred window; in double, so that the subtraction stays exact enough.
    const auto half = std::max (1, (int) std::lround (windowMs * 0.001 * sampleRate / 2.0));
    // A mean square of -100 dBFS times the window's sample count, to be comparable with the sums.
    // 1 ms at 48 kHz gives half = 24 and 49 samples.
    const auto quietEnergy = std::pow (10.0, -100.0 / 10.0) * (2 * half + 1);
    std::vector<float> gain ((size_t) std::max (0, length), 1.0f);
    double sumIn = 0.0, sumOut = 0.0;
    // Loads only the samples before index half; the one at half enters in the first pass of the
    // main loop.
    for (int i = 0; i < std::min (half, length); ++i)
    {
        sumIn += (double) input[i] * input[i];
        sumOut += (double) output[i] * output[i];
    }
    float held = 1.0f;
    for (int n = 0; n < length; ++n)
    {
        if (const auto entering = n + half; entering < length)
        {
            sumIn += (double) input[entering] * input[entering];
            sumOut += (double) output[entering] * output[entering];
        }
        // Keeps the window at n - half to n + half. Near the track's ends it holds fewer samples,
        // in both sums alike.
        if (const auto leaving = n - half - 1; leaving >= 0)
        {
            sumIn -= (double) input[leaving] * input[leaving];
            sumOut -= (double) output[leaving] * output[leaving];
        }
        // Rounding in the subtraction can leave sumOut slightly negative, which would make the
        // square root NaN. The cap limits the gain to 2, and quiet input keeps the last value, 1
        // at the start.
        if (sumIn > quietEnergy)
            held = (float) std::min (2.0, std::sqrt (std::max (0.0, sumOut) / sumIn));
        gain[(size_t) n] = held;
    }
    return gain;
}

void Aggregate::add (const RunScores& run)
{
    ++runs;
    targets += run.targets;
    passed += run.passed;
    quietTargets += run.quietTargets;
    quietPassed += run.quietPassed;
    for (const auto loss : run.attackLossDb)
    {
        // The first loss replaces the initial 0; otherwise a set of purely positive values would
        // report 0 as its worst.
        attackWorstDb = attackCount == 0 ? loss : std::min (attackWorstDb, loss);
        attackSumDb += loss;
        ++attackCount;
    }
    bleedEvents += run.bleedEvents;
    bleedJudged += run.bleedJudged;
    bleedOpened += run.bleedOpened;
    bleedHeldOpen += run.bleedHeldOpen;
    addTallies (bleedBySource, run.bleedBySource);
    // Runs without input energy in their rests stay out of the mean, as their 0 dB would look like
    // a gate that attenuates nothing.
    if (run.restInputEnergy > 0.0)
    {
        const auto db = run.restAttenuationDb();
        restSumDb += db;
        // The least negative figure is the worst, hence max: of -40 and -25 dB, -25 is kept.
        restWorstDb = std::max (restWorstDb, db);
        ++restRuns;
    }
    if (run.betweenInputEnergy > 0.0)
    {
        const auto db = run.betweenAttenuationDb();
        betweenSumDb += db;
        betweenWorstDb = std::max (betweenWorstDb, db);
        ++betweenRuns;
    }
    samples += run.samples;
    openSamples += run.openSamples;
    targetSoundingSamples += run.targetSoundingSamples;
}

void Aggregate::add (const Aggregate& other)
{
    runs += other.runs;
    targets += other.targets;
    passed += other.passed;
    quietTargets += other.quietTargets;
    quietPassed += other.quietPassed;
    // Must come before attackCount is increased, since a count of 0 is what tells that
    // attackWorstDb holds no measurement yet.
    if (other.attackCount > 0)
        attackWorstDb = attackCount == 0 ? other.attackWorstDb : std::min (attackWorstDb, other.attackWorstDb);
    attackCount += other.attackCount;
    attackSumDb += other.attackSumDb;
    bleedEvents += other.bleedEvents;
    bleedJudged += other.bleedJudged;
    bleedOpened += other.bleedOpened;
    bleedHeldOpen += other.bleedHeldOpen;
    addTallies (bleedBySource, other.bleedBySource);
    restRuns += other.restRuns;
    restSumDb += other.restSumDb;
    // An aggregate without rest runs still holds -1000 here, which max ignores.
    restWorstDb = std::max (restWorstDb, other.restWorstDb);
    betweenRuns += other.betweenRuns;
    betweenSumDb += other.betweenSumDb;
    betweenWorstDb = std::max (betweenWorstDb, other.betweenWorstDb);
    samples += other.samples;
    openSamples += other.openSamples;
    targetSoundingSamples += other.targetSoundingSamples;
}
} // namespace zolv::eval

/*
 * Feeds the learn engine hand-made classifier and detector values, sample by sample, and reads
 * back its status, its active profile and the copy kept for saving. Requests and loaded profiles
 * reach the audio side when a chunk begins, so Rig calls beginChunk ahead of the first sample of
 * each chunk and can force an early boundary. The first group of tests follows a learning run:
 * which hits count, what ends it and what it leaves. The second follows profiles handed between
 * the loading side and the audio side, in one case with a real second thread.
 */
#include "engine/DspHelpers.h"
#include "engine/LearnEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
// The two constants below, and the sample counts written out in some tests, such as 480000 for ten
// seconds, are worked out for this rate. Change them together.
constexpr double sampleRate = 48000.0;
constexpr int hitLength = 960;        // 20 ms
constexpr int samplesPerMs = 48;

/** What the classifier and the detector say about one sample. */
struct SampleInputs
{
    FeatureFrame frame;
    DetectorLevels levels;
    ScoreVerdict verdict;
};

// Sets the strong and weak levels even for silence, because kick() builds on this. The capture
// test counts on strong being 0.5, which makes the required score 0.6.
SampleInputs quiet()
{
    SampleInputs s;
    s.verdict.strongLevel = 0.5f;
    s.verdict.weakLevel = 0.4f;
    return s;
}

/** A clean kick as the classifier sees it: loud low band, confident score. */
SampleInputs kick()
{
    auto s = quiet();
    s.frame.low = 1.0f;
    s.frame.mid = 0.4f;
    s.frame.high = 0.05f;
    // The bands add up to 1 + 0.4 + 0.05 = 1.45, so the shares are about 0.69 and 0.28. These and
    // highToMid, 0.05 / 0.4 = 0.125, are entered by hand and must follow any change to the bands;
    // the feature test expects the same figures.
    s.frame.lowShare = 1.0f / 1.45f;
    s.frame.midShare = 0.4f / 1.45f;
    s.frame.centroid = 221.0f;
    s.frame.highToMid = 0.125f;
    s.frame.subDecay = 0.3f;
    s.frame.transientness = 0.2f;
    // 0.5 is about -6 dB, well above Rig's -24 dB threshold and below clipping.
    s.levels.slow = s.levels.fast = s.levels.audio = 0.5f;
    s.levels.transientness = 0.2f;
    s.verdict.judgedScore = 0.9f;
    s.verdict.weak = s.verdict.strong = true;
    return s;
}

TuningSnapshot defaultTuning()
{
    TuningSnapshot t;
    t.values[(size_t) influence] = 100.0f;
    return t;
}

LearnProfile markerProfile (int k)
{
    // Every field derives from k, so a torn copy shows.
    LearnProfile p;
    // Mode 2 keeps these profiles apart from learned ones, since the runs here are made in kick
    // mode, which reports 1.
    p.mode = 2;
    // Gives 3 to 10 hits, always enough for a valid profile: k = 6 gives 9, k = 8 gives 3.
    p.hits = 3 + k % 8;
    // The mean is negative for k above zero, which no hit shape in these tests can produce; the
    // race test relies on that sign. For k = 6 and f = 2 the record is { 6, -8, 6 }.
    for (int f = 0; f < numLearnFeatures; ++f)
        p.stats[(size_t) f] = { k, -(double) k - f, (double) k };
    // Comes last, once the fields are filled in. The valid flag is not set by hand here, yet
    // expectSameProfile compares it with the engine's copy.
    p.normalise();
    return p;
}

/** Drives an engine sample by sample in chunks, as the processor does. */
struct Rig
{
    // Declared before the engine, so it is initialised by the time the callback exists. A plain
    // int will do because Rig runs on one thread; the race test uses an atomic.
    int notifications = 0;
    // The callback holds this Rig's address, so a Rig must not be copied or moved.
    LearnEngine engine { [this] { ++notifications; } };
    GateChunkValues gate;
    TuningSnapshot tuning = defaultTuning();
    GateMode mode = GateMode::kick;
    float thresholdDb = -24.0f;
    int chunkSize = 480;
    int inChunk = 0;

    // The gate gains are worked out once from the initial threshold: -24 dB, and -26 dB for the
    // lower one. Changing thresholdDb afterwards alters what beginChunk gets but not these.
    Rig()
    {
        gate.thresholdGain = decibelsToGain (thresholdDb);
        gate.lowerGain = decibelsToGain (thresholdDb - 2.0f);
        engine.prepare (sampleRate);
    }

    void sample (const SampleInputs& in)
    {
        // Mode, tuning and threshold are handed over only here, so a change made in the middle of
        // a chunk waits for the next one.
        if (inChunk == 0)
            engine.beginChunk (mode, tuning, thresholdDb);
        engine.processSample (in.frame, in.levels, in.verdict, gate);
        inChunk = (inChunk + 1) % chunkSize;
    }

    void silence (int samples)
    {
        const auto q = quiet();
        for (int i = 0; i < samples; ++i)
            sample (q);
    }

    void hit (const SampleInputs& shape = kick(), int length = hitLength)
    {
        for (int i = 0; i < length; ++i)
        {
            // An onset in the shape is passed on for the first sample only. Left on for the whole
            // hit, it would announce a new onset at every sample.
            auto s = shape;
            s.levels.onset = shape.levels.onset && i == 0;
            sample (s);
        }
    }

    /** A hit followed by quiet, `periodMs` long in all. */
    void hitPeriod (int periodMs, const SampleInputs& shape = kick())
    {
        // 200 ms is 9600 samples: 960 of hit and 8640 of quiet. A period under 20 ms gives a
        // negative count, which adds no quiet and does not shorten the hit.
        hit (shape);
        silence (periodMs * samplesPerMs - hitLength);
    }

    /** The next sample starts a chunk, so that a request or a switch takes effect there. */
    void nextChunk() { inChunk = 0; }

    // This only places the request; the run begins with the next sample fed, which opens a chunk.
    void start() { engine.requestLearnStart(); nextChunk(); }
    void switchMode (GateMode m) { mode = m; nextChunk(); }

    LearnStatus::Values status() const { return engine.getStatus().read(); }
    const LearnProfile& profile() const { return engine.getActiveProfile(); }
};

// Compares the doubles exactly. A hand-over is a copy and not a new calculation, so a tolerance
// could hide a record mixed from two profiles.
void expectSameProfile (const LearnProfile& a, const LearnProfile& b)
{
    EXPECT_EQ (a.valid, b.valid);
    EXPECT_EQ (a.mode, b.mode);
    EXPECT_EQ (a.hits, b.hits);
    for (size_t f = 0; f < a.stats.size(); ++f)
    {
        EXPECT_EQ (a.stats[f].count, b.stats[f].count) << f;
        EXPECT_EQ (a.stats[f].mean, b.stats[f].mean) << f;
        EXPECT_EQ (a.stats[f].m2, b.stats[f].m2) << f;
    }
}
} // namespace

TEST (LearnEngine, TenCleanKicksCountOneToTenValidFromTheThirdAndEndTheRun)
{
    Rig rig;
    // Without this the profile would be learned but not applied, and the check on the match below
    // depends on it.
    rig.tuning.learnApply = true;
    rig.start();
    // A few samples are enough to open a chunk and let the start request take effect before the
    // first hit.
    rig.silence (10);
    ASSERT_TRUE (rig.status().learning);

    for (int k = 1; k <= 10; ++k)
    {
        // 200 ms is longer than the 60 ms capture and 50 ms cooldown together, so every kick gets
        // a capture of its own.
        rig.hitPeriod (200);
        const auto s = rig.status();
        EXPECT_EQ (s.hits, k);
        EXPECT_EQ (rig.profile().hits, k);
        EXPECT_EQ (rig.profile().valid, k >= 3) << k;
        // The profile judges the very next samples once it is valid.
        EXPECT_EQ (rig.engine.getMatch().applied, k >= 3) << k;
        EXPECT_EQ (s.learning, k < 10) << k;
        EXPECT_EQ (s.mode, 1);
    }

    // Further kicks are not learned once the run has ended.
    rig.hitPeriod (200);
    EXPECT_EQ (rig.profile().hits, 10);
    EXPECT_EQ (rig.engine.getProfileForSaving().hits, 10);
    EXPECT_TRUE (rig.engine.getProfileForSaving().valid);
}

TEST (LearnEngine, IdenticalHitsGiveTheirFeaturesAndConfidence97_2)
{
    Rig rig;
    rig.start();
    for (int k = 0; k < 10; ++k)
        rig.hitPeriod (200);

    const auto& p = rig.profile();
    ASSERT_EQ (p.hits, 10);

    // The capture lasts 60 ms: 20 ms of kick, 40 ms of quiet.
    const double expected[numLearnFeatures] = { 1.0 / 1.45, 0.4 / 1.45, 221.0, 0.2, 0.3 / 3.0, 0.125 };
    // The fifth expected value is 0.3 / 3 because that feature is averaged over the whole capture,
    // a third of which is kick. The others keep the kick's own value, undiluted by the quiet that
    // follows.
    for (int f = 0; f < numLearnFeatures; ++f)
    {
        EXPECT_EQ (p.stats[(size_t) f].count, 10) << learnFeatureNames()[(size_t) f];
        // The tolerance grows with values above one: 221 is allowed about 0.002, the small ratios
        // 0.00001.
        EXPECT_NEAR (p.stats[(size_t) f].mean, expected[f], 1.0e-5 * std::max (1.0, expected[f])) << learnFeatureNames()[(size_t) f];
        // Identical hits have no spread, so the sum of squared deviations stays at zero apart from
        // rounding.
        EXPECT_NEAR (p.stats[(size_t) f].m2, 0.0, 1.0e-9) << learnFeatureNames()[(size_t) f];
    }

    EXPECT_NEAR (rig.status().confidence, 97.2f, 0.01f);
}

TEST (LearnEngine, TenSilentSecondsEndTheRunWithAnEmptyProfile)
{
    Rig rig;
    // A profile is loaded first, so the empty result at the end shows that a new run drops what
    // was there before.
    rig.engine.loadProfile (markerProfile (5));
    rig.start();
    // One sample short of ten seconds, so the single sample fed below has to be the one that ends
    // the run.
    rig.silence (480000 - 1);
    EXPECT_TRUE (rig.status().learning);

    // Counted just before the last sample, so that the increase belongs to the time limit and not
    // to the load or the start.
    const auto before = rig.notifications;
    rig.silence (1);
    const auto s = rig.status();
    EXPECT_FALSE (s.learning);
    EXPECT_FALSE (s.hasProfile);
    EXPECT_EQ (s.hits, 0);
    EXPECT_EQ (s.mode, 0);
    EXPECT_GT (rig.notifications, before);
    expectSameProfile (rig.profile(), LearnProfile {});
    expectSameProfile (rig.engine.getProfileForSaving(), LearnProfile {});
}

TEST (LearnEngine, SwitchingModeEndsTheRunAndKeepsItsHits)
{
    for (auto other : { GateMode::snare, GateMode::toms, GateMode::basic })
    {
        Rig rig;
        rig.start();
        rig.hitPeriod (200);
        rig.hitPeriod (200);
        ASSERT_TRUE (rig.status().learning);

        rig.switchMode (other);
        // One sample opens the chunk that sees the new mode, and the run must be over by then.
        rig.silence (1);
        const auto s = rig.status();
        EXPECT_FALSE (s.learning) << (int) other;
        EXPECT_EQ (s.hits, 2);
        // The mode reported is that of the hits, kick, and not the one switched to.
        EXPECT_EQ (s.mode, 1);

        // The other mode's hits are not learned.
        rig.hitPeriod (200);
        EXPECT_EQ (rig.profile().hits, 2);
        EXPECT_EQ (rig.profile().mode, 1);
    }
}

TEST (LearnEngine, HitsInsideTheCaptureAndCooldownCountOnce)
{
    // The capture takes 60 ms and is followed by 50 ms of cooldown.
    struct Case { int gapMs; int hits; };
    // Measured from the first onset, the capture runs to 60 ms and the cooldown to 110 ms. A
    // second hit at 40 ms falls in the capture and one at 80 ms in the cooldown; both are over
    // before 110 ms. One at 120 ms counts.
    for (const auto& c : { Case { 40, 1 }, Case { 80, 1 }, Case { 120, 2 } })
    {
        Rig rig;
        rig.start();
        rig.hitPeriod (c.gapMs);
        // The long period gives the second hit time to finish its capture before the count is
        // read.
        rig.hitPeriod (300);
        EXPECT_EQ (rig.profile().hits, c.hits) << c.gapMs;
    }
}

TEST (LearnEngine, OnlyConfidentCleanHitsAboveTheThresholdAreCaptured)
{
    struct Case { const char* name; std::function<void (SampleInputs&)> change; int hits; };
    // Each case changes one condition of a kick that would be captured. The score needed is strong
    // + 0.1, so 0.5 asks for 0.6, while 0.9 would ask for 1.0 and is held at 0.95. A level of
    // -34.5 dB is 10.5 dB under the threshold. Followers at 0.01 are at -40 dB, below both gate
    // gains, yet an onset or the fast follower alone still lets the hit in.
    const Case cases[] = {
        { "clean kick", [] (SampleInputs&) {}, 1 },
        { "score under strong + 0.1", [] (SampleInputs& s) { s.verdict.judgedScore = 0.59f; }, 0 },
        { "score at strong + 0.1", [] (SampleInputs& s) { s.verdict.judgedScore = 0.6f; }, 1 },
        { "requirement capped at 0.95", [] (SampleInputs& s) { s.verdict.strongLevel = 0.9f; s.verdict.judgedScore = 0.95f; }, 1 },
        { "score under the cap", [] (SampleInputs& s) { s.verdict.strongLevel = 0.9f; s.verdict.judgedScore = 0.94f; }, 0 },
        { "clipping", [] (SampleInputs& s) { s.levels.audio = 0.98f; }, 0 },
        { "10 dB under the threshold", [] (SampleInputs& s) { s.levels.audio = decibelsToGain (-34.5f); }, 0 },
        { "cymbals", [] (SampleInputs& s) { s.frame.cymbalLikelihood = 0.35f; }, 0 },
        { "detector quiet", [] (SampleInputs& s) { s.levels.slow = s.levels.fast = 0.01f; }, 0 },
        { "detector quiet but an onset", [] (SampleInputs& s) { s.levels.slow = s.levels.fast = 0.01f; s.levels.onset = true; }, 1 },
        { "fast follower alone", [] (SampleInputs& s) { s.levels.slow = 0.01f; }, 1 },
    };

    for (const auto& c : cases)
    {
        // A new engine for each case, so no hit or cooldown carries over.
        Rig rig;
        rig.start();
        auto shape = kick();
        c.change (shape);
        rig.hitPeriod (200, shape);
        EXPECT_EQ (rig.profile().hits, c.hits) << c.name;
    }
}

TEST (LearnEngine, StartInBasicStartsNothingAndKeepsTheProfile)
{
    Rig rig;
    const auto loaded = markerProfile (4);
    rig.engine.loadProfile (loaded);
    rig.switchMode (GateMode::basic);
    // Lets the loaded profile and the mode take effect first, so that their notifications are not
    // counted below.
    rig.silence (1);

    const auto before = rig.notifications;
    rig.start();
    // Exactly one chunk, so the request is carried out once and the notification count can be
    // exact.
    rig.silence (480);

    const auto s = rig.status();
    EXPECT_FALSE (s.learning);
    EXPECT_TRUE (s.hasProfile);
    EXPECT_EQ (s.hits, loaded.hits);
    EXPECT_EQ (s.mode, loaded.mode);
    expectSameProfile (rig.profile(), loaded);
    expectSameProfile (rig.engine.getProfileForSaving(), loaded);
    // Once for the request and once when the audio thread has executed it, so the
    // editor's START/STOP text can follow the outcome.
    EXPECT_EQ (rig.notifications, before + 2);
}

TEST (LearnEngine, StopKeepsTheProfileAndClearEmptiesIt)
{
    Rig rig;
    rig.start();
    for (int k = 0; k < 4; ++k)
        rig.hitPeriod (200);

    rig.engine.requestLearnStop();
    rig.nextChunk();
    // A full hit after the stop: the count must stay at four.
    rig.hitPeriod (200);
    EXPECT_FALSE (rig.status().learning);
    EXPECT_EQ (rig.status().hits, 4);
    EXPECT_EQ (rig.engine.getProfileForSaving().hits, 4);

    rig.engine.requestLearnClear();
    rig.nextChunk();
    rig.silence (1);
    const auto s = rig.status();
    EXPECT_FALSE (s.hasProfile);
    EXPECT_EQ (s.hits, 0);
    EXPECT_EQ (s.mode, 0);
    EXPECT_EQ (s.confidence, 0.0f);
    expectSameProfile (rig.engine.getProfileForSaving(), LearnProfile {});
}

//==============================================================================
TEST (LearnHandOver, LoadedProfileShowsAtOnceAndIsAdoptedAtTheNextChunk)
{
    Rig rig;
    rig.start();
    rig.hitPeriod (200);
    ASSERT_TRUE (rig.status().learning);

    auto loaded = markerProfile (6);   // snare, 9 hits
    rig.engine.loadProfile (loaded);

    // Read with no sample in between, so this is what the load itself published and not the audio
    // side's answer.
    const auto s = rig.status();
    EXPECT_FALSE (s.learning);
    EXPECT_TRUE (s.hasProfile);
    EXPECT_EQ (s.hits, 9);
    EXPECT_EQ (s.mode, 2);
    EXPECT_NEAR (s.confidence, learnConfidencePercent (loaded, 9), 1.0e-4);
    expectSameProfile (rig.engine.getProfileForSaving(), loaded);
    EXPECT_EQ (rig.profile().hits, 1);   // the audio thread still runs on its own

    rig.nextChunk();
    rig.silence (1);
    expectSameProfile (rig.profile(), loaded);
    EXPECT_FALSE (rig.engine.isLearning());
    EXPECT_FALSE (rig.status().learning);
}

TEST (LearnHandOver, LoadingClampsHitsRecomputesValidityAndAnEmptyRecordClears)
{
    Rig rig;
    // k = 1 gives 4 hits and a valid record; both are then spoiled. The load must bring 25 down to
    // 10 and find the profile valid again, since ten hits exceed the three needed.
    auto wild = markerProfile (1);
    wild.hits = 25;
    wild.valid = false;
    rig.engine.loadProfile (wild);
    EXPECT_EQ (rig.status().hits, 10);
    EXPECT_TRUE (rig.engine.getProfileForSaving().valid);

    rig.engine.loadProfile (LearnProfile {});
    const auto s = rig.status();
    EXPECT_FALSE (s.hasProfile);
    EXPECT_EQ (s.hits, 0);
    EXPECT_EQ (s.mode, 0);
    EXPECT_EQ (s.confidence, 0.0f);
    rig.nextChunk();
    rig.silence (1);
    expectSameProfile (rig.profile(), LearnProfile {});
}

TEST (LearnHandOver, SaveCopyFollowsEachFinishedCapture)
{
    Rig rig;
    rig.start();
    rig.hit();
    // 20 ms of hit and 30 ms of quiet make 50 ms, which is 10 ms short of the end of the capture.
    rig.silence (30 * samplesPerMs);   // capture still running
    EXPECT_EQ (rig.engine.getProfileForSaving().hits, 0);

    rig.silence (20 * samplesPerMs);   // the capture ends 60 ms after the onset
    const auto saved = rig.engine.getProfileForSaving();
    EXPECT_EQ (saved.hits, 1);
    EXPECT_EQ (saved.mode, 1);
    // A single hit is saved but is not yet a valid profile, which takes three.
    EXPECT_FALSE (saved.valid);
    EXPECT_EQ (saved.stats[learnCentroid].count, 1);
    EXPECT_NEAR (saved.stats[learnCentroid].mean, 221.0, 1.0e-3);
}

TEST (LearnHandOver, ProfileLoadedDuringACaptureIsNotOverwrittenByIt)
{
    // The load comes after the chunk began; the capture finishing in that chunk
    // must not replace the loaded profile in the save copy.
    Rig rig;
    // One second per chunk, so the 120 ms played below stay inside the first one and the load
    // cannot be adopted before the capture has finished.
    rig.chunkSize = 48000;
    rig.start();
    rig.hit();

    const auto loaded = markerProfile (3);
    rig.engine.loadProfile (loaded);
    rig.silence (100 * samplesPerMs);
    ASSERT_EQ (rig.profile().hits, 1);   // captured into the audio thread's own profile
    expectSameProfile (rig.engine.getProfileForSaving(), loaded);

    // The boundary is where the audio side gives up its own one-hit profile for the loaded one.
    rig.nextChunk();
    rig.silence (1);
    expectSameProfile (rig.profile(), loaded);
    expectSameProfile (rig.engine.getProfileForSaving(), loaded);
    EXPECT_EQ (rig.status().hits, loaded.hits);
}

// No chunk is begun here, so prepare itself must put the waiting profile in force.
TEST (LearnHandOver, ProfileRestoredBeforePrepareIsInForceAfterIt)
{
    LearnEngine engine;
    const auto loaded = markerProfile (2);
    engine.loadProfile (loaded);
    engine.prepare (sampleRate);

    expectSameProfile (engine.getActiveProfile(), loaded);
    EXPECT_EQ (engine.getStatus().read().hits, loaded.hits);
    EXPECT_TRUE (engine.getStatus().read().hasProfile);
}

TEST (LearnHandOver, LoadsAndSavesRaceChunksWithoutTornRecords)
{
    // Atomic because notifications come from requests on this thread as well as from the audio
    // thread.
    std::atomic<int> notifications { 0 };
    LearnEngine engine ([&notifications] { notifications.fetch_add (1, std::memory_order_relaxed); });
    engine.prepare (sampleRate);

    GateChunkValues gate;
    gate.thresholdGain = decibelsToGain (-24.0f);
    gate.lowerGain = decibelsToGain (-26.0f);
    const auto tuning = defaultTuning();
    const auto hitShape = kick(), quietShape = quiet();

    std::atomic<bool> done { false };
    std::thread audio ([&] {
        int position = 0;
        while (! done.load())
        {
            engine.beginChunk (GateMode::kick, tuning, -24.0f);
            for (int i = 0; i < 480; ++i, ++position)
            {
                // The same 200 ms period as elsewhere: 960 samples of kick out of every 9600, so
                // runs started by the main loop can capture hits.
                const auto& in = (position % 9600) < hitLength ? hitShape : quietShape;
                engine.processSample (in.frame, in.levels, in.verdict, gate);
            }
        }
    });

    // Accepts two kinds of record: a marker profile whose fields all agree on one k, or a profile
    // from a kick run, possibly empty. A mixture of two records fails both.
    auto consistent = [] (const LearnProfile& p)
    {
        if (p.stats[0].mean < 0.0)   // one of ours
        {
            // The first mean is -k, so k can be recovered from it and the other fields checked
            // against it.
            const auto k = (int) -p.stats[0].mean;
            bool ok = p.mode == 2 && p.hits == 3 + k % 8 && p.valid;
            for (int f = 0; f < numLearnFeatures; ++f)
                ok = ok && p.stats[(size_t) f].count == k && p.stats[(size_t) f].mean == -(double) k - f
                     && p.stats[(size_t) f].m2 == (double) k;
            return ok;
        }
        // Each capture adds one value to every feature, so each count equals the hits. Mode 0 goes
        // with the empty profile, mode 1 with a kick run.
        bool ok = (p.mode == 0 || p.mode == 1) && p.hits >= 0 && p.hits <= 10 && p.valid == (p.hits >= 3);
        for (const auto& s : p.stats)
            ok = ok && s.count == p.hits;
        return ok;
    };

    // Failures are counted and checked once after the thread has been joined: a failing ASSERT in
    // the loop would return while the audio thread was still running.
    int inconsistent = 0;
    for (int k = 1; k <= 3000; ++k)
    {
        engine.loadProfile (markerProfile (k));
        // Starts every 5th and clears every 37th round, so both fall at changing points among the
        // loads and meet only every 185 rounds.
        if (k % 5 == 0)
            engine.requestLearnStart();
        if (k % 37 == 0)
            engine.requestLearnClear();
        if (! consistent (engine.getProfileForSaving()))
            ++inconsistent;
        const auto s = engine.getStatus().read();
        if (s.hits < 0 || s.hits > 10)
            ++inconsistent;
        if (k % 100 == 0)
            std::this_thread::yield();
    }

    // Must come before the join, as the audio thread leaves its loop only when it sees this flag.
    done.store (true);
    audio.join();
    EXPECT_EQ (inconsistent, 0);

    // This thread plays the audio thread from here; the first chunk takes any
    // command still waiting.
    engine.beginChunk (GateMode::kick, tuning, -24.0f);
    // 4242 lies beyond the 3000 markers used above, so a record left over from the loop cannot
    // pass for this one.
    const auto last = markerProfile (4242);
    engine.loadProfile (last);
    engine.beginChunk (GateMode::kick, tuning, -24.0f);
    expectSameProfile (engine.getActiveProfile(), last);
    expectSameProfile (engine.getProfileForSaving(), last);
}

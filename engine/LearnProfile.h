#pragma once

#include "FeatureFrame.h"
#include "GateMode.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace zolv
{
/** The six features measured on every learned hit, in the order they are stored. */
enum LearnFeature : int
{
    learnLow,
    learnMid,
    learnCentroid,
    learnOnset,
    learnSubDecay,
    learnHighToMid,
    numLearnFeatures
};

/** "LOW", "MID", "CENTROID", "ONSET", "SUBDECAY", "HITOMID", indexed by LearnFeature. */
const std::array<const char*, numLearnFeatures>& learnFeatureNames();

/** Running mean and spread of one feature (Welford's update). */
struct FeatureStats
{
    std::int32_t count = 0;
    double mean = 0.0;
    double m2 = 0.0;

    void add (double value) noexcept;

    /** The sample standard deviation, never below `floor`. Too few values, or a
        spread that is not a finite positive number (a damaged saved profile), give
        the floor itself. */
    double standardDeviation (double floor) const noexcept;
};

/** What LEARN has measured for one drum: a fixed-size record, copied whole between
    the threads. */
struct LearnProfile
{
    static constexpr int maxHits = 10;
    static constexpr int minHitsForValid = 3;

    bool valid = false;
    std::int32_t mode = 0;   // 1 "Kick", 2 "Snare", 3 "Toms"; 0 when empty
    std::int32_t hits = 0;   // 0..10
    std::array<FeatureStats, numLearnFeatures> stats {};

    /** Whether hits and mode make a usable profile (what `valid` should say). */
    bool qualifies() const noexcept { return hits >= minHitsForValid && mode >= 1 && mode <= 3; }

    /** Clamps hits to 0..10 and recomputes `valid`, as a loaded record needs. */
    void normalise() noexcept;
};

/** Confidence in percent. `hits` is what the status shows: the run's hits during a
    run, the profile's otherwise. A valid profile combines the spread of its centroid,
    onset and sub-decay with the number of hits; any other counts hits only. */
float learnConfidencePercent (const LearnProfile& profile, int hits) noexcept;

/** The learn status the editor shows. The audio thread writes it (and a state load
    on the message thread); the editor reads it when it handles a change message.
    Each field is independent, so a reader may combine values of two updates. */
struct LearnStatus
{
    struct Values
    {
        bool learning = false;
        bool hasProfile = false;
        int hits = 0;
        float elapsedSeconds = 0.0f;
        int mode = 0;
        float confidence = 0.0f;   // percent
    };

    Values read() const noexcept;
    void write (const Values& values) noexcept;

    std::atomic<bool> learning { false };
    std::atomic<bool> hasProfile { false };
    std::atomic<int> hits { 0 };
    std::atomic<float> elapsedSeconds { 0.0f };
    std::atomic<int> mode { 0 };
    std::atomic<float> confidence { 0.0f };
};

/** A learn request from the editor to the audio thread, taken at the next chunk. */
struct LearnCommand
{
    enum Code : int
    {
        none = 0,
        start = 1,
        stop = 2,
        clear = 3
    };

    void post (Code code) noexcept { value.store (code); }
    /** Takes the pending request, leaving none. */
    Code take() noexcept { return static_cast<Code> (value.exchange (none)); }

    std::atomic<int> value { none };
};
} // namespace zolv

namespace zolv::dsp
{
/** How close one current value is to a learned feature: 1 at the mean, falling
    linearly to 0 at 1.75 standard deviations away. */
float featureMatchScore (float value, double mean, double standardDeviation) noexcept;

/** A judged instrument score after the learned profile has had its say. */
struct LearnJudgement
{
    float score = 0.0f;
    bool veto = false;
};

/** Lowers the score by up to 55 % of the mismatch, weighted by the strength s; a
    match below 0.6 s vetoes the hit outright. */
LearnJudgement scaleByMatch (float judgedScore, float match, float strength) noexcept;

/** The learned profile prepared for the per-sample judgement of one chunk: the
    weighted features of the current mode with their means and spreads. */
struct ProfileMatch
{
    struct Term
    {
        LearnFeature feature = learnLow;
        float weight = 0.0f;
        float mean = 0.0f;
        float spread = 1.0f;   // 1.75 standard deviations
    };

    static constexpr int numTerms = 5;

    bool applied = false;      // LEARN is on and the profile fits the current mode
    float strength = 0.0f;
    std::array<Term, numTerms> terms {};

    /** The weighted match of this sample's features, 0..1; 1 when not applied. */
    float match (const FeatureFrame& frame) const noexcept;

    LearnJudgement judge (float judgedScore, const FeatureFrame& frame) const noexcept
    {
        return judgeWith (judgedScore, applied ? match (frame) : 1.0f);
    }

    /** The same with a match measured beforehand (held over a few samples in MIXING). */
    LearnJudgement judgeWith (float judgedScore, float matchValue) const noexcept
    {
        if (! applied)
            return { judgedScore < 0.0f ? 0.0f : (judgedScore > 1.0f ? 1.0f : judgedScore), false };
        return scaleByMatch (judgedScore, matchValue, strength);
    }
};

/** Prepares the match for "Mode" `mode`. It applies only when LEARN is on and the
    profile is valid, has at least three hits and was learned in this mode.
    `influence` is the "INFLUENCE" tuning value (0..200). */
ProfileMatch makeProfileMatch (const LearnProfile& profile, GateMode mode, bool learnApply, float influence) noexcept;

/** The current value of a feature as the match compares it. */
float currentFeatureValue (const FeatureFrame& frame, LearnFeature feature) noexcept;
} // namespace zolv::dsp

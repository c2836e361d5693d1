#pragma once

// The least each drum mode must achieve on the evaluation's scenarios, checked by
// zolv-eval --check-floors (CTest runs it with --quick). They hold what the engine
// does today, with a margin: raise them as the classifier improves, towards the goals
// below. A floor that a change breaks is a regression to look at, not to loosen.

namespace zolv::eval
{
/** What the team aims for with each drum's Starting Point preset. */
struct Goals
{
    static constexpr double hitsPassedPercent = 100.0;
    static constexpr double bleedOpenedPercent = 5.0;  // at most
    static constexpr double restAttenuationDb = -30.0; // at most (more negative is better)
};

struct Floor
{
    const char* mode;                 // "Kick", "Snare", "Toms"
    const char* configuration;        // a row label of the tables
    double minHitsPassedPercent;
    double maxBleedOpenedPercent;
    double maxRestMeanDb;             // mean attenuation of the rest passages, at most this
    double maxBleedOpenedOverBasic;   // percentage points above "Basic MIXING" at most
};

/** Set on zolv-eval --quick (one seed at 120 BPM, 8 bars), which CTest runs; the
    measured values of that run are in the comments. */
inline constexpr Floor floors[] = {
    // mode     configuration             hits    bleed%  rest dB  over Basic    measured: bleed%, rest dB, over Basic
    { "Kick",  "Starting Point LIVE",     100.0,    5.0,  -60.0,     0.0 },  // 0.0, -78.0, -65.0
    { "Kick",  "Starting Point MIXING",   100.0,    5.0,  -60.0,     0.0 },  // 0.0, -87.5, -65.0
    { "Kick",  "+LEARN MIXING",           100.0,    5.0,  -60.0,     0.0 },  // 0.0, -87.6, -65.0
    { "Snare", "Starting Point LIVE",     100.0,    8.0,  -40.0,     0.0 },  // 4.0, -50.2, -84.0
    { "Snare", "Starting Point MIXING",   100.0,    5.0,  -50.0,     0.0 },  // 0.0, -57.9, -88.0
    { "Snare", "+LEARN MIXING",           100.0,    5.0,  -50.0,     0.0 },  // 0.0, -57.9, -88.0
    { "Toms",  "Starting Point LIVE",     100.0,   75.0,   -1.0,     0.0 },  // 64.7, -1.5, -23.5
    { "Toms",  "Starting Point MIXING",   100.0,   70.0,   -1.0,     0.0 },  // 58.8, -2.1, -29.4
    { "Toms",  "+LEARN MIXING",           100.0,   70.0,   -1.0,     0.0 },  // 58.8, -2.1, -29.4
};
} // namespace zolv::eval

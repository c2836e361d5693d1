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
    { "Kick",  "Starting Point LIVE",     100.0,    5.0,  -60.0,     0.0 },  // 0.0, -112.5, -65.0
    { "Kick",  "Starting Point MIXING",   100.0,    5.0,  -60.0,     0.0 },  // 0.0, -118.9, -65.0
    { "Kick",  "+LEARN MIXING",           100.0,    5.0,  -60.0,     0.0 },  // 0.0, -118.9, -65.0
    { "Snare", "Starting Point LIVE",     100.0,    5.0,  -40.0,     0.0 },  // 2.0, -77.3, -86.0
    { "Snare", "Starting Point MIXING",   100.0,    5.0,  -50.0,     0.0 },  // 0.0, -78.7, -88.0
    { "Snare", "+LEARN MIXING",           100.0,    5.0,  -50.0,     0.0 },  // 0.0, -78.7, -88.0
    { "Toms",  "Starting Point LIVE",     100.0,   50.0,   -1.0,     0.0 },  // 41.2, -1.6, -47.1
    { "Toms",  "Starting Point MIXING",   100.0,   45.0,   -1.0,     0.0 },  // 35.3, -2.1, -52.9
    { "Toms",  "+LEARN MIXING",           100.0,   45.0,   -1.0,     0.0 },  // 35.3, -2.1, -52.9
};
} // namespace zolv::eval

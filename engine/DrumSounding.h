#pragma once

#include "GateChunkValues.h"
#include "GateDetector.h"

namespace zolv::dsp
{
/** The level conditions that say "the drum may be sounding now", each named for the
    decision it serves. e is the slow detector level, f the fast one, a the level of
    the undelayed input. */

/** e above the threshold. */
inline bool aboveThreshold (const DetectorLevels& levels, const GateChunkValues& v) noexcept
{
    return levels.slow > v.thresholdGain;
}

/** Loud enough to start a look-ahead scan: e above the threshold, or a steep onset
    with e within 6 dB of it. */
inline bool loudEnoughToScan (const DetectorLevels& levels, const GateChunkValues& v) noexcept
{
    return aboveThreshold (levels, v) || (levels.onset && levels.slow > v.farGain);
}

/** Loud enough for a drum mode to open in LIVE: e above the threshold, or, with e
    within 2 dB of it, f above the threshold or a steep onset. */
inline bool loudEnoughForLiveTrigger (const DetectorLevels& levels, const GateChunkValues& v) noexcept
{
    return aboveThreshold (levels, v)
        || ((levels.fast > v.thresholdGain || (levels.onset && levels.slow > v.farGain)) && levels.slow > v.lowerGain);
}

/** Sounding enough for the periodicity to count in the score: a scan would start, or
    f is within 2 dB of the threshold. */
inline bool soundingForPeriodicity (const DetectorLevels& levels, const GateChunkValues& v) noexcept
{
    return loudEnoughToScan (levels, v) || levels.fast > v.lowerGain;
}

/** A fresh stroke while the gate is already open: a steep onset of the input above the
    onset floor, with some level near the threshold. */
inline bool freshOnsetWhileOpen (const DetectorLevels& levels, const GateChunkValues& v) noexcept
{
    return levels.onset && levels.audio > v.onsetFloor
        && (levels.fast > v.lowerGain || levels.slow > v.farGain || levels.audio > v.thresholdGain);
}
} // namespace zolv::dsp

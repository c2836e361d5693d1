/*
 * Turns one reading of the learn status into the learn page's four texts and its bar fill.
 * describeLearnStatus builds them all from the same values, with the two helpers choosing the
 * words.
 */
#include "editor/LearnReadout.h"

#include <cmath>

namespace zolv
{
namespace
{
juce::String profileStrength (int hits)
{
    // Tested from the highest limit down, because the first match returns: 7 of 10 hits read as
    // STRONG.
    if (hits >= LearnProfile::maxHits)
        return "PROFILE COMPLETE";
    if (hits >= 6)
        return "PROFILE STRONG";
    if (hits >= LearnProfile::minHitsForValid)
        return "PROFILE READY";
    return "PROFILE WEAK";
}

juce::String modeName (int mode)
{
    switch (mode)
    {
        case 1: return "KICK";
        case 2: return "SNARE";
        case 3: return "TOMS";
        default: return "NONE";
    }
}
} // namespace

LearnReadout describeLearnStatus (const LearnStatus::Values& status)
{
    LearnReadout readout;

    // A running take hides the strength of a profile that already exists.
    if (status.learning)
        readout.status = "LEARNING " + juce::String (status.elapsedSeconds, 1) + "s";
    else if (status.hasProfile)
        readout.status = profileStrength (status.hits);
    else
        readout.status = "LEARN IDLE";

    readout.mode = "MODE: " + modeName (status.mode);
    readout.hits = "HITS: " + juce::String (status.hits) + "/" + juce::String (LearnProfile::maxHits);

    // std::lround takes halves away from zero: 97.5 % reads as 98 %.
    const auto confidence = std::isfinite (status.confidence) ? std::lround (status.confidence) : 0L;
    readout.confidence = "CONF: " + juce::String ((juce::int64) confidence) + "%";

    // More hits than the maximum still fill the bar just to 1.
    readout.progress = juce::jlimit (0.0f, 1.0f, (float) status.hits / (float) LearnProfile::maxHits);
    return readout;
}
} // namespace zolv

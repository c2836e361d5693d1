#pragma once

#include "engine/LearnProfile.h"

#include <juce_core/juce_core.h>

namespace zolv
{
/** What the learn page says about one reading of the learn status. */
struct LearnReadout
{
    juce::String status;      // "LEARNING 3.2s", "PROFILE COMPLETE" .. "PROFILE WEAK", "LEARN IDLE"
    juce::String mode;        // "MODE: KICK", "MODE: SNARE", "MODE: TOMS" or "MODE: NONE"
    juce::String hits;        // "HITS: 4/10"
    juce::String confidence;  // "CONF: 98%"
    float progress = 0.0f;    // the progress bar's fill, hits / 10 limited to 0..1
};

/** The learn page's texts and progress for a learn status. */
LearnReadout describeLearnStatus (const LearnStatus::Values& status);
} // namespace zolv

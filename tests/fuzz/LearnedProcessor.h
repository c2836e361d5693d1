#pragma once

#include "processor/ZOLVAPAudioProcessor.h"

namespace zolv::fuzz
{
/** A learn profile with distinct statistics, as a finished learn run leaves one. */
inline LearnProfile sampleLearnProfile()
{
    LearnProfile profile;
    profile.mode = 2;
    profile.hits = 6;
    for (size_t i = 0; i < profile.stats.size(); ++i)
        profile.stats[i] = { 6, 0.25 * (double) (i + 1), 0.125 * (double) i };
    profile.normalise();
    return profile;
}

/** The session document of a fresh processor holding sampleLearnProfile. */
inline juce::MemoryBlock learnedStateDocument (ZOLVAPAudioProcessor& freshProcessor)
{
    freshProcessor.loadLearnProfile (sampleLearnProfile());
    juce::MemoryBlock block;
    freshProcessor.getStateInformation (block);
    return block;
}
} // namespace zolv::fuzz

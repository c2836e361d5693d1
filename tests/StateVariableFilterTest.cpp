/*
 * Feeds one signal through JUCE's TPT state variable filter and the project's inline filter, and
 * requires equal output sample by sample. Both get the same rate, resonance and cutoff changes, so
 * their internal states must stay in step. JUCE's filter has its type set once; the inline one
 * gets it from the method called.
 */
#include "engine/StateVariableFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

using namespace zolv::dsp;

// The inline filter replaced the framework's on the audio path; every output bit
// must stay what it was, also across cutoff changes in the middle of a signal.
TEST (StateVariableFilter, MatchesTheFrameworkFilterBitForBit)
{
    struct Case { double sampleRate; float firstHz, secondHz; bool highPass; };
    const Case cases[] = {
        { 48000.0, 1000.0f, 350.0f, true },
        { 44100.0, 40.0f, 12000.0f, false },
        { 96000.0, 330.0f, 331.5f, true },
        { 8000.0, 3900.0f, 20.0f, false },
    };

    for (const auto& c : cases)
    {
        juce::dsp::StateVariableTPTFilter<float> reference;
        reference.prepare ({ c.sampleRate, 64, 1 });
        reference.setType (c.highPass ? juce::dsp::StateVariableTPTFilterType::highpass
                                      : juce::dsp::StateVariableTPTFilterType::lowpass);
        reference.setResonance (1.0f / std::sqrt (2.0f));
        reference.setCutoffFrequency (c.firstHz);

        StateVariableFilter filter;
        filter.prepare (c.sampleRate);
        filter.setResonance (1.0f / std::sqrt (2.0f));
        filter.setCutoffFrequency (c.firstHz);

        // The fixed seed gives each case the same noise, so a failure repeats at the same sample.
        juce::Random random (11);
        for (int i = 0; i < 4000; ++i)
        {
            // Neither filter is reset here: sample 2000 starts from the state that the first
            // cutoff left behind.
            if (i == 2000)
            {
                reference.setCutoffFrequency (c.secondHz);
                filter.setCutoffFrequency (c.secondHz);
            }
            // Noise from -1 to 1, with 0.8 added for the first 20 of every 300 samples, so sudden
            // steps and peaks near 1.8 are covered too.
            const auto x = random.nextFloat() * 2.0f - 1.0f + (i % 300 < 20 ? 0.8f : 0.0f);
            const auto expected = reference.processSample (0, x);
            const auto actual = c.highPass ? filter.processHighPass (x) : filter.processLowPass (x);
            ASSERT_EQ (expected, actual) << "at " << c.sampleRate << " Hz, sample " << i;
        }
    }
}

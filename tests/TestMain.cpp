#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// Every test runs with JUCE's message manager on the main thread, as a host's
// message thread would be; no window is ever put on a desktop.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

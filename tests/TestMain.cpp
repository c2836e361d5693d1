#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

// Every test runs with JUCE's message manager on the main thread, as a host's
// message thread would be; no window is ever put on a desktop. HOME points at a
// temporary folder, so the presets a processor installs (and those of the tools the
// tests start, which inherit it) never touch the user's own folder. Without a DISPLAY,
// JUCE would connect to ":0.0" anyway, and a virtual display there that someone else
// stops would end the tests with it: ":" names no display.
int main (int argc, char** argv)
{
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":", 1);

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zolv-tests-home-" + juce::Uuid().toDashedString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

// The main thread is the message thread: JUCE's message manager lives on it and the
// tests run its dispatch loop themselves; no window is ever opened. HOME points at a
// temporary folder, so the factory presets a processor installs never touch the
// user's own preset folder.
int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zolv-tsan-home-" + juce::Uuid().toDashedString());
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

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdlib>

// No message manager here (see RealtimeSafetyTest.cpp). HOME points at a temporary
// folder so that the presets a processor installs never touch the user's own.
int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zolv-rt-tests-home-" + juce::Uuid().toDashedString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}

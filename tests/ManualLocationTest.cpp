/*
 * Checks where the manual is looked up: first below the install prefix that holds the plugin
 * binary, then below the fallback prefixes in the order given. Each test builds a small install
 * tree in a scratch folder, passes a binary path from it to findInstalledManual and compares the
 * file that comes back. The last test leaves the scratch tree and checks manualAddress against the
 * real system prefixes, so its branch depends on the machine.
 */
#include "editor/ManualLocation.h"
#include "editor/WebLinks.h"

#include <gtest/gtest.h>

namespace
{
using zolv::findInstalledManual;

/** A scratch folder standing in for install prefixes, removed afterwards. */
struct ManualLocationTest : ::testing::Test
{
    // createTempFile only picks an unused name, so the constructor has to create the folder.
    // GoogleTest builds a new fixture for each test, which keeps their trees apart.
    juce::File root = juce::File::createTempFile ("zolv-manual-location");

    ManualLocationTest() { root.createDirectory(); }
    ~ManualLocationTest() override { root.deleteRecursively(); }

    // Puts a page at the place the lookup expects below a prefix and returns it for comparison.
    // The folders are made first because writing the file does not create them.
    juce::File installManualBelow (const juce::File& prefix)
    {
        auto manual = prefix.getChildFile ("share/doc/zolv/manual.html");
        manual.getParentDirectory().createDirectory();
        manual.replaceWithText ("<html></html>");
        return manual;
    }

    // A text file is enough, as the lookup is given a path and nothing loads the binary.
    juce::File makeBinary (const juce::String& relativePath)
    {
        auto binary = root.getChildFile (relativePath);
        binary.getParentDirectory().createDirectory();
        binary.replaceWithText ("binary");
        return binary;
    }
};

// The binary's folder lies one, three and five levels below the same prefix. With no fallbacks
// given, the manual can only be found from the binary's own path.
TEST_F (ManualLocationTest, FindsTheManualBelowThePrefixOfEachInstalledFormat)
{
    const auto prefix = root.getChildFile ("prefix");
    const auto manual = installManualBelow (prefix);

    for (const auto* path : { "prefix/bin/ZOLV",
                              "prefix/lib/lv2/ZOLV.lv2/libZOLV.so",
                              "prefix/lib/vst3/ZOLV.vst3/Contents/x86_64-linux/ZOLV.so" })
        EXPECT_EQ (findInstalledManual (makeBinary (path), {}), manual) << path;
}

TEST_F (ManualLocationTest, PrefersTheNearestPrefixToTheFallbacks)
{
    const auto nearManual = installManualBelow (root.getChildFile ("opt/zolv"));
    const auto fallbackManual = installManualBelow (root.getChildFile ("usr"));
    const auto binary = makeBinary ("opt/zolv/lib/lv2/ZOLV.lv2/libZOLV.so");

    EXPECT_EQ (findInstalledManual (binary, { root.getChildFile ("usr") }), nearManual);

    // Only the page goes, its folders stay, so an empty doc folder must not stop the search from
    // reaching the fallback.
    nearManual.deleteFile();
    EXPECT_EQ (findInstalledManual (binary, { root.getChildFile ("usr") }), fallbackManual);
}

TEST_F (ManualLocationTest, UserBundlesFallBackToTheSystemPrefixesInOrder)
{
    // A bundle in ~/.vst3 has no prefix above it: /usr/local first, then /usr.
    const auto binary = makeBinary ("home/.vst3/ZOLV.vst3/Contents/x86_64-linux/ZOLV.so");
    const auto usrLocal = root.getChildFile ("usr/local");
    const auto usr = root.getChildFile ("usr");

    // Only the second fallback has a page at first, so the search must go on past usr/local. Once
    // both have one, the earlier entry wins; a lookup in reverse order would return the usr page
    // twice.
    const auto usrManual = installManualBelow (usr);
    EXPECT_EQ (findInstalledManual (binary, { usrLocal, usr }), usrManual);

    const auto usrLocalManual = installManualBelow (usrLocal);
    EXPECT_EQ (findInstalledManual (binary, { usrLocal, usr }), usrLocalManual);
}

TEST_F (ManualLocationTest, NothingInstalledGivesNoFile)
{
    const auto binary = makeBinary ("prefix/bin/ZOLV");
    EXPECT_EQ (findInstalledManual (binary, { root.getChildFile ("usr") }), juce::File());
    // An empty binary path must be accepted as well, and still gives an empty file when the
    // fallbacks have no page.
    EXPECT_EQ (findInstalledManual (juce::File(), { root.getChildFile ("usr") }), juce::File());

    // A folder where the page should be is not a page.
    root.getChildFile ("prefix/share/doc/zolv/manual.html").createDirectory();
    EXPECT_EQ (findInstalledManual (binary, {}), juce::File());
}

TEST_F (ManualLocationTest, ManualAddressIsTheInstalledPageOrTheWebPage)
{
    // The test binary is not installed, so the answer depends only on the system prefixes.
    const auto address = zolv::manualAddress();
    // With no binary, only the two fallbacks can answer, in the same order manualAddress is
    // expected to use.
    const auto installed = findInstalledManual ({}, { juce::File ("/usr/local"), juce::File ("/usr") });

    if (installed.existsAsFile())
    {
        EXPECT_TRUE (address.isLocalFile());
        EXPECT_EQ (address.getLocalFile(), installed);
    }
    else
    {
        EXPECT_EQ (address.toString (false), juce::String (zolv::links::manual));
    }
}
} // namespace

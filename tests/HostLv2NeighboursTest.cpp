// zolv-host judges the LV2 bundle it is given, not the rest of the machine: broken bundles beside
// it, or in a folder of LV2_PATH, are neither loaded nor heard of (lilv complains about every
// bundle it reads), while a fault in the plug-in's own bundle is still reported.

#include "ChildRun.h"
#include "tools/host/Lv2Complaints.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using zolv::test::TemporaryFolder;

/** LV2_PATH for the scope (the host inherits it); unset when given nothing. */
struct ScopedLv2Path
{
    explicit ScopedLv2Path (const juce::String& value)
    {
        if (const auto* old = std::getenv ("LV2_PATH"))
            previous = juce::String (old);
        hadPrevious = std::getenv ("LV2_PATH") != nullptr;
        if (value.isEmpty())
            unsetenv ("LV2_PATH");
        else
            setenv ("LV2_PATH", value.toRawUTF8(), 1);
    }

    ~ScopedLv2Path()
    {
        if (hadPrevious)
            setenv ("LV2_PATH", previous.toRawUTF8(), 1);
        else
            unsetenv ("LV2_PATH");
    }

    juce::String previous;
    bool hadPrevious = false;
};

/** A folder of bundles as a careless machine has them: ZOLV beside one without its manifest and
    one whose manifest is not Turtle. */
void addBrokenNeighbours (const juce::File& folder)
{
    ASSERT_TRUE (folder.getChildFile ("empty.lv2").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("garbled.lv2").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("garbled.lv2").getChildFile ("manifest.ttl").replaceWithText ("<not turtle at all <<\n"));
}
} // namespace

TEST (Lv2Complaints, OnlyWhatConcernsThePluginIsKept)
{
    const juce::File searched ("/opt/lv2 folder"), plugin ("/opt/lv2 folder/ZOLV.lv2");
    const juce::String uri ("https://velgar.example/plugins/zolv");
    const struct { const char* line; bool kept; } cases[] {
        { "error: failed to open file /opt/lv2 folder/other.lv2/manifest.ttl (No such file or directory)", false },
        { "lilv_world_load_file(): error: Error loading file `file:///opt/lv2%20folder/other.lv2/manifest.ttl'", false },
        { "lilv_world_load_bundle(): error: Error reading file:///opt/lv2 folder/other.lv2/manifest.ttl", false },
        { "error: /opt/lv2 folder/ZOLV.lv2/dsp.ttl:347:16: invalid IRI character `<'", true },
        { "lilv_world_load_file(): error: Error loading file `file:///opt/lv2%20folder/ZOLV.lv2/dsp.ttl'", true },
        { "lilv_plugin_instantiate(): error: Failed to instantiate plugin", true },       // names no bundle
        { "error: failed to open file /home/someone/elsewhere.lv2/manifest.ttl", true }, // outside the folders searched
        // A folder read twice (LV2_PATH listing one JUCE reads anyway): lilv names each plug-in.
        { "lilv_world_add_plugin(): warning: Reloading plugin <http://lsp-plug.in/plugins/lv2/gate_stereo>", false },
        { "lilv_world_add_plugin(): warning: Duplicate plugin <urn:other:plugin>", false },
        { "lilv_world_add_plugin(): warning: Reloading plugin <https://velgar.example/plugins/zolv>", true },
        { "lilv_plugin_get_port_by_index(): error: Plugin <https://velgar.example/plugins/zolv> is missing port 3/14", true },
    };

    juce::String captured;
    juce::StringArray expected;
    for (const auto& c : cases)
    {
        captured << c.line << "\n";
        if (c.kept)
            expected.add (c.line);
    }

    EXPECT_EQ (zolv::host::complaintsAbout (captured, uri, { plugin }, { searched }).joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST (HostLv2Neighbours, BrokenBundlesBesideItAreNotItsBusiness)
{
    const juce::File built (ZOLV_LV2_BUNDLE);
    if (! built.exists())
        GTEST_SKIP() << "no LV2 bundle at " << ZOLV_LV2_BUNDLE << " (build ZOLV_LV2)";

    const TemporaryFolder folder ("zolv-lv2-neighbours");
    const auto bundle = folder / "ZOLV.lv2";
    ASSERT_TRUE (built.createSymbolicLink (bundle, false));
    addBrokenNeighbours (folder.folder);

    // A home whose ~/.lv2, one of the folders JUCE's LV2 host always reads, is as careless.
    const TemporaryFolder home ("zolv-lv2-home");
    ASSERT_TRUE ((home / ".lv2").createDirectory());
    addBrokenNeighbours (home / ".lv2");

    const struct { const char* label; juce::StringArray arguments; const char* expected; bool inCarelessHome; } runs[] {
        { "the bundle", { bundle.getFullPathName(), "--list" }, "name: ZOLV", false },
        { "its URI from LV2_PATH", { "https://velgar.example/plugins/zolv", "--list" }, "name: ZOLV", false },
        { "validated", { bundle.getFullPathName(), "--validate", "--seed", "5", "--rate", "48000", "--check", "state", "--check", "latency",
                         "--set", "Bypass=On" }, "4 cases, 0 failed", false },
        { "the bundle, broken ones in ~/.lv2", { bundle.getFullPathName(), "--list" }, "name: ZOLV", true },
    };

    const ScopedLv2Path lv2Path (folder.folder.getFullPathName());
    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.label);
        const auto result = zolv::test::runCaptured (ZOLV_HOST_PATH, run.arguments, folder.folder, run.inCarelessHome ? home.folder : juce::File());
        EXPECT_EQ (result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ (result.err, juce::String());
        EXPECT_TRUE (result.out.contains (run.expected)) << result.out;
    }
}

TEST (HostLv2Neighbours, ItsOwnFaultsAreStillReported)
{
    const juce::File built (ZOLV_LV2_BUNDLE);
    if (! built.exists())
        GTEST_SKIP() << "no LV2 bundle at " << ZOLV_LV2_BUNDLE << " (build ZOLV_LV2)";

    const TemporaryFolder folder ("zolv-lv2-own-fault");
    const auto bundle = folder / "ZOLV.lv2";
    ASSERT_TRUE (built.copyDirectoryTo (bundle));
    ASSERT_TRUE (bundle.getChildFile ("dsp.ttl").appendText ("plug:Broken a <<< .\n"));
    addBrokenNeighbours (folder.folder);

    const ScopedLv2Path lv2Path (folder.folder.getFullPathName());
    const auto result = zolv::test::runCaptured (ZOLV_HOST_PATH, { bundle.getFullPathName(), "--list" }, folder.folder);

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.err.contains (bundle.getChildFile ("dsp.ttl").getFullPathName() + ":")) << result.err;
    EXPECT_TRUE (result.err.contains ("zolv-host: cannot load " + bundle.getFullPathName())) << result.err;
    EXPECT_FALSE (result.err.contains ("empty.lv2") || result.err.contains ("garbled.lv2")) << result.err;
}

// zolv-host --bench on the built LV2 bundle: every plug-in gets its own settings, is fed the
// noise bursts with its latency accounted for, and shows up in the timing table. Only the shape
// of the report is checked here; the figures themselves are the bench's business.

#include "ChildRun.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
const juce::File lv2Bundle (ZOLV_LV2_BUNDLE);
constexpr const char* lspGate = "http://lsp-plug.in/plugins/lv2/gate_stereo";

zolv::test::RunResult runBench (const juce::StringArray& arguments, const juce::File& home = {})
{
    const zolv::test::TemporaryFolder work ("zolv-bench");
    auto all = juce::StringArray { "--bench" };
    all.addArray (arguments);
    return zolv::test::runCaptured (ZOLV_HOST_PATH, all, work.folder, home);
}

/** The numbers of the timing row for plug-in number index (from 1): median, min, max, ratio. */
juce::Array<double> timingRow (const juce::String& output, int index)
{
    juce::StringArray lines;
    lines.addLines (output);
    const auto table = lines.indexOf ("  #    median       min       max   ratio");

    juce::Array<double> numbers;
    if (table >= 0 && table + index < lines.size())
    {
        juce::StringArray fields;
        fields.addTokens (lines[table + index], " ", "");
        fields.removeEmptyStrings();
        if (fields.size() == 5 && fields[0] == juce::String (index))
            for (int i = 1; i < 5; ++i)
                numbers.add (fields[i].getDoubleValue());
    }
    return numbers;
}

/** The level in dB after "label " in a plug-in's description line. */
double levelAfter (const juce::String& line, const juce::String& label)
{
    return line.fromFirstOccurrenceOf (label + " ", false, false).upToFirstOccurrenceOf (" dB", false, false).getDoubleValue();
}

juce::String descriptionLine (const juce::String& output, int index)
{
    juce::StringArray lines;
    lines.addLines (output);
    for (const auto& line : lines)
        if (line.startsWith ("  " + juce::String (index) + "  "))
            return line;
    return {};
}

TEST (HostBenchTest, TimesEachPluginWithItsOwnSettings)
{
    if (! lv2Bundle.exists())
        GTEST_SKIP() << "no LV2 bundle at " << ZOLV_LV2_BUNDLE << " (build ZOLV_LV2)";

    // A gate that closes at once, one that only looks ahead, and one bypassed: the settings
    // reach the plug-in they follow, and the levels line up with each one's latency.
    const auto path = lv2Bundle.getFullPathName();
    const auto run = runBench ({ path, "--set", "Mixing=off", "--set", "Hold=0", "--set", "Tail=5",
                                 path, "--set", "Mixing=on",
                                 path, "--set", "Mixing=on", "--set", "Bypass=on",
                                 "--seconds", "0.2", "--rounds", "3", "--warmup", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.out << run.err;

    EXPECT_TRUE (run.out.startsWith ("bench: 3 plug-ins, stereo at 48000 Hz, block 256; 3 rounds of 0.20 s of audio each, after 1.00 s of warm-up\n"))
        << run.out;

    const auto closing = descriptionLine (run.out, 1);
    EXPECT_TRUE (closing.startsWith ("  1  ZOLV (LV2, latency 0) Mixing=off Hold=0 Tail=5: ")) << run.out;
    EXPECT_NEAR (levelAfter (closing, "level in bursts"), 0.0, 1.0) << closing;
    EXPECT_LT (levelAfter (closing, "150 to 200 ms after them"), -40.0) << closing;

    EXPECT_TRUE (descriptionLine (run.out, 2).startsWith ("  2  ZOLV (LV2, latency 576) Mixing=on: ")) << run.out;

    // Bypassed, the input comes out as it went in, only later by the latency.
    const auto bypassed = descriptionLine (run.out, 3);
    EXPECT_TRUE (bypassed.startsWith ("  3  ZOLV (LV2, latency 576) Mixing=on Bypass=on: ")) << run.out;
    EXPECT_NEAR (levelAfter (bypassed, "level in bursts"), 0.0, 0.05) << bypassed;
    EXPECT_NEAR (levelAfter (bypassed, "150 to 200 ms after them"), 0.0, 0.05) << bypassed;

    for (int index = 1; index <= 3; ++index)
    {
        SCOPED_TRACE (index);
        const auto row = timingRow (run.out, index);
        ASSERT_EQ (row.size(), 4) << run.out;
        EXPECT_GT (row[1], 0.0);
        EXPECT_LE (row[1], row[0]);
        EXPECT_LE (row[0], row[2]);
    }
    EXPECT_EQ (timingRow (run.out, 1)[3], 1.0);
}

TEST (HostBenchTest, TimesAnInstalledPeerByItsUri)
{
    if (! lv2Bundle.exists())
        GTEST_SKIP() << "no LV2 bundle at " << ZOLV_LV2_BUNDLE << " (build ZOLV_LV2)";
    if (! juce::File ("/usr/lib/lv2/lsp-plugins.lv2").isDirectory())
        GTEST_SKIP() << "lsp-plugins-lv2 is not installed";

    const auto run = runBench ({ lspGate, "--set", "Curve threshold=0.0631", lv2Bundle.getFullPathName(),
                                 "--seconds", "0.2", "--rounds", "2", "--warmup", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.out << run.err;

    // The peer gate opens for the bursts and closes between them.
    const auto peer = descriptionLine (run.out, 1);
    EXPECT_TRUE (peer.startsWith ("  1  LSP Gate Stereo (LV2, latency 0) Curve threshold=0.0631: ")) << run.out;
    EXPECT_NEAR (levelAfter (peer, "level in bursts"), 0.0, 1.0) << peer;
    EXPECT_LT (levelAfter (peer, "150 to 200 ms after them"), -20.0) << peer;

    EXPECT_EQ (timingRow (run.out, 1).size(), 4) << run.out;
    EXPECT_EQ (timingRow (run.out, 2).size(), 4) << run.out;
}

TEST (HostBenchTest, RefusesWhatItCannotRun)
{
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String message;
    } cases[] {
        { {}, 2, "zolv-host: --bench needs at least one plug-in" },
        { { "--set", "Mixing=off", lv2Bundle.getFullPathName() }, 2, "zolv-host: --set goes after the plug-in it sets" },
        { { lv2Bundle.getFullPathName(), "--rounds", "0" }, 2, "zolv-host: --rounds takes a number from 1 to 1000" },
        { { lv2Bundle.getFullPathName(), "--list" }, 2, "zolv-host: unknown option --list with --bench" },
        { { "urn:zolv:no-such-plugin" }, 1, "zolv-host: cannot load urn:zolv:no-such-plugin: no LV2 plug-in with that URI" },
        { { lv2Bundle.getFullPathName(), "--set", "No Such Parameter=1" },
          1,
          "zolv-host: " + lv2Bundle.getFullPathName() + ": unknown parameter \"No Such Parameter\"" },
    };

    for (const auto& refused : cases)
    {
        SCOPED_TRACE (refused.arguments.joinIntoString (" "));
        if (refused.exitCode == 1 && refused.arguments.size() > 1 && ! lv2Bundle.exists())
            continue;

        // (Whatever the machine's LV2 folders make lilv say may come before it.)
        const auto run = runBench (refused.arguments);
        EXPECT_EQ (run.exitCode, refused.exitCode) << run.err;
        EXPECT_TRUE (run.err.contains (refused.message)) << run.err;
        EXPECT_EQ (run.out, juce::String());
    }
}
TEST (HostBenchTest, RefusesABundleAnInstalledCopyWouldStandInFor)
{
    if (! lv2Bundle.exists())
        GTEST_SKIP() << "no LV2 bundle at " << ZOLV_LV2_BUNDLE << " (build ZOLV_LV2)";

    // JUCE's LV2 host reads ~/.lv2 before the bundle's own folder and keeps the first bundle it
    // finds for a URI: timing the build would time the installed copy.
    const zolv::test::TemporaryFolder home ("zolv-bench-home");
    const auto copy = home / ".lv2/ZOLV.lv2";
    ASSERT_TRUE (copy.createDirectory());
    ASSERT_TRUE (lv2Bundle.getChildFile ("manifest.ttl").copyFileTo (copy.getChildFile ("manifest.ttl")));

    const auto run = runBench ({ lv2Bundle.getFullPathName(), "--seconds", "0.1", "--rounds", "1" }, home.folder);
    EXPECT_EQ (run.exitCode, 1) << run.out;
    EXPECT_TRUE (run.err.startsWith ("zolv-host: cannot load " + lv2Bundle.getFullPathName() + ": the installed "
                                     + copy.getFullPathName() + " has the same URI"))
        << run.err;
}
} // namespace

// The built bundles under the checks a host puts a plug-in through: every sample rate and
// block size, automation in small sub-blocks, saving and restoring state, preparing twice and
// the latency it reports against the delay it has. zolv-host --validate does the hosting.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
struct Bundle
{
    const char* format;
    const char* path;
};

struct Check
{
    const char* label;
    std::vector<const char*> arguments; // after BUNDLE --validate
    int cases;                          // lines the check prints
    std::vector<const char*> lines;     // starts of "ok" lines that must be there
};

void PrintTo (const Bundle& bundle, std::ostream* stream)
{
    *stream << bundle.format;
}

void PrintTo (const Check& check, std::ostream* stream)
{
    *stream << check.label;
}

// Mixing looks ahead 12 ms: round (0.012 * rate) samples, and none without it. "Bypass" passes
// the input through the same delay, so an impulse comes out whole, exactly that late.
const Check checks[] {
    { "BlockSizes", { "--check", "blocks" }, 15, { "ok   blocks 44100 Hz, block 1", "ok   blocks 96000 Hz, block 1024" } },
    { "Automation", { "--check", "automation" }, 3, { "ok   automation 48000 Hz" } },
    { "StateBytes", { "--check", "state" }, 2, {} },
    { "StateValues", { "--check", "state-values" }, 1, {} }, // every switch saved away from its default comes back
    { "PrepareTwice", { "--check", "prepare-twice" }, 1, { "ok   prepare-twice 44100 Hz block 512, again, then 96000 Hz block 64 without releasing; latency 1152" } },
    { "LatencyMixing",
      { "--check", "latency", "--set", "Bypass=On", "--set", "Mixing=On" },
      6,
      {
          "ok   latency 44100 Hz, first sample: reported 529, measured 529",
          "ok   latency 44100 Hz, settled: reported 529, measured 529",
          "ok   latency 48000 Hz, first sample: reported 576, measured 576",
          "ok   latency 48000 Hz, settled: reported 576, measured 576",
          "ok   latency 96000 Hz, first sample: reported 1152, measured 1152",
          "ok   latency 96000 Hz, settled: reported 1152, measured 1152",
      } },
    { "LatencyLive",
      { "--check", "latency", "--set", "Bypass=On", "--set", "Mixing=Off" },
      6,
      {
          "ok   latency 44100 Hz, first sample: reported 0, measured 0",
          "ok   latency 44100 Hz, settled: reported 0, measured 0",
          "ok   latency 48000 Hz, first sample: reported 0, measured 0",
          "ok   latency 48000 Hz, settled: reported 0, measured 0",
          "ok   latency 96000 Hz, first sample: reported 0, measured 0",
          "ok   latency 96000 Hz, settled: reported 0, measured 0",
      } },
};

struct HostRun
{
    int exitCode = -1;
    juce::String output;
};

/** zolv-host with LV2_PATH on the bundle's own folder, so that no installed bundle is read. */
HostRun runHost (const juce::File& bundle, const std::vector<const char*>& extraArguments)
{
    const auto* oldPath = std::getenv ("LV2_PATH");
    const auto previous = oldPath != nullptr ? juce::String (oldPath) : juce::String();
    setenv ("LV2_PATH", bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);

    juce::StringArray arguments { ZOLV_HOST_PATH, bundle.getFullPathName(), "--validate" };
    for (const auto* argument : extraArguments)
        arguments.add (argument);

    HostRun run;
    juce::ChildProcess child;
    if (child.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = child.readAllProcessOutput();
        if (child.waitForProcessToFinish (120000))
            run.exitCode = (int) child.getExitCode();
        else
            child.kill();
    }
    else
    {
        run.output = "could not start " + arguments[0];
    }

    if (oldPath != nullptr)
        setenv ("LV2_PATH", previous.toRawUTF8(), 1);
    else
        unsetenv ("LV2_PATH");

    return run;
}

class HostValidationTest : public ::testing::TestWithParam<std::tuple<Bundle, Check>>
{
};

TEST_P (HostValidationTest, PassesTheCheck)
{
    const auto& [bundleInfo, check] = GetParam();
    const juce::File bundle (bundleInfo.path);
    if (! bundle.exists())
        GTEST_SKIP() << "no " << bundleInfo.format << " bundle at " << bundleInfo.path << " (build ZOLV_" << bundleInfo.format << ")";

    const auto run = runHost (bundle, check.arguments);

    juce::StringArray lines, failures;
    lines.addLines (run.output.trim());
    for (int i = 0; i + 1 < lines.size(); ++i) // the last line is the summary
        if (! lines[i].startsWith ("ok   "))
            failures.add (lines[i]);

    ASSERT_EQ (failures.joinIntoString ("\n"), juce::String());
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (lines[lines.size() - 1].toStdString(), std::to_string (check.cases) + " cases, 0 failed") << run.output;

    for (const auto& expected : check.lines)
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const juce::String& line) { return line.startsWith (expected); }))
            << "no line \"" << expected << "\" in\n" << run.output;
}

TEST (HostValidationOptions, RejectsAnUnknownCheck)
{
    const juce::File bundle (ZOLV_VST3_BUNDLE);
    if (! bundle.exists())
        GTEST_SKIP() << "no VST3 bundle at " << ZOLV_VST3_BUNDLE;

    const auto run = runHost (bundle, { "--check", "loudness" });
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.startsWith ("zolv-host: unknown check \"loudness\"")) << run.output;
}

INSTANTIATE_TEST_SUITE_P (, HostValidationTest,
                          ::testing::Combine (::testing::Values (Bundle { "VST3", ZOLV_VST3_BUNDLE }, Bundle { "LV2", ZOLV_LV2_BUNDLE }),
                                              ::testing::ValuesIn (checks)),
                          [] (const auto& instance)
                          { return std::string (std::get<0> (instance.param).format) + "_" + std::get<1> (instance.param).label; });
} // namespace

// The built bundles under the checks a host puts a plug-in through: every sample rate and
// block size, automation in small sub-blocks, saving and restoring state with random values,
// preparing twice, the latency it reports against the delay it has, and the host's bypass.
// zolv-host --validate does the hosting, in an order and with values drawn from a seed.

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
    { "StateValues",
      { "--check", "state-values" },
      3,
      { "ok   state-values parameter values restored", "ok   state-values saved bypassed, restored so",
        "ok   state-values saved processing, restored so" } },
    // The state group after the automation and program groups on the same instance, both orders.
    { "StateAfterOtherGroups",
      { "--check", "state-after" },
      2,
      { "ok   state-after automation, programs, then random values saved, others set and the state restored",
        "ok   state-after programs, automation, then random values saved, others set and the state restored" } },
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
    // The host's switch is the plug-in's own "Bypass", the only one: a crossfade to the input
    // exactly the reported latency late, and back, without a click.
    { "HostBypassMixing",
      { "--check", "host-bypass", "--set", "Mixing=On" },
      6,
      {
          "ok   host-bypass 44100 Hz: one bypass, the host's (Bypass (the host's))",
          "ok   host-bypass 44100 Hz: switched on and off in a tone, the input 529 samples late, no click",
          "ok   host-bypass 48000 Hz: switched on and off in a tone, the input 576 samples late, no click",
          "ok   host-bypass 96000 Hz: switched on and off in a tone, the input 1152 samples late, no click",
      } },
    { "HostBypassLive",
      { "--check", "host-bypass", "--set", "Mixing=Off", "--set", "Mode=Snare" },
      6,
      { "ok   host-bypass 48000 Hz: switched on and off in a tone, the input 0 samples late, no click" } },
    // Everything in the order and with the random values of three seeds. Bypassed from the start,
    // so that an impulse comes out whole for the latency check.
    { "AllSeed1", { "--seed", "1", "--set", "Bypass=On" }, 38, { "seed 1: " } },
    { "AllSeed2", { "--seed", "2", "--set", "Bypass=On", "--set", "Mode=Kick" }, 38, { "seed 2: " } },
    { "AllSeed3", { "--seed", "3", "--set", "Bypass=On", "--set", "Mixing=Off" }, 38, { "seed 3: " } },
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

    // "seed N: the checks in order", a line per case, the summary.
    juce::StringArray lines, failures;
    lines.addLines (run.output.trim());
    ASSERT_TRUE (lines[0].startsWith ("seed ")) << run.output;
    for (int i = 1; i + 1 < lines.size(); ++i)
        if (! lines[i].startsWith ("ok   "))
            failures.add (lines[i]);

    ASSERT_EQ (failures.joinIntoString ("\n"), juce::String());
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (lines[lines.size() - 1].toStdString(), std::to_string (check.cases) + " cases, 0 failed") << run.output;

    for (const auto& expected : check.lines)
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const juce::String& line) { return line.startsWith (expected); }))
            << "no line \"" << expected << "\" in\n" << run.output;
}

TEST (HostValidationOptions, RejectsWhatItDoesNotKnow)
{
    const juce::File bundle (ZOLV_VST3_BUNDLE);
    if (! bundle.exists())
        GTEST_SKIP() << "no VST3 bundle at " << ZOLV_VST3_BUNDLE;

    const struct { std::vector<const char*> arguments; const char* message; } cases[] {
        { { "--check", "loudness" }, "zolv-host: unknown check \"loudness\"" },
        { { "--seed", "-3" }, "zolv-host: --seed takes a whole number, not \"-3\"" },
    };

    for (const auto& c : cases)
    {
        const auto run = runHost (bundle, c.arguments);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.startsWith (c.message)) << run.output;
    }
}

// A seed repeats a run exactly (the order of the checks and every random value); another seed
// draws another.
TEST (HostValidationOptions, ASeedRepeatsTheRun)
{
    const juce::File bundle (ZOLV_VST3_BUNDLE);
    if (! bundle.exists())
        GTEST_SKIP() << "no VST3 bundle at " << ZOLV_VST3_BUNDLE;

    const auto runWithSeed = [&] (const char* seed)
    {
        return runHost (bundle, { "--seed", seed, "--rate", "48000", "--check", "automation", "--check", "state",
                                  "--check", "state-values", "--check", "prepare-twice" }).output;
    };

    const auto first = runWithSeed ("11");
    EXPECT_TRUE (first.startsWith ("seed 11: ")) << first;
    EXPECT_TRUE (first.contains ("7 cases, 0 failed")) << first;
    EXPECT_EQ (runWithSeed ("11"), first);
    EXPECT_NE (runWithSeed ("12"), first);
}

INSTANTIATE_TEST_SUITE_P (, HostValidationTest,
                          ::testing::Combine (::testing::Values (Bundle { "VST3", ZOLV_VST3_BUNDLE }, Bundle { "LV2", ZOLV_LV2_BUNDLE }),
                                              ::testing::ValuesIn (checks)),
                          [] (const auto& instance)
                          { return std::string (std::get<0> (instance.param).format) + "_" + std::get<1> (instance.param).label; });
} // namespace

/*
 * Builds a processor and compares the parameters it exposes to the host with fixed expectations.
 * One test walks a table in step with the processor's parameter list, so position, ID, name,
 * group, range and default are checked together. The others cover the group tree, the list of
 * watched IDs and the shape of the non-linear ranges. Tests share no processor: those that need
 * one create it, so the values they read are the defaults.
 */
#include "engine/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/ZOLVAPAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* group;
    // In the parameter's own units, not the host's 0..1. An interval of 0 means no stepping.
    float minimum, maximum, defaultValue, interval;
    int versionHint;
};

// The host sees exactly these parameters, in this order.
const ParameterRow parameterTable[] = {
    { "Bypass", "Bypass", "general", 0, 1, 0, 1, 0 },
    { "In", "In", "general", -24, 24, 0, 0, 1 },
    { "Out", "Out", "general", -36, 36, 0, 0, 1 },
    { "Threshold", "Threshold", "gate", -60, 0, -24, 0, 1 },
    { "Tail", "Tail", "gate", 5, 1000, 100, 0, 1 },
    { "Reduction", "Reduction", "gate", -120, 0, -120, 1, 1 },
    { "Debleed", "Debleed", "gate", 0, 100, 50, 0, 1 },
    { "Hold", "Hold", "gate", 0, 500, 50, 0, 1 },
    { "Mode", "Mode", "gate", 0, 3, 0, 1, 0 },
    { "AdvancedPanelVisible", "Advanced Panel Visible", "advanced", 0, 1, 0, 1, 0 },
    { "Mixing", "Mixing", "advanced", 0, 1, 1, 1, 0 },
    { "ScHpfFreq", "Sidechain HPF", "advanced", 10, 2000, 10, 1, 1 },
    { "ScLpfFreq", "Sidechain LPF", "advanced", 20, 20000, 20000, 1, 1 },
    { "ScTransientDesigner", "Sidechain Transient Designer", "advanced", 0, 100, 100, 0, 1 },
};

// Finds the top-level group that holds a parameter by comparing pointers, searching nested groups
// too. Returns an empty string for a parameter that sits outside these groups, which then fails
// the comparison with the table.
juce::String groupOf (const juce::AudioProcessorParameterGroup& tree, const juce::AudioProcessorParameter* parameter)
{
    for (auto* group : tree.getSubgroups (false))
        for (auto* p : group->getParameters (true))
            if (p == parameter)
                return group->getID();
    return {};
}
} // namespace

TEST (ParameterLayout, MatchesTheTableInOrder)
{
    ZOLVAPAudioProcessor processor;
    auto& state = processor.getValueTreeState();
    const auto& parameters = processor.getParameters();

    // Must stop the test on a mismatch, because the loop indexes the table with the processor's
    // count.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, row.id);
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getVersionHint(), row.versionHint);
        EXPECT_EQ (groupOf (processor.getParameterTree(), withId), row.group);

        const auto& range = state.getParameterRange (row.id);
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // The default is stored as 0..1, so it is converted back first: Threshold's -24 in -60..0
        // is held as 0.6. The tolerance absorbs rounding in that round trip.
        EXPECT_NEAR (range.convertFrom0to1 (withId->getDefaultValue()), row.defaultValue, 1.0e-3f);
        EXPECT_NEAR (state.getRawParameterValue (row.id)->load(), row.defaultValue, 1.0e-3f);
    }
}

TEST (ParameterLayout, GroupsAndModeChoices)
{
    ZOLVAPAudioProcessor processor;
    const auto groups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 3);

    const char* expected[][2] = { { "general", "General" }, { "gate", "Gate" }, { "advanced", "Advanced" } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (groups[i]->getID(), expected[i][0]);
        EXPECT_EQ (groups[i]->getName(), expected[i][1]);
        EXPECT_EQ (groups[i]->getSeparator(), "/");
    }

    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (processor.getValueTreeState().getParameter ("Mode"));
    ASSERT_NE (mode, nullptr);
    // The order matters as much as the names, since the parameter's value is the index: the
    // default 0 is "Basic" and 3 is "Toms".
    EXPECT_EQ (mode->choices, juce::StringArray ({ "Basic", "Kick", "Snare", "Toms" }));
}

TEST (ParameterLayout, WatchedParametersAreAllButThePanelSwitch)
{
    // The comparison includes the order, which differs from the host's: "Bypass" comes last and
    // "ScTransientDesigner" precedes "ScLpfFreq".
    const std::vector<juce::String> watched (zolv::ids::tracked.begin(), zolv::ids::tracked.end());
    const std::vector<juce::String> expected { "In", "Out", "Threshold", "Tail", "Reduction", "Debleed", "Hold",
                                               "Mode", "Mixing", "ScHpfFreq", "ScTransientDesigner", "ScLpfFreq", "Bypass" };
    EXPECT_EQ (watched, expected);
}

TEST (ParameterLayout, CentredRangesMapBothWays)
{
    struct Case { const char* id; float start, centre, end; };
    const Case cases[] = { { "Tail", 5, 100, 1000 }, { "Debleed", 0, 50, 100 }, { "Hold", 0, 50, 500 } };

    ZOLVAPAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto& range = processor.getValueTreeState().getParameterRange (c.id);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), c.start);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.5f), c.centre);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), c.end);
        // Both halves are straight lines that meet at the centre. For Tail, 0.25 gives 5 + 95 *
        // 0.5 = 52.5 and 0.75 gives 100 + 900 * 0.5 = 550.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.25f), c.start + (c.centre - c.start) * 0.5f);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.75f), c.centre + (c.end - c.centre) * 0.5f);
        EXPECT_FLOAT_EQ (range.convertTo0to1 (c.start), 0.0f);
        EXPECT_FLOAT_EQ (range.convertTo0to1 (c.centre), 0.5f);
        EXPECT_FLOAT_EQ (range.convertTo0to1 (c.end), 1.0f);

        // Out-of-range input clamps, in both directions, and snapping only clamps.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.5f), c.end);
        EXPECT_FLOAT_EQ (range.convertTo0to1 (c.start - 10.0f), 0.0f);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (c.end + 1.0f), c.end);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (c.centre + 0.123f), c.centre + 0.123f);
    }
}

TEST (ParameterLayout, SkewedRangesPutTheirCentreMidway)
{
    ZOLVAPAudioProcessor processor;
    auto& state = processor.getValueTreeState();

    // A skew that puts a centre at 0.5 is log (0.5) / log ((centre - start) / (end - start)). For
    // a centre of -50 in -120..0 that is 70 / 120, a skew of about 1.29.
    EXPECT_NEAR (state.getParameterRange ("Reduction").skew, std::log (0.5) / std::log (70.0 / 120.0), 1.0e-5);
    EXPECT_NEAR (state.getParameterRange ("Reduction").convertFrom0to1 (0.5f), -50.0f, 0.5f);
    // Centre 2000 in 20..20000: 1980 above the start, out of a span of 19980.
    EXPECT_NEAR (state.getParameterRange ("ScLpfFreq").skew, std::log (0.5) / std::log (1980.0 / 19980.0), 1.0e-5);
    EXPECT_NEAR (state.getParameterRange ("ScLpfFreq").convertFrom0to1 (0.5f), 2000.0f, 0.5f);
    // A fixed skew, not one derived from a centre; midway lands near 207.
    EXPECT_FLOAT_EQ (state.getParameterRange ("ScHpfFreq").skew, 0.3f);
}

/*
 * Checks how a PresetList orders references, looks them up and steps from one to the next. listOf
 * builds a list from plain references and referencesOf flattens it back, so that a whole order can
 * be compared as one StringArray. The inputs are out of order or equal but for case, because
 * lookup and stepping both depend on where such twins end up.
 */
#include "presets/PresetList.h"

#include <gtest/gtest.h>

namespace
{
using zolv::PresetList;

PresetList listOf (const juce::StringArray& references)
{
    PresetList list;
    list.setReferences (references);
    return list;
}

juce::StringArray referencesOf (const PresetList& list)
{
    juce::StringArray references;
    for (const auto& entry : list.getEntries())
        references.add (entry.reference);
    return references;
}

TEST (PresetList, SortsNaturallyIgnoringCaseAndNeverIsEmpty)
{
    const auto list = listOf ({ "User/Preset 10", "user/b", "Factory/Default", "User/Preset 2", "User/a" });
    // "user/b" sits between "User/a" and "User/Preset 2", and 2 comes before 10. A plain character
    // sort would put "User/Preset 10" before "User/Preset 2" and "user/b" last.
    EXPECT_EQ (referencesOf (list), juce::StringArray ({ "Factory/Default", "User/a", "user/b", "User/Preset 2", "User/Preset 10" }));
    EXPECT_TRUE (list.getEntries().front().isFactory);
    EXPECT_EQ (list.getEntries()[3].displayName, "Preset 2");

    const auto empty = listOf ({});
    ASSERT_EQ (empty.getEntries().size(), 1u);
    EXPECT_EQ (empty.getEntries().front().reference, "Factory/Default");
    EXPECT_EQ (empty.getEntries().front().displayName, "Default");
}

TEST (PresetList, MatchesExactlyBeforeIgnoringCase)
{
    const auto list = listOf ({ "User/My Preset", "User/my preset", "User/Other" });
    // The cast would turn -1 into a huge index, so these three lookups rely on the reference being
    // found; a reference that is not listed is tested by its index alone.
    EXPECT_EQ (list.getEntries()[(size_t) list.indexOf ("User/my preset")].reference, "User/my preset");
    EXPECT_EQ (list.getEntries()[(size_t) list.indexOf ("User/My Preset")].reference, "User/My Preset");
    EXPECT_EQ (list.getEntries()[(size_t) list.indexOf ("USER/OTHER")].reference, "User/Other");
    EXPECT_EQ (list.indexOf ("User/Missing"), -1);
}

TEST (PresetList, StepsWrapAndNeverLoopOnNamesEqualButForCase)
{
    const auto list = listOf ({ "Factory/Default", "User/My Preset", "User/my preset" });
    const struct { const char* from; int direction; const char* to; } cases[] {
        { "Factory/Default", 1, "User/My Preset" },
        { "User/My Preset", 1, "User/my preset" },
        { "User/my preset", 1, "Factory/Default" },   // wraps at the end
        { "Factory/Default", -1, "User/my preset" },  // and at the start
        { "User/my preset", -1, "User/My Preset" },
        { "User/Gone", 1, "User/My Preset" },         // not listed: counts as the first entry
        { "User/Gone", -1, "User/my preset" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (list.step (c.from, c.direction), c.to) << c.from << " " << c.direction;
}
} // namespace

/*
 * Checks the store of tuning values from its definitions up to the message a listener receives.
 * The first three tests use a bare store, the latter two of them with a callback that counts
 * notifications; the last goes through a whole processor, where a change becomes a pending update
 * and then a change message. Numeric values are clamped to their range, switches are mapped to
 * their allowed states, and in both cases only a change of the stored value notifies.
 */
#include "engine/TuningValues.h"
#include "processor/ZOLVAPAudioProcessor.h"

#include <gtest/gtest.h>

#include <set>

using zolv::TuningIndex;
using zolv::TuningValues;

TEST (TuningValues, FortySixNamedValuesStartAtTheirDefaults)
{
    const auto& specs = zolv::tuningDefinitions();
    ASSERT_EQ (specs.size(), 46u);

    TuningValues tuning;
    // A set drops duplicates, so a size of 46 at the end proves that no two values share a name.
    std::set<std::string> names;
    for (size_t i = 0; i < specs.size(); ++i)
    {
        names.insert (specs[i].name);
        EXPECT_LE (specs[i].minimum, specs[i].defaultValue) << specs[i].name;
        EXPECT_GE (specs[i].maximum, specs[i].defaultValue) << specs[i].name;
        EXPECT_FLOAT_EQ (tuning.get ((TuningIndex) i), specs[i].defaultValue) << specs[i].name;
    }
    EXPECT_EQ (names.size(), 46u);

    // Spot checks of the order the tuning panel relies on.
    struct Row { TuningIndex index; const char* name; float defaultValue; };
    // The enum doubles as an index into the definitions, so inserting or moving an entry without
    // its enum value shifts later rows and fails here.
    const Row rows[] = { { zolv::relMs, "REL MS", 50 }, { zolv::cutHz, "CUT Hz", 330 }, { zolv::graphSpd, "GRAPH SPD", 5000 },
                         { zolv::evtConf, "EVT CONF", 0 }, { zolv::influence, "INFLUENCE", 100 }, { zolv::kSnrM, "K SNR M", -16 },
                         { zolv::sKikL, "S KIK L", -13 }, { zolv::tKikL, "T KIK L", -11 } };
    for (const auto& row : rows)
    {
        EXPECT_STREQ (specs[(size_t) row.index].name, row.name);
        EXPECT_FLOAT_EQ (specs[(size_t) row.index].defaultValue, row.defaultValue);
    }

    EXPECT_EQ (tuning.getGraphToggle(), 2);
    EXPECT_FALSE (tuning.getLearnApply());
    EXPECT_FALSE (tuning.getDebleedLive());
}

TEST (TuningValues, SettersClampAndNotifyOnlyOnARealChange)
{
    int notifications = 0;
    TuningValues tuning ([&notifications] { ++notifications; });

    struct Case { TuningIndex index; float value; float stored; int notified; };
    // The rows share one store and build on each other, so their order matters: cutHz goes from
    // 330 to 250, then to 6000, and only then are the unchanged cases meaningful. The step of 0.02
    // on kSnrM shows that small changes still notify.
    const Case cases[] = {
        { zolv::cutHz, 100.0f, 250.0f, 1 },
        { zolv::cutHz, 10000.0f, 6000.0f, 1 },
        { zolv::cutHz, 6000.0f, 6000.0f, 0 },          // unchanged
        { zolv::cutHz, 6000.0000005f, 6000.0f, 0 },    // within a millionth
        { zolv::kSnrM, -16.02f, -16.02f, 1 },
        { zolv::tKikHz, 10.0f, 40.0f, 0 },             // clamps onto its current value
        { zolv::evtConf, std::nanf (""), 0.0f, 0 },    // not a number: ignored
    };

    for (const auto& c : cases)
    {
        notifications = 0;
        tuning.set (c.index, c.value);
        EXPECT_FLOAT_EQ (tuning.get (c.index), c.stored) << zolv::tuningDefinitions()[(size_t) c.index].name;
        EXPECT_EQ (notifications, c.notified) << zolv::tuningDefinitions()[(size_t) c.index].name << " <- " << c.value;
    }
}

TEST (TuningValues, SwitchesMapAndNotifyOnChange)
{
    int notifications = 0;
    TuningValues tuning ([&notifications] { ++notifications; });

    struct Case { int value; int stored; int notified; };
    // The toggle starts at 2, and each of the other inputs here (0, 3, -7) maps to 2. So 0 and 3
    // change nothing, while -7 notifies because the row before it left 1 stored.
    const Case graphCases[] = { { 0, 2, 0 }, { 3, 2, 0 }, { 1, 1, 1 }, { 1, 1, 0 }, { -7, 2, 1 } };
    for (const auto& c : graphCases)
    {
        notifications = 0;
        tuning.setGraphToggle (c.value);
        EXPECT_EQ (tuning.getGraphToggle(), c.stored) << c.value;
        EXPECT_EQ (notifications, c.notified) << c.value;
    }

    notifications = 0;
    tuning.setLearnApply (true);
    tuning.setLearnApply (true);
    tuning.setDebleedLive (true);
    tuning.setDebleedLive (false);
    // One for learnApply, whose second call repeats the stored value, and two for debleedLive
    // going on and off again.
    EXPECT_EQ (notifications, 3);

    // The snapshot carries the switches as the steps above left them, the toggle at 2 from the -7
    // row, along with the numeric values.
    const auto snapshot = tuning.snapshot();
    EXPECT_TRUE (snapshot.learnApply);
    EXPECT_FALSE (snapshot.debleedLive);
    EXPECT_EQ (snapshot.graphToggle, 2);
    EXPECT_FLOAT_EQ (snapshot[zolv::cutHz], 330.0f);
}

TEST (TuningValues, AChangeReachesTheEditorAsOneChangeMessage)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } counter;

    ZOLVAPAudioProcessor processor;
    processor.addChangeListener (&counter);

    processor.getTuningValues().set (zolv::retRej, 70.0f);
    processor.getTuningValues().set (zolv::retRej, 80.0f); // coalesced into the same update
    // Order matters: the pending update has to run first, since it sends the change message that
    // dispatchPendingMessages then delivers. Both calls work synchronously, so the test needs no
    // running message loop.
    processor.handleUpdateNowIfNeeded();
    processor.dispatchPendingMessages();
    EXPECT_EQ (counter.messages, 1);

    processor.getTuningValues().set (zolv::retRej, 80.0f); // unchanged: no message
    processor.handleUpdateNowIfNeeded();
    processor.dispatchPendingMessages();
    EXPECT_EQ (counter.messages, 1);

    processor.removeChangeListener (&counter);
}

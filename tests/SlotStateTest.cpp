/*
 * Exercises the two state slots, A (index 0) and B (index 1), and the tracking of unsaved changes,
 * using a real processor. The active slot lives in the processor's parameters and learned profile;
 * its stored block is captured when the slot is left, and the other slot's block is then applied.
 * Each slot also has a preset reference, a baseline and a dirty flag, which compares values with
 * that baseline as rounded text. Changes soon after a baseline do not count, so many of the tests
 * install a manual clock and move it past that window first.
 */
#include "StateTestSupport.h"

#include "engine/ParameterIds.h"

#include <limits>
#include <thread>

using namespace zolv;
using namespace zolv::test;

namespace
{
// The initialisers below are positional, so the order of these fields matters.
struct Values
{
    float threshold, tail, mode, hold;
};

void apply (ZOLVAPAudioProcessor& processor, const Values& v)
{
    setParameter (processor, "Threshold", v.threshold);
    setParameter (processor, "Tail", v.tail);
    setParameter (processor, "Mode", v.mode);
    setParameter (processor, "Hold", v.hold);
}

void expectValues (ZOLVAPAudioProcessor& processor, const Values& v)
{
    EXPECT_FLOAT_EQ (valueOf (processor, "Threshold"), v.threshold);
    EXPECT_FLOAT_EQ (valueOf (processor, "Tail"), v.tail);
    EXPECT_FLOAT_EQ (valueOf (processor, "Mode"), v.mode);
    EXPECT_FLOAT_EQ (valueOf (processor, "Hold"), v.hold);
}

// A block that cannot be read as XML becomes an invalid tree. Looking for a child in it then finds
// nothing instead of crashing.
juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    auto xml = xmlOf (block);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// Must match the parameters' own defaults, since tests compare them with a freshly prepared
// processor. The two sets below differ from it and from each other in all four fields, so one
// value leaking between slots is noticed.
constexpr Values defaults { -24.0f, 100.0f, 0.0f, 50.0f };
constexpr Values valuesA { -36.0f, 300.0f, 1.0f, 20.0f };
constexpr Values valuesB { -12.0f, 40.0f, 2.0f, 150.0f };
} // namespace

//==============================================================================
TEST (StateSlots, SwitchingRestoresEachSlotAndLeavesBypassAlone)
{
    ZOLVAPAudioProcessor processor;
    auto& slots = processor.getSlots();
    processor.prepareToPlay (48000.0, 512);   // B is seeded with the defaults
    // Set after prepareToPlay, so these values belong to A alone and B keeps its seed.
    apply (processor, valuesA);
    processor.loadLearnProfile (sampleProfile (1, 5));

    slots.switchToB();
    EXPECT_FALSE (slots.isStateA());
    expectValues (processor, defaults);
    apply (processor, valuesB);

    // Bypass is changed while B is active and then has to survive the way to A and back, both when
    // on and when off.
    for (float bypass : { 1.0f, 0.0f, 1.0f })
    {
        SCOPED_TRACE (bypass);
        setParameter (processor, "Bypass", bypass);

        slots.switchToA();
        EXPECT_TRUE (slots.isStateA());
        expectValues (processor, valuesA);
        EXPECT_EQ (valueOf (processor, "Bypass"), bypass);
        expectSameProfile (processor.getLearnProfileForSaving(), sampleProfile (1, 5));

        slots.switchToB();
        expectValues (processor, valuesB);
        EXPECT_EQ (valueOf (processor, "Bypass"), bypass);
        // B had no learned profile, so going back to it must clear A's profile rather than leave
        // it loaded.
        expectSameProfile (processor.getLearnProfileForSaving(), LearnProfile {});
    }

    // Neither slot ever stores "Bypass".
    for (int slot : { 0, 1 })
        EXPECT_FALSE (findParam (treeOf (slots.getStoredState (slot)), "Bypass").isValid());
}

TEST (StateSlots, SwitchingToTheActiveSlotOrAnEmptySlot)
{
    ZOLVAPAudioProcessor processor;
    auto& slots = processor.getSlots();
    apply (processor, valuesA);

    slots.switchToA();   // already A: nothing happens
    // An empty block proves that the call returned before capturing the active slot.
    EXPECT_TRUE (slots.getStoredState (0).isEmpty());

    // prepareToPlay has not run, so there is nothing to apply and A's values stay live. A is still
    // captured on the way out, as its stored block shows.
    slots.switchToB();   // never seeded: only the flag changes
    EXPECT_FALSE (slots.isStateA());
    expectValues (processor, valuesA);
    EXPECT_FALSE (slots.getStoredState (0).isEmpty());
}

TEST (StateSlots, SeedingHappensOnTheFirstPrepareOnly)
{
    ZOLVAPAudioProcessor processor;
    auto& slots = processor.getSlots();
    apply (processor, valuesA);
    // The first prepare copies the live values into B, here A's edited ones and not the defaults.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (slots.isSlotSeeded());
    const auto seeded = slots.getStoredState (1);
    EXPECT_FLOAT_EQ ((float) findParam (treeOf (seeded), "Tail")["value"], valuesA.tail);

    apply (processor, valuesB);
    processor.prepareToPlay (44100.0, 256);
    // The blocks must be identical although both the live values and the sample rate have changed.
    EXPECT_EQ (slots.getStoredState (1), seeded);
}

TEST (StateSlots, ApplyingASlotFollowsItsLearnProfileRules)
{
    struct Case
    {
        const char* name;
        bool blockHasProfile;
        bool keepRestoredProfile;
        // The three counts tell the possible outcomes apart, because the processor starts with 5
        // hits and the block carries 8.
        int expectedHits;   // 8 from the block, 5 kept, 0 cleared
    };

    const Case cases[] {
        { "a block's profile is loaded", true, false, 8 },
        { "a block's profile also overrides a restored one", true, true, 8 },
        { "a block without one clears the profile", false, false, 0 },
        { "a block without one keeps a restored profile", false, true, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZOLVAPAudioProcessor processor;
        processor.loadLearnProfile (sampleProfile (2, 5));
        const auto own = sampleProfile (1, 8);

        EXPECT_TRUE (processor.getSlots().applySlotState (
            slotBlock ({ { "Tail", "200.0" } }, c.blockHasProfile ? &own : nullptr), c.keepRestoredProfile));
        EXPECT_FLOAT_EQ (valueOf (processor, "Tail"), 200.0f);
        EXPECT_EQ (processor.getLearnProfileForSaving().hits, c.expectedHits);
        // The profile travels inside slot blocks but must not stay behind as a child of the live
        // parameter tree.
        EXPECT_FALSE (processor.getValueTreeState().copyState().getChildWithName ("LEARN_PROFILE").isValid());
    }
}

TEST (StateSlots, SlotBlocksAreCheckedBeforeAnythingChanges)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        bool valid;
    };

    // Validity depends on the container and the kind of tree, not on completeness: a tree without
    // parameters is accepted, while a block cut to 30 bytes or holding plain text is refused.
    const Case cases[] {
        { "a slot with Bypass and isStateA", slotBlock ({ { "Tail", "200.0" }, { "Bypass", "1.0" } }, nullptr,
                                                        [] (juce::XmlElement& x) { x.setAttribute ("isStateA", "1"); }), true },
        { "an empty tree of the right kind", slotBlock ({}), true },
        { "an empty block", {}, false },
        { "bytes that are not binary XML", juce::MemoryBlock ("ZOLVParams", 10), false },
        { "another kind of tree", binaryOf (juce::XmlElement ("PresetBank")), false },
        { "a truncated slot", juce::MemoryBlock (slotBlock ({ { "Tail", "200.0" } }).getData(), 30), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZOLVAPAudioProcessor processor;
        auto& slots = processor.getSlots();
        processor.prepareToPlay (48000.0, 512);
        // Off, while the first case carries Bypass on, so the last check below can tell if it
        // leaked through.
        setParameter (processor, "Bypass", 0.0f);

        EXPECT_EQ (slots.isValidSlotState (c.block), c.valid);

        // Taken before the write, so the later comparison shows that a refused block changed
        // nothing through either writeSlot or applySlotState.
        const auto before = documentOf (processor);
        EXPECT_EQ (slots.writeSlot (1, c.block), c.valid);
        if (! c.valid)
        {
            EXPECT_FALSE (slots.applySlotState (c.block, false));
            EXPECT_EQ (documentOf (processor), before);
            continue;
        }

        // The stored block is normalised: no "isStateA", no "Bypass".
        const auto stored = treeOf (slots.getStoredState (1));
        EXPECT_FALSE (stored.hasProperty ("isStateA"));
        EXPECT_FALSE (findParam (stored, "Bypass").isValid());

        // Written into the active slot, it goes live, but never brings "Bypass".
        EXPECT_TRUE (slots.writeSlot (0, c.block));
        // Slot 0 is active here, so the write also applies the block to the live parameters.
        EXPECT_EQ (valueOf (processor, "Bypass"), 0.0f);
    }
}

TEST (StateSlots, ReadSlotStateCapturesTheActiveSlotAndNormalisesTheOther)
{
    ZOLVAPAudioProcessor processor;
    auto& slots = processor.getSlots();
    // Written before the processor has been prepared, so a block can be stored in B without
    // waiting for the seeding.
    ASSERT_TRUE (slots.writeSlot (1, slotBlock ({ { "Tail", "200.0" }, { "Bypass", "1.0" } })));
    apply (processor, valuesA);

    const auto active = treeOf (slots.readSlotState (0));
    // Slot 0 was not captured since the edit, so this value has to come from the live parameters.
    EXPECT_FLOAT_EQ ((float) findParam (active, "Tail")["value"], valuesA.tail);
    // The active slot's block has this child even though no profile was loaded.
    EXPECT_TRUE (active.getChildWithName ("LEARN_PROFILE").isValid());
    EXPECT_FALSE (findParam (active, "Bypass").isValid());

    const auto parked = treeOf (slots.readSlotState (1));
    // Compared as text to show that the stored value is passed on as it was written; Bypass alone
    // has been taken out.
    EXPECT_EQ (findParam (parked, "Tail")["value"].toString(), "200.0");
    EXPECT_FALSE (findParam (parked, "Bypass").isValid());
}

TEST (StateSlots, CopySlot)
{
    ManualClock clock;
    ZOLVAPAudioProcessor processor;
    clock.install (processor);
    auto& slots = processor.getSlots();
    processor.prepareToPlay (48000.0, 512);

    // Copying a slot onto itself does nothing at all.
    apply (processor, valuesA);
    // The whole document is compared, so a change to the bookkeeping would be noticed as well as a
    // changed value.
    const auto before = documentOf (processor);
    EXPECT_TRUE (slots.copySlot (0, 0));
    // Slot numbers are limited to 0 and 1, so -3 means 0 and 7 in the next line means 1. Both
    // calls therefore copy a slot onto itself.
    EXPECT_TRUE (slots.copySlot (-3, 0));
    EXPECT_TRUE (slots.copySlot (1, 7));
    EXPECT_EQ (documentOf (processor), before);

    // A (active) to B: the live values are captured first, and the bookkeeping follows.
    slots.setPresetRef (0, "  User/Kick  ");
    slots.captureBaseline (0);
    // Moves past the quiet period that captureBaseline starts; otherwise the next edit would not
    // make A dirty.
    clock.now += 500;
    setParameter (processor, "Tail", 320.0f);   // after the last capture
    ASSERT_TRUE (slots.isDirty (0));
    ASSERT_TRUE (slots.copySlot (0, 1));
    EXPECT_EQ (slots.getPresetRef (1), "User/Kick");
    EXPECT_TRUE (slots.hasBaseline (1));
    EXPECT_TRUE (slots.isDirty (1));
    // B takes over A's baseline and dirty flag instead of getting a new baseline, so unsaved
    // changes remain visible in the copy.
    EXPECT_EQ (slots.getBaseline (1), slots.getBaseline (0));
    EXPECT_FLOAT_EQ ((float) findParam (treeOf (slots.getStoredState (1)), "Tail")["value"], 320.0f);
    // Copying out of the active slot must leave its live values as they were.
    expectValues (processor, { valuesA.threshold, 320.0f, valuesA.mode, valuesA.hold });

    // B to A (active): B's values go live.
    slots.switchToB();
    // Leaving B in the next step captures these values, and that stored block is what copySlot
    // reads.
    apply (processor, valuesB);
    slots.switchToA();
    ASSERT_TRUE (slots.copySlot (1, 0));
    expectValues (processor, valuesB);
    // The values came from B, but the active slot is still A.
    EXPECT_TRUE (slots.isStateA());
}

TEST (StateSlots, ResetSlotToDefaults)
{
    for (int slot : { 0, 1 })
    {
        SCOPED_TRACE (slot == 0 ? "the active slot" : "the inactive slot");
        ManualClock clock;
        ZOLVAPAudioProcessor processor;
        clock.install (processor);
        auto& slots = processor.getSlots();
        processor.prepareToPlay (48000.0, 512);
        apply (processor, valuesA);
        setParameter (processor, "Bypass", 1.0f);
        setParameter (processor, "AdvancedPanelVisible", 1.0f);
        processor.loadLearnProfile (sampleProfile (1, 6));
        // Marks the slot as dirty with an arbitrary baseline, so the checks below fail if the
        // reset leaves old bookkeeping in place.
        slots.setSlotInfo (slot, "User/Kick", true, true, { 0.1f, 0.2f });

        ASSERT_TRUE (slots.resetSlotToDefaults (slot));
        EXPECT_EQ (slots.getPresetRef (slot), "Factory/Default");
        EXPECT_TRUE (slots.hasBaseline (slot));
        EXPECT_FALSE (slots.isDirty (slot));
        // Bypass is not part of a slot, so a reset leaves it on, while AdvancedPanelVisible does
        // go back to its default in the slot.
        EXPECT_EQ (valueOf (processor, "Bypass"), 1.0f);

        const auto stored = treeOf (slots.getStoredState (slot));
        EXPECT_EQ (findParam (stored, "Threshold")["value"].toString(), "-24.0");
        EXPECT_EQ (findParam (stored, "AdvancedPanelVisible")["value"].toString(), "0.0");
        EXPECT_FALSE (findParam (stored, "Bypass").isValid());
        EXPECT_FALSE (stored.getChildWithName ("LEARN_PROFILE").isValid());

        if (slot == 0)
        {
            expectValues (processor, defaults);
            EXPECT_EQ (valueOf (processor, "AdvancedPanelVisible"), 0.0f);
            EXPECT_EQ (processor.getLearnProfileForSaving().hits, 0);
            // The comma expression first captures a new baseline for B and then reads it. B was
            // seeded with the defaults before the edits, so its baseline must equal the one that
            // the reset gave A.
            EXPECT_EQ (DirtyTracker::formatBaseline (slots.getBaseline (0)),
                       DirtyTracker::formatBaseline ((processor.getSlots().captureBaseline (1), slots.getBaseline (1))));

            // The baseline has the live "Bypass" (on), so a value that comes back to
            // the defaults leaves the reset slot clean.
            clock.now += 1000;
            // Leaves the default and comes back to it: the flag follows the comparison with the
            // baseline and is not latched by the first edit.
            setParameter (processor, "Tail", 300.0f);
            EXPECT_TRUE (slots.isDirty (0));
            setParameter (processor, "Tail", 100.0f);
            EXPECT_FALSE (slots.isDirty (0));
        }
        else
        {
            // Resetting the inactive slot must not be heard: live values and profile stay until
            // the switch below brings in the defaults and clears the profile.
            expectValues (processor, valuesA);
            EXPECT_EQ (processor.getLearnProfileForSaving().hits, 6);
            slots.switchToB();
            expectValues (processor, defaults);
            EXPECT_EQ (processor.getLearnProfileForSaving().hits, 0);
        }
    }
}

TEST (StateSlots, SetSlotInfoKeepsTheBookkeepingConsistent)
{
    ZOLVAPAudioProcessor processor;
    auto& slots = processor.getSlots();

    // Input out of range is brought into range: slot 5 becomes 1, a dirty flag without a baseline
    // is dropped, 2 becomes 1, -1 and NaN become 0, and entries not given are 0 up to the last,
    // index 12.
    slots.setSlotInfo (5, "", true, false, { 2.0f, -1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN() });
    EXPECT_EQ (slots.getPresetRef (1), "Factory/Default");
    EXPECT_FALSE (slots.isDirty (1)) << "never dirty without a baseline";
    const auto baseline = slots.getBaseline (1);
    EXPECT_EQ (baseline[0], 1.0f);
    EXPECT_EQ (baseline[1], 0.0f);
    EXPECT_EQ (baseline[2], 0.5f);
    EXPECT_EQ (baseline[3], 0.0f);
    EXPECT_EQ (baseline[12], 0.0f);
}

//==============================================================================
TEST (StateDirty, ComparisonTextFollowsEachParameter)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };

    // Some parameters are compared as whole numbers and others with two decimals. Exact halves go
    // to the even neighbour: 100.5 gives "100" but 101.5 gives "102", and 0.125 gives "0.12" but
    // 0.375 gives "0.38". A small negative value must not show as "-0.00", which would differ from
    // "0.00".
    const Case cases[] {
        { "Tail", 100.4f, "100" },   { "Tail", 100.6f, "101" },      { "Tail", 100.5f, "100" },
        { "Tail", 101.5f, "102" },   { "Hold", 0.2f, "0" },          { "ScLpfFreq", 3486.0f, "3486" },
        { "Mode", 2.0f, "2" },       { "Bypass", 1.0f, "1" },        { "Reduction", -50.5f, "-50" },
        { "In", 0.01f, "0.01" },     { "In", -0.001f, "0.00" },      { "Threshold", -24.004f, "-24.00" },
        { "Out", 0.125f, "0.12" },   { "Out", 0.375f, "0.38" },      { "Threshold", -24.006f, "-24.01" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DirtyTracker::comparisonText (c.id, c.value), c.text) << c.id << " " << c.value;
}

// The tracker decides equality without building strings, so this test uses the text as the
// reference for it.
TEST (StateDirty, AllocationFreeComparisonAgreesWithTheText)
{
    ZOLVAPAudioProcessor processor;
    auto& tracker = processor.getSlots().getDirtyTracker();
    auto& parameters = processor.getValueTreeState();

    juce::Random random (11);
    for (int index = 0; index < numTrackedParameters; ++index)
    {
        const auto* id = ids::tracked[(size_t) index];
        const auto* parameter = parameters.getParameter (id);
        // Even trials take two unrelated values; odd ones take a second value within 0.0005 of the
        // first, where the two methods are likeliest to disagree at a rounding step.
        for (int trial = 0; trial < 3000; ++trial)
        {
            const auto a = random.nextFloat();
            // Neighbours that straddle a rounding boundary as often as not.
            const auto b = trial % 2 == 0 ? random.nextFloat() : juce::jlimit (0.0f, 1.0f, a + (random.nextFloat() - 0.5f) * 1.0e-3f);
            // The tracker takes normalised values from 0 to 1, while the text is made from real
            // units, so both are converted here.
            const auto textEqual = DirtyTracker::comparisonText (id, parameter->convertFrom0to1 (a))
                                == DirtyTracker::comparisonText (id, parameter->convertFrom0to1 (b));
            ASSERT_EQ (tracker.valuesEqualForDirty (index, a, b), textEqual) << id << " " << a << " " << b;
        }
    }
}

TEST (StateDirty, ChangesAreComparedByTheirText)
{
    struct Case
    {
        const char* id;
        float value;
        bool dirty;
    };

    // Judged against the defaults. Tail at 100.4 still reads "100", but 100.6 reads "101"; In at
    // 0.004 still reads "0.00". AdvancedPanelVisible can change without making a slot dirty.
    const Case cases[] {
        { "Tail", 100.4f, false },
        { "Tail", 100.6f, true },
        { "In", 0.01f, true },
        { "In", 0.004f, false },
        { "Threshold", -24.004f, false },
        { "Mode", 1.0f, true },
        { "Bypass", 1.0f, true },
        { "ScHpfFreq", 11.0f, true },
        { "AdvancedPanelVisible", 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        ManualClock clock;
        ZOLVAPAudioProcessor processor;
        clock.install (processor);
        auto& slots = processor.getSlots();
        slots.captureBaseline (0);
        // One millisecond more than the quiet period after the baseline needs.
        clock.now += 201;

        setParameter (processor, c.id, c.value);
        EXPECT_EQ (slots.isDirty (0), c.dirty);
        // The edit belongs to the active slot, and B has no baseline to differ from.
        EXPECT_FALSE (slots.isDirty (1));

        // Back at the baseline the slot is clean again.
        setParameter (processor, c.id, processor.getValueTreeState().getParameter (c.id)->convertFrom0to1 (
                                           processor.getValueTreeState().getParameter (c.id)->getDefaultValue()));
        EXPECT_FALSE (slots.isDirty (0));
    }
}

TEST (StateDirty, NothingCountsWithin200MillisecondsOfABaseline)
{
    ManualClock clock;
    ZOLVAPAudioProcessor processor;
    clock.install (processor);
    auto& slots = processor.getSlots();

    slots.captureBaseline (0);
    // The clock is set back after each step, so each time counts from the baseline. Added up, the
    // steps would reach 300 ms and leave the window.
    for (juce::uint32 elapsed : { 0u, 1u, 100u, 199u })
    {
        SCOPED_TRACE (elapsed);
        clock.now += elapsed;
        setParameter (processor, "Tail", 500.0f + (float) elapsed);
        EXPECT_FALSE (slots.isDirty (0));
        clock.now -= elapsed;
    }

    // Exactly 200 ms is already outside the window.
    clock.now += 200;
    setParameter (processor, "Tail", 700.0f);
    EXPECT_TRUE (slots.isDirty (0));

    // A shorter window never cuts a longer one short, and the counter may wrap.
    auto& tracker = slots.getDirtyTracker();
    // 256 ms before the 32-bit counter wraps. The 1000 ms window therefore ends at 744 after the
    // wrap: 500 ms later the counter is at 244 and still inside, another 600 ms brings it to 844
    // and outside. If the 10 ms request had replaced the longer one, the first check would fail.
    clock.now = 0xffffff00u;
    tracker.suppressDirtyTracking (1000);
    tracker.suppressDirtyTracking (10);
    clock.now += 500;   // past the wrap
    EXPECT_TRUE (tracker.isSuppressed());
    clock.now += 600;
    EXPECT_FALSE (tracker.isSuppressed());
}

TEST (StateDirty, WithoutABaselineASlotIsNeverDirty)
{
    ZOLVAPAudioProcessor processor;
    // Differs from the default, so the slot stays clean for lack of a baseline and not for lack of
    // a change.
    setParameter (processor, "Tail", 700.0f);
    EXPECT_FALSE (processor.getSlots().isDirty (0));
    EXPECT_FALSE (processor.getSlots().hasBaseline (0));
}

TEST (StateDirty, SwitchingDoesNotCountTheOtherSlotsValuesAgainstTheSlotLeft)
{
    ManualClock clock;
    ZOLVAPAudioProcessor processor;
    clock.install (processor);
    auto& slots = processor.getSlots();
    processor.prepareToPlay (48000.0, 512);
    slots.captureBaseline (0);
    clock.now += 1000;

    slots.switchToB();
    apply (processor, valuesB);
    // Taken after B's values are set, so both slots are clean before the switches that are being
    // tested.
    slots.captureBaseline (1);
    clock.now += 1000;

    // The switch moves the live parameters from B's values to A's. Those changes must not be taken
    // for user edits of either slot, even though the quiet period is over.
    slots.switchToA();
    EXPECT_FALSE (slots.isDirty (1));
    EXPECT_FALSE (slots.isDirty (0));
    slots.switchToB();
    EXPECT_FALSE (slots.isDirty (0));
    EXPECT_FALSE (slots.isDirty (1));

    // Edits still count against the active slot only.
    setParameter (processor, "Threshold", -3.0f);
    EXPECT_TRUE (slots.isDirty (1));
    EXPECT_FALSE (slots.isDirty (0));
}

TEST (StateDirty, AutomationFromAnotherThreadSetsTheFlag)
{
    ManualClock clock;
    ZOLVAPAudioProcessor processor;
    clock.install (processor);
    auto& slots = processor.getSlots();
    slots.captureBaseline (0);
    clock.now += 1000;

    // Parameter changes can arrive away from the message thread. Joining before the check orders
    // the two threads, so the flag must be set by then without a wait or a message loop.
    std::thread automation ([&] { setParameter (processor, "Debleed", 80.0f); });
    automation.join();
    EXPECT_TRUE (slots.isDirty (0));
}

TEST (StateDirty, WritingASlotTakesItsDirtyFlagFromTheTree)
{
    ZOLVAPAudioProcessor processor;
    auto& slots = processor.getSlots();
    processor.prepareToPlay (48000.0, 512);
    // B is inactive, so this baseline stands for its seeded block.
    slots.captureBaseline (1);   // the defaults

    struct Case
    {
        const char* tail;
        bool dirty;
    };
    // Written values go through the same rounding: 100.3 reads "100" and is clean, 100.7 reads
    // "101" and is dirty. The last case shows that a write can also clear the flag. The test does
    // not wait after the baseline, so this result must not depend on the quiet period.
    for (const auto& c : { Case { "100.3", false }, Case { "100.7", true }, Case { "100.0", false } })
    {
        SCOPED_TRACE (c.tail);
        ASSERT_TRUE (slots.writeSlot (1, slotBlock ({ { "Tail", c.tail } })));
        EXPECT_EQ (slots.isDirty (1), c.dirty);
    }
}

TEST (StateDirty, BaselineTextRoundTrips)
{
    struct Case
    {
        const char* text;
        std::array<float, 3> first;
    };

    // Empty fields are skipped without taking a position, so 0.25 in the first case becomes the
    // second value. Text that is no number gives 0, a trailing unit is ignored, and 1.5 is limited
    // to 1. "1e-3" is expected to read as 0, so baselines must be written in plain decimals.
    const Case cases[] {
        { "0.5,,0.25", { 0.5f, 0.25f, 0.0f } },
        { " 0.1 ,0.2,0.3,", { 0.1f, 0.2f, 0.3f } },
        { "", { 0.0f, 0.0f, 0.0f } },
        { "x,0.5db,1.5", { 0.0f, 0.5f, 1.0f } },
        { "1e-3,.5,-0", { 0.0f, 0.5f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto baseline = DirtyTracker::parseBaseline (c.text);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_FLOAT_EQ (baseline[i], c.first[i]) << i;
        // Exact equality: text written from a parsed baseline must bring back the same floats, or
        // a saved and reloaded slot could look changed.
        EXPECT_EQ (DirtyTracker::parseBaseline (DirtyTracker::formatBaseline (baseline)), baseline);
    }

    SlotBaseline values {};
    values[0] = 0.5f;
    // The last of the 13 entries, with a value that has no exact float: nine decimals show the
    // nearest one, 0.333333343. The text has no comma after it.
    values[12] = 1.0f / 3.0f;
    EXPECT_EQ (DirtyTracker::formatBaseline (values),
               "0.500000000,0.000000000,0.000000000,0.000000000,0.000000000,0.000000000,0.000000000,"
               "0.000000000,0.000000000,0.000000000,0.000000000,0.000000000,0.333333343");
}

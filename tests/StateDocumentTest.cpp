/*
 * Checks how a plug-in instance writes its session into a binary XML document and how it takes one
 * back. Most tests follow one path: set up a processor, save it with documentOf, possibly edit or
 * damage the XML or its bytes, restore into another instance, then compare live values, slot
 * details, learn profile or the next saved document. Comparing saved documents byte for byte is
 * the strongest check, because one comparison covers both slots and their bookkeeping. Order
 * matters in the setups: a prepare seeds slot B, and baselines must be captured before the edit
 * that is meant to make a slot dirty.
 */
#include "StateTestSupport.h"

#include "engine/ParameterIds.h"

#include <cstring>
#include <functional>
#include <random>

using namespace zolv;
using namespace zolv::test;

namespace
{
// The text of an all-zero baseline: thirteen values with nine decimals each, joined by commas
// without spaces. It is compared as a string, so a change in the number of tracked parameters or
// in the format has to be made here too.
const juce::String thirteenZeros = "0.000000000,0.000000000,0.000000000,0.000000000,0.000000000,0.000000000,"
                                   "0.000000000,0.000000000,0.000000000,0.000000000,0.000000000,0.000000000,0.000000000";

// Keeps the names in the order the element stores them. StringArray equality depends on order, so
// comparing the result pins the attribute order as well as the set of names.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

// Looks at direct children only and keeps their order, so a comparison fails when two sections
// swap places as well as when one is missing.
juce::StringArray childNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (auto* child : element.getChildIterator())
        names.add (child->getTagName());
    return names;
}

/** The tree a document's slot text holds. */
juce::ValueTree slotTreeIn (const juce::XmlElement& document, const char* tag)
{
    juce::MemoryBlock block;
    // Text that does not decode and a slot of zero bytes, written "0.", both give an invalid tree,
    // so callers have to test isValid before reading values. The element named by tag must exist,
    // because it is dereferenced here.
    if (! decodeSlotText (document.getChildByName (tag)->getAllSubText(), block) || block.isEmpty())
        return {};
    // The decoded bytes must be binary XML, since the parsed element is dereferenced without a
    // test.
    return juce::ValueTree::fromXml (*xmlOf (block));
}

/** An instance with distinct values, presets, flags, baselines and profiles in both
    slots, B active and dirty. */
void makeEverythingDistinct (ZOLVAPAudioProcessor& processor, ManualClock& clock)
{
    // The clock goes in before the first edit, so that all edits below run on manual time.
    clock.install (processor);
    auto& slots = processor.getSlots();

    // These values belong to slot A. Hold is left at its default here, so the 120 ms set later in
    // B shows up if it ever leaks into A.
    setParameter (processor, "Threshold", -31.5f);
    setParameter (processor, "Tail", 250.0f);
    setParameter (processor, "Mode", 1.0f);
    processor.loadLearnProfile (sampleProfile (1, 6));
    slots.setPresetRef (0, "User/Kick A");
    slots.captureBaseline (0);
    // Prepare seeds slot B, which is empty until then. It has to come before switchToB, because
    // switching to an empty slot changes no values.
    processor.prepareToPlay (48000.0, 512);

    slots.switchToB();
    setParameter (processor, "Threshold", -12.25f);
    setParameter (processor, "Hold", 120.0f);
    setParameter (processor, "Mode", 2.0f);
    setParameter (processor, "ScHpfFreq", 220.0f);
    processor.loadLearnProfile (sampleProfile (2, 9, 0.5));
    slots.setPresetRef (1, "User/Snare B");
    // B's baseline is taken after its values are set, so the change to Out below is the one
    // difference between the live state and the baseline.
    slots.captureBaseline (1);
    // Time moves on between the capture and the last edit, so the two do not fall on the same
    // instant of the manual clock.
    clock.now += 1000;
    setParameter (processor, "Out", 3.5f);
    slots.setUiShortcutsEnabled (false);
    // Guards the setup itself: round-trip tests would prove nothing about the dirty flag if B were
    // not dirty. A fatal assertion here leaves this helper only; the calling test goes on with a
    // recorded failure.
    ASSERT_TRUE (slots.isDirty (1));
}
} // namespace

//==============================================================================
TEST (StateDocument, FreshInstanceWritesTheDocumentInItsFixedForm)
{
    // There is deliberately no prepareToPlay here, because it would seed slot B and the empty
    // block expected below would be gone.
    ZOLVAPAudioProcessor processor;
    const auto document = xmlOf (documentOf (processor));
    ASSERT_NE (document, nullptr);

    EXPECT_TRUE (document->hasTagName ("ZOLVStateV3_RESET"));
    EXPECT_EQ (attributeNames (*document),
               juce::StringArray ({ "isStateA", "presetAPath", "presetBPath", "presetA", "presetB", "uiShortcutsEnabled", "pluginVersion", "bypass" }));
    EXPECT_EQ (document->getStringAttribute ("isStateA"), "1");
    for (auto* name : { "presetAPath", "presetBPath", "presetA", "presetB" })
        EXPECT_EQ (document->getStringAttribute (name), "Factory/Default") << name;
    EXPECT_EQ (document->getStringAttribute ("uiShortcutsEnabled"), "1");
    EXPECT_EQ (document->getStringAttribute ("pluginVersion"), "1.0.0");
    EXPECT_EQ (document->getStringAttribute ("bypass"), "0");
    EXPECT_EQ (childNames (*document), juce::StringArray ({ "STATE_A", "STATE_B", "UI", "LEARN_PROFILE" }));

    const auto* ui = document->getChildByName ("UI");
    EXPECT_EQ (attributeNames (*ui),
               juce::StringArray ({ "dirtyA", "dirtyB", "hasBaselineA", "hasBaselineB", "baselineA01", "baselineB01" }));
    for (auto* name : { "dirtyA", "dirtyB", "hasBaselineA", "hasBaselineB" })
        EXPECT_EQ (ui->getStringAttribute (name), "0") << name;
    // The baseline attributes are written even when hasBaselineA and hasBaselineB are 0; they then
    // hold zeros instead of being left out.
    EXPECT_EQ (ui->getStringAttribute ("baselineA01"), thirteenZeros);
    EXPECT_EQ (ui->getStringAttribute ("baselineB01"), thirteenZeros);

    // Slot A is the live tree without "Bypass", with the (empty) profile; B is never
    // seeded without a prepare and is written as an empty block.
    const auto a = slotTreeIn (*document, "STATE_A");
    ASSERT_TRUE (a.isValid());
    EXPECT_EQ (a.getType().toString(), "ZOLVParams");
    EXPECT_FALSE (findParam (a, "Bypass").isValid());
    EXPECT_TRUE (findParam (a, "AdvancedPanelVisible").isValid());
    // The value is compared as text, so this also pins the decimal form "-24.0" in the slot tree.
    EXPECT_EQ (findParam (a, "Threshold")["value"].toString(), "-24.0");
    EXPECT_TRUE (a.getChildWithName ("LEARN_PROFILE").isValid());
    // A memory block is encoded as its byte count, a dot and the data, so zero bytes become "0."
    // with nothing after the dot.
    EXPECT_EQ (document->getChildByName ("STATE_B")->getAllSubText(), "0.");

    // The root profile is the empty one.
    const auto* profile = document->getChildByName ("LEARN_PROFILE");
    EXPECT_EQ (profile->getStringAttribute ("mode"), "0");
    EXPECT_EQ (profile->getStringAttribute ("hits"), "0");
    EXPECT_EQ (profile->getStringAttribute ("valid"), "0");
}

TEST (StateDocument, BaselinesAreWrittenWithNineDecimals)
{
    ZOLVAPAudioProcessor processor;
    setParameter (processor, "Threshold", -30.0f);   // 0.5 of -60..0
    // Baselines hold normalised positions, not plain values: Threshold -30 dB is stored as (-30 +
    // 60) / 60 = 0.5.
    processor.getSlots().captureBaseline (0);

    const auto document = xmlOf (documentOf (processor));
    const auto* ui = document->getChildByName ("UI");
    EXPECT_EQ (ui->getStringAttribute ("hasBaselineA"), "1");
    EXPECT_EQ (ui->getStringAttribute ("baselineB01"), thirteenZeros);

    // In 0 dB, Out 0 dB, Threshold -30 dB, Tail 100 ms and Debleed 50 % sit in the
    // middle of their ranges; Mixing is on; Reduction, Hold 50 ms (centre of its lower
    // half), the filters and Bypass have their own positions.
    const auto tokens = juce::StringArray::fromTokens (ui->getStringAttribute ("baselineA01"), ",", "");
    // Fatal on purpose: the checks below address tokens by index and would compare unrelated or
    // empty strings if the count were different.
    ASSERT_EQ (tokens.size(), 13);
    for (const auto& token : tokens)
    {
        // Counts the characters after the dot, so "0.5" fails with 1 where "0.500000000" passes
        // with 9.
        EXPECT_EQ (token.fromFirstOccurrenceOf (".", false, false).length(), 9) << token;
        EXPECT_FALSE (token.contains (" "));
    }
    // Position 9 is not listed here or below, so the format check in the loop above is the one
    // that covers it.
    for (int i : { 0, 1, 2, 3, 5, 6 })
        EXPECT_EQ (tokens[i], "0.500000000") << ids::tracked[(size_t) i];
    EXPECT_EQ (tokens[4], "0.000000000");    // Reduction -120 dB
    EXPECT_EQ (tokens[7], "0.000000000");    // Mode Basic
    EXPECT_EQ (tokens[8], "1.000000000");    // Mixing on
    EXPECT_EQ (tokens[10], "1.000000000");   // ScTransientDesigner 100 %
    EXPECT_EQ (tokens[11], "1.000000000");   // ScLpfFreq 20 kHz
    EXPECT_EQ (tokens[12], "0.000000000");   // Bypass off
}

TEST (StateDocument, RoundTripRestoresEverythingAndSavesIdenticalBytes)
{
    // Declared before the processor it is installed in, so it is destroyed after it.
    ManualClock clock;
    ZOLVAPAudioProcessor original;
    makeEverythingDistinct (original, clock);
    const auto saved = documentOf (original);

    ZOLVAPAudioProcessor restored;
    restore (restored, saved);
    auto& slots = restored.getSlots();

    EXPECT_FALSE (slots.isStateA());
    EXPECT_EQ (slots.getPresetRef (0), "User/Kick A");
    EXPECT_EQ (slots.getPresetRef (1), "User/Snare B");
    EXPECT_FALSE (slots.getUiShortcutsEnabled());
    for (int slot : { 0, 1 })
    {
        EXPECT_TRUE (slots.hasBaseline (slot));
        EXPECT_EQ (slots.isDirty (slot), slot == 1);
        // Both sides are compared in their written form. The document keeps nine decimals, so that
        // text is what a restore can be held to.
        EXPECT_EQ (DirtyTracker::formatBaseline (slots.getBaseline (slot)),
                   DirtyTracker::formatBaseline (original.getSlots().getBaseline (slot)));
    }
    for (auto* id : ids::all)
        EXPECT_FLOAT_EQ (valueOf (restored, id), valueOf (original, id)) << id;
    // B was active when saved, so the live profile has to be the one loaded into B, not A's.
    expectSameProfile (restored.getLearnProfileForSaving(), sampleProfile (2, 9, 0.5));

    // Saving straight after the restore must give the same bytes, so loading may not mark, round
    // or reorder anything. This has to run before the prepare and the switch below, which could
    // change the state on their own.
    EXPECT_EQ (documentOf (restored), saved);

    // The first prepare after a restore keeps the restored inactive slot.
    restored.prepareToPlay (48000.0, 512);
    // A first prepare seeds the inactive slot of a fresh instance. If it did so here, slot A would
    // be overwritten with B's live values and the bytes would differ.
    EXPECT_EQ (documentOf (restored), saved);

    // Slot A comes back with its own values and profile.
    slots.switchToA();
    EXPECT_FLOAT_EQ (valueOf (restored, "Threshold"), -31.5f);
    EXPECT_FLOAT_EQ (valueOf (restored, "Tail"), 250.0f);
    EXPECT_EQ (valueOf (restored, "Mode"), 1.0f);
    // Hold was changed to 120 ms in B only, so 50 ms shows that switching loads A's own value.
    EXPECT_FLOAT_EQ (valueOf (restored, "Hold"), 50.0f);
    expectSameProfile (restored.getLearnProfileForSaving(), sampleProfile (1, 6));
}

//==============================================================================
TEST (StateDocument, LegacyFormsAreAccepted)
{
    // One variation of the base document built in the loop below: edit changes the document before
    // the restore, and check inspects the instance after it. An edit that does nothing tests the
    // base document itself.
    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> edit;
        std::function<void (ZOLVAPAudioProcessor&)> check;
    };

    // The slots carry only two parameters and no profile. Threshold and Mode differ between them,
    // so a check can tell which slot became active.
    const auto slotA = slotBlock ({ { "Threshold", "-40.0" }, { "Mode", "1.0" } });
    const auto slotB = slotBlock ({ { "Threshold", "-10.0" }, { "Mode", "3.0" } });
    const auto profile = sampleProfile (1, 5);

    const Case cases[] {
        { "the legacy root tag",
          [] (juce::XmlElement& d) { d.setTagName ("BZQStateV3_RESET"); },
          [] (ZOLVAPAudioProcessor& p) {
              EXPECT_EQ (valueOf (p, "Threshold"), -40.0f);
              EXPECT_EQ (p.getSlots().getPresetRef (0), "User/A");
          } },
        { "presetA and presetB without the path attributes",
          [] (juce::XmlElement& d) { d.removeAttribute ("presetAPath"); d.removeAttribute ("presetBPath"); },
          [] (ZOLVAPAudioProcessor& p) {
              // The base document holds "User/Old A" beside "User/A", so the old value can appear
              // only when the path attributes are gone.
              EXPECT_EQ (p.getSlots().getPresetRef (0), "User/Old A");
              EXPECT_EQ (p.getSlots().getPresetRef (1), "User/Old B");
          } },
        { "the path attributes win over the old ones",
          [] (juce::XmlElement&) {},
          [] (ZOLVAPAudioProcessor& p) {
              EXPECT_EQ (p.getSlots().getPresetRef (0), "User/A");
              EXPECT_EQ (p.getSlots().getPresetRef (1), "User/B");
          } },
        { "no preset attributes keep the references",
          [] (juce::XmlElement& d) { for (auto* n : { "presetAPath", "presetBPath", "presetA", "presetB" }) d.removeAttribute (n); },
          [] (ZOLVAPAudioProcessor& p) { EXPECT_EQ (p.getSlots().getPresetRef (0), "User/Before"); } },
        { "no isStateA activates A",
          [] (juce::XmlElement& d) { d.removeAttribute ("isStateA"); },
          [] (ZOLVAPAudioProcessor& p) {
              EXPECT_TRUE (p.getSlots().isStateA());
              EXPECT_EQ (valueOf (p, "Threshold"), -40.0f);
          } },
        { "isStateA \"no\" activates B",
          [] (juce::XmlElement& d) { d.setAttribute ("isStateA", "no"); },
          [] (ZOLVAPAudioProcessor& p) {
              // Together with the next case this shows how the flag is read as text: "no" counts
              // as false, and a blank before "true" is skipped.
              EXPECT_FALSE (p.getSlots().isStateA());
              EXPECT_EQ (valueOf (p, "Threshold"), -10.0f);
              EXPECT_EQ (valueOf (p, "Mode"), 3.0f);
          } },
        { "isStateA \" true\" activates A",
          [] (juce::XmlElement& d) { d.setAttribute ("isStateA", " true"); },
          [] (ZOLVAPAudioProcessor& p) { EXPECT_TRUE (p.getSlots().isStateA()); } },
        { "slot trees with isStateA lose it",
          [] (juce::XmlElement& d) {
              for (auto* tag : { "STATE_A", "STATE_B" })
              {
                  // Unpacks the slot, puts isStateA on the root of its tree and packs it again, so
                  // the attribute sits inside the encoded data and not on the slot element.
                  juce::MemoryBlock block;
                  decodeSlotText (d.getChildByName (tag)->getAllSubText(), block);
                  auto xml = xmlOf (block);
                  xml->setAttribute ("isStateA", "1");
                  // The old text is a child node. It has to go first, because getAllSubText joins
                  // all text in the element and two encoded blocks in a row would not decode.
                  d.getChildByName (tag)->deleteAllChildElements();
                  d.getChildByName (tag)->addTextElement (binaryOf (*xml).toBase64Encoding());
              }
          },
          [] (ZOLVAPAudioProcessor& p) {
              EXPECT_EQ (valueOf (p, "Threshold"), -40.0f);
              const auto document = xmlOf (documentOf (p));
              for (auto* tag : { "STATE_A", "STATE_B" })
              {
                  const auto tree = slotTreeIn (*document, tag);
                  ASSERT_TRUE (tree.isValid());
                  EXPECT_FALSE (tree.hasProperty ("isStateA")) << tag;
              }
              // Slot B is inactive and is checked in memory as well, so the property must be
              // dropped on loading and not just left out when saving.
              EXPECT_FALSE (p.getSlots().getStoredState (1).toString().contains ("isStateA"));
          } },
        { "no UI keeps the flags and baselines",
          [] (juce::XmlElement& d) { d.removeChildElement (d.getChildByName ("UI"), true); },
          [] (ZOLVAPAudioProcessor& p) {
              // The loop gives the instance a baseline for B and none for A. The document's
              // hasBaselineA="1" goes away with the UI element, so both flags must read as they
              // did before the restore.
              EXPECT_TRUE (p.getSlots().hasBaseline (1));
              EXPECT_FALSE (p.getSlots().hasBaseline (0));
              EXPECT_FLOAT_EQ (p.getSlots().getBaseline (1)[2], 0.75f);
          } },
        { "baseline text with a blank token",
          [] (juce::XmlElement& d) { d.getChildByName ("UI")->setAttribute ("baselineA01", "0.5,,0.25"); },
          [] (ZOLVAPAudioProcessor& p) {
              // The blank token is dropped, not read as 0: "0.5,,0.25" gives 0.5 and 0.25 at
              // positions 0 and 1. Positions without a token read 0.
              const auto baseline = p.getSlots().getBaseline (0);
              EXPECT_EQ (baseline[0], 0.5f);
              EXPECT_EQ (baseline[1], 0.25f);
              for (size_t i = 2; i < baseline.size(); ++i)
                  EXPECT_EQ (baseline[i], 0.0f);
          } },
        { "malformed baseline tokens read 0 and values are kept in 0..1",
          [] (juce::XmlElement& d) { d.getChildByName ("UI")->setAttribute ("baselineA01", " 0.5 , abc, 7, -2, 0.25x, 0.125%"); },
          [] (ZOLVAPAudioProcessor& p) {
              const auto baseline = p.getSlots().getBaseline (0);
              // Token by token: " 0.5 " is trimmed, "abc" reads 0, 7 is limited to 1 and -2 to 0,
              // while "0.25x" and "0.125%" keep their leading number. The values are exact in
              // binary, so they can be compared without a tolerance.
              const float expected[] { 0.5f, 0.0f, 1.0f, 0.0f, 0.25f, 0.125f };
              for (size_t i = 0; i < std::size (expected); ++i)
                  EXPECT_EQ (baseline[i], expected[i]) << i;
          } },
        { "dirty without a baseline is not dirty",
          [] (juce::XmlElement& d) { d.getChildByName ("UI")->setAttribute ("dirtyA", "1"); d.getChildByName ("UI")->setAttribute ("hasBaselineA", "0"); },
          [] (ZOLVAPAudioProcessor& p) { EXPECT_FALSE (p.getSlots().isDirty (0)); } },
        { "no root profile and a slot without one clear the profile",
          [] (juce::XmlElement&) {},
          [] (ZOLVAPAudioProcessor& p) { expectSameProfile (p.getLearnProfileForSaving(), LearnProfile {}); } },
        { "the root profile stays when the active slot has none",
          [profile] (juce::XmlElement& d) { writeLearnProfileXml (d, profile); },
          [profile] (ZOLVAPAudioProcessor& p) { expectSameProfile (p.getLearnProfileForSaving(), profile); } },
        { "the active slot's profile overrides the root one",
          [profile] (juce::XmlElement& d) {
              // Three profiles are in play: the instance's own, the root's sampleProfile (1, 5)
              // and this slot's sampleProfile (3, 8). Slot A is active, so its profile has to
              // replace both others.
              d.getChildByName ("STATE_A")->deleteAllChildElements();
              const auto own = sampleProfile (3, 8);
              d.getChildByName ("STATE_A")->addTextElement (slotBlock ({ { "Threshold", "-40.0" } }, &own).toBase64Encoding());
              writeLearnProfileXml (d, profile);
          },
          [] (ZOLVAPAudioProcessor& p) { expectSameProfile (p.getLearnProfileForSaving(), sampleProfile (3, 8)); } },
        { "a missing slot element keeps that slot",
          [] (juce::XmlElement& d) { d.removeChildElement (d.getChildByName ("STATE_B"), true); },
          [] (ZOLVAPAudioProcessor& p) {
              // Slot B was seeded from the live -50 dB by the prepare in the loop. Reading -50
              // after the switch shows that a document without STATE_B leaves the stored slot
              // alone.
              p.getSlots().switchToB();
              EXPECT_EQ (valueOf (p, "Threshold"), -50.0f);
          } },
        { "an empty slot is restored empty and switching to it changes nothing",
          [] (juce::XmlElement& d) { d.getChildByName ("STATE_B")->deleteAllChildElements(); d.getChildByName ("STATE_B")->addTextElement ("0."); },
          [] (ZOLVAPAudioProcessor& p) {
              // An empty block differs from a missing element: it replaces what B held. The switch
              // then changes the active flag, while the live Threshold stays at slot A's -40 dB.
              EXPECT_TRUE (p.getSlots().getStoredState (1).isEmpty());
              p.getSlots().switchToB();
              EXPECT_FALSE (p.getSlots().isStateA());
              EXPECT_EQ (valueOf (p, "Threshold"), -40.0f);
          } },
        { "uiShortcutsEnabled 0",
          [] (juce::XmlElement& d) { d.setAttribute ("uiShortcutsEnabled", "0"); },
          [] (ZOLVAPAudioProcessor& p) { EXPECT_FALSE (p.getSlots().getUiShortcutsEnabled()); } },
        { "no uiShortcutsEnabled",
          [] (juce::XmlElement& d) { d.removeAttribute ("uiShortcutsEnabled"); },
          [] (ZOLVAPAudioProcessor& p) { EXPECT_TRUE (p.getSlots().getUiShortcutsEnabled()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The instance had state of its own before: B parked at -50 dB, a baseline for B.
        ZOLVAPAudioProcessor processor;
        auto& slots = processor.getSlots();
        setParameter (processor, "Threshold", -50.0f);
        // Off beforehand, so the case without the attribute can tell the default from a kept
        // value: it expects true. Missing preset attributes behave differently and keep the old
        // reference.
        slots.setUiShortcutsEnabled (false);
        // Slot B gets a baseline with 0.75 at position 2 and is not dirty. Slot A gets none, which
        // the case without a UI element relies on.
        slots.setSlotInfo (1, "User/Before", false, true, { 0.0f, 0.0f, 0.75f });
        slots.setPresetRef (0, "User/Before");
        // A profile that neither slot nor root of the base document holds, so the clearing case
        // has something to clear.
        processor.loadLearnProfile (sampleProfile (2, 4));
        // Comes after Threshold is set to -50 dB, because this prepare is what parks that value in
        // slot B.
        processor.prepareToPlay (48000.0, 512);

        // The base document that each case edits. It names both the new and the old preset
        // attributes, has A active and carries no root profile.
        juce::XmlElement document ("ZOLVStateV3_RESET");
        document.setAttribute ("isStateA", "1");
        document.setAttribute ("presetAPath", "User/A");
        document.setAttribute ("presetBPath", "User/B");
        document.setAttribute ("presetA", "User/Old A");
        document.setAttribute ("presetB", "User/Old B");
        document.setAttribute ("uiShortcutsEnabled", "1");
        document.createNewChildElement ("STATE_A")->addTextElement (slotA.toBase64Encoding());
        document.createNewChildElement ("STATE_B")->addTextElement (slotB.toBase64Encoding());
        auto* ui = document.createNewChildElement ("UI");
        ui->setAttribute ("dirtyA", "0");
        ui->setAttribute ("hasBaselineA", "1");
        // A single value for slot A; the remaining positions of the baseline are read as 0.
        ui->setAttribute ("baselineA01", "0.25");
        c.edit (document);

        restore (processor, document);
        c.check (processor);
    }
}

TEST (StateDocument, LegacyRootRestoresExactlyLikeTheCurrentOne)
{
    ManualClock clock;
    ZOLVAPAudioProcessor original;
    makeEverythingDistinct (original, clock);
    // Both inputs come from the same element and differ in the root tag alone, so any difference
    // after the restore must come from the tag.
    auto document = xmlOf (documentOf (original));
    const auto current = binaryOf (*document);
    document->setTagName ("BZQStateV3_RESET");
    const auto legacy = binaryOf (*document);

    ZOLVAPAudioProcessor fromCurrent, fromLegacy;
    restore (fromCurrent, current);
    restore (fromLegacy, legacy);
    // The instances are compared through what they save next, which also shows that the legacy tag
    // is not carried over into new documents.
    EXPECT_EQ (documentOf (fromLegacy), documentOf (fromCurrent));
}

TEST (StateDocument, ValuesOutOfRangeOrNotNumbersAreClampedOnRestore)
{
    ZOLVAPAudioProcessor processor;
    juce::XmlElement document ("ZOLVStateV3_RESET");
    // Values are given as text, as a slot stores them. The document has no isStateA, so slot A
    // becomes the active one and its values go live.
    document.createNewChildElement ("STATE_A")->addTextElement (
        slotBlock ({ { "Tail", "5000" }, { "In", "loud" }, { "Mode", "9" }, { "Threshold", "-1e300" },
                     { "Hold", "nan" }, { "Bypass", "1.0" }, { "Debleed", "50.000000000001" } })
            .toBase64Encoding());
    restore (processor, document);

    // Each parameter is held to its own range: Tail 5000 becomes 1000, Mode 9 becomes 3 and
    // Threshold -1e300 becomes -60. Text that is no number reads as 0, which gives In 0 dB.
    EXPECT_EQ (valueOf (processor, "Tail"), 1000.0f);
    EXPECT_EQ (valueOf (processor, "In"), 0.0f);
    EXPECT_EQ (valueOf (processor, "Mode"), 3.0f);
    EXPECT_EQ (valueOf (processor, "Threshold"), -60.0f);
    EXPECT_EQ (valueOf (processor, "Hold"), 0.0f);
    EXPECT_EQ (valueOf (processor, "Bypass"), 0.0f) << "a slot never brings Bypass";

    // The next document holds the values the parameters took.
    const auto a = slotTreeIn (*xmlOf (documentOf (processor)), "STATE_A");
    // The slot tree is checked as well as the live values, so the original "5000", "loud" and
    // "nan" may not survive in the text of the next save.
    EXPECT_EQ (findParam (a, "Tail")["value"].toString(), "1000.0");
    EXPECT_EQ (findParam (a, "In")["value"].toString(), "0.0");
    EXPECT_EQ (findParam (a, "Hold")["value"].toString(), "0.0");
    // A text the parameter cannot hold exactly is saved as the value it does hold.
    EXPECT_EQ (findParam (a, "Debleed")["value"].toString(), "50.0");
}

//==============================================================================
TEST (StateBadInput, SlotTextDecodesOnlyWhenExact)
{
    juce::MemoryBlock sample;
    // Appends one byte of i per step, which gives 100 different bytes, so a shifted or swapped
    // byte shows in the comparison.
    for (int i = 0; i < 100; ++i)
        sample.append (&i, 1);
    // The text is "100." followed by the data at 6 bits per character: 800 bits need 134
    // characters. One character fewer, one more, or a count of 101, which needs 135, therefore
    // does not match.
    const auto encoded = sample.toBase64Encoding();

    struct Case
    {
        juce::String text;
        bool decodes;
        size_t size;
    };

    // Accepted are the exact text, the same text with surrounding white space, and "0.". The
    // others break the count, the number of characters, the alphabet or the dot.
    const Case cases[] {
        { encoded, true, 100 },
        { " " + encoded + "\n", true, 100 },
        { "0.", true, 0 },
        { encoded.dropLastCharacters (1), false, 0 },
        { encoded + "A", false, 0 },
        { "101" + encoded.fromFirstOccurrenceOf (".", true, false), false, 0 },
        { encoded.replaceSection (10, 1, "-"), false, 0 },
        { "999999999999." + encoded.fromFirstOccurrenceOf (".", false, false), false, 0 },
        { "4000000000.", false, 0 },
        { "-4.ABCD", false, 0 },
        { ".ABCD", false, 0 },
        { "100", false, 0 },
        { "", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 40));
        // Filled beforehand, so a failed decode can be shown to leave the caller's block as it was
        // and a successful one to replace the content.
        juce::MemoryBlock result ("keep", 4);
        EXPECT_EQ (decodeSlotText (c.text, result), c.decodes);
        if (c.decodes)
        {
            EXPECT_EQ (result.getSize(), c.size);
            if (c.size == 100)
            {
                EXPECT_EQ (result, sample);
            }
        }
        else
        {
            EXPECT_EQ (result, juce::MemoryBlock ("keep", 4));
        }
    }
}

TEST (StateBadInput, DamagedDocumentsChangeNothing)
{
    ManualClock clock;
    ZOLVAPAudioProcessor source;
    makeEverythingDistinct (source, clock);
    const auto real = documentOf (source);
    const auto realXml = xmlOf (real);

    // Returns the real document with one slot's text replaced. It works on a copy, so realXml
    // stays intact for the next input, and all the rest of the document stays valid.
    auto withSlotText = [&] (const char* tag, const juce::String& text)
    {
        auto copy = std::make_unique<juce::XmlElement> (*realXml);
        copy->getChildByName (tag)->deleteAllChildElements();
        copy->getChildByName (tag)->addTextElement (text);
        return binaryOf (*copy);
    };

    std::vector<std::pair<juce::String, juce::MemoryBlock>> inputs;
    inputs.push_back ({ "an empty block", {} });
    {
        // The fixed seed gives the same noise on each run, so a failure can be repeated.
        std::mt19937 random (7);
        for (int size : { 1, 8, 9, 64, 4096 })
        {
            juce::MemoryBlock noise ((size_t) size);
            for (size_t i = 0; i < noise.getSize(); ++i)
                noise[i] = (char) random();
            inputs.push_back ({ "random bytes " + juce::String (size), noise });

            // Random bytes behind a valid header.
            juce::MemoryBlock framed;
            // The eight bytes in front of a document: the magic number and the length of the text.
            // With them correct, the noise gets past the header check and reaches the XML parser.
            const juce::uint32 header[] { 0x21324356u, (juce::uint32) size };
            framed.append (header, sizeof (header));
            framed.append (noise.getData(), noise.getSize());
            inputs.push_back ({ "random bytes in the envelope " + juce::String (size), framed });
        }
    }
    // 9 bytes leave the header and one character. At the other end, size minus 2 removes the
    // closing null and the last character of the text, so even the smallest cut damages the XML.
    for (size_t cut : { (size_t) 9, (size_t) 20, real.getSize() / 3, real.getSize() / 2, real.getSize() - 30, real.getSize() - 2 })
        inputs.push_back ({ "truncated to " + juce::String ((int) cut), juce::MemoryBlock (real.getData(), cut) });
    {
        auto flipped = real;
        flipped[0] ^= 0x10;
        inputs.push_back ({ "a flipped magic number", flipped });
    }
    {
        // Bits flipped where no parser can miss them: the root tag, a slot's byte count,
        // and the first letter of the parameter tree's tag inside a slot's data (the
        // twelfth character after the dot holds bits 72..77, the "Z" of "<ZOLVParams").
        const std::string text (static_cast<const char*> (real.getData()), real.getSize());
        // Flips one bit in a copy of the document. The position is checked first, because writing
        // past the end of the block would be undefined.
        auto flipAt = [&] (size_t index, const char* what)
        {
            ASSERT_LT (index, real.getSize());
            auto flipped = real;
            flipped[index] ^= 0x04;
            inputs.push_back ({ what, flipped });
        };
        flipAt (8 + 1, "a flipped bit in the root tag");
        // "<STATE_A>" has nine characters, so this is the first digit of the byte count. A "1",
        // for example, becomes "5", and the count no longer fits the data.
        flipAt (text.find ("<STATE_A>") + 9, "a flipped bit in slot A's byte count");
        // Twelve characters of 6 bits are 72 bits, or 9 bytes: the slot's 8-byte header and the
        // "<". The next character therefore starts with the first letter of the tag. The text
        // still decodes, so the damage has to be noticed in the tree.
        flipAt (text.find ('.', text.find ("<STATE_A>")) + 1 + 12, "a flipped bit in slot A's tree tag");
        flipAt (text.find ('.', text.find ("<STATE_B>")) + 1 + 12, "a flipped bit in slot B's tree tag");
    }
    // The slots fail at different stages: this one decodes but is not binary XML, the next is
    // valid XML with the wrong tag, "12345" has no dot, and the last announces far more bytes than
    // four characters can hold.
    inputs.push_back ({ "a slot block of noise", withSlotText ("STATE_B", juce::MemoryBlock ("not binary xml at all", 21).toBase64Encoding()) });
    inputs.push_back ({ "a slot of another kind", withSlotText ("STATE_A", binaryOf (juce::XmlElement ("SomethingElse")).toBase64Encoding()) });
    inputs.push_back ({ "a slot that does not decode", withSlotText ("STATE_A", "12345") });
    inputs.push_back ({ "a slot with a huge byte count", withSlotText ("STATE_B", "2147483647.AAAA") });
    // Sound binary XML whose root is a slot's tag, so it has to be refused because of its root.
    inputs.push_back ({ "a document of another kind", binaryOf (juce::XmlElement ("ZOLVParams")) });
    {
        // Text the framework's strings cannot hold: bytes that are not UTF-8, and
        // character references beyond Unicode.
        const std::string text (static_cast<const char*> (real.getData()) + 8, real.getSize() - 9);
        auto envelope = [] (const std::string& body)
        {
            juce::MemoryBlock block;
            // The length counts the text without its closing null, while the block includes the
            // null. It is computed from the new body, so a replacement of another length still
            // gets a matching header.
            const juce::uint32 header[] { 0x21324356u, (juce::uint32) body.size() };
            block.append (header, sizeof (header));
            block.append (body.data(), body.size() + 1);
            return block;
        };
        // Finds the first occurrence, which is in presetAPath, since that attribute is written
        // before presetA.
        const auto at = text.find ("User/Kick A");
        // The raw bytes are impossible, cut short or overlong UTF-8 and an encoded surrogate. The
        // references name a number above the Unicode range, a surrogate, no number at all, and one
        // without its semicolon.
        for (auto* replacement : { "User/\xff\xfe", "User/\xc3", "User/\xc0\x80", "User/\xc0\xbe", "User/\xed\xa0\x80", "User/&#99999999;", "User/&#xD800;", "User/&#;", "User/&#12" })
        {
            auto damaged = text;
            // 11 is the length of "User/Kick A", so exactly the attribute's value is replaced and
            // its quotes stay in place.
            damaged.replace (at, 11, replacement);
            inputs.push_back ({ juce::String ("preset text ") + juce::String::toHexString (replacement, (int) std::strlen (replacement)),
                                envelope (damaged) });
        }

        // The envelope itself is sound: the undamaged text in it restores.
        ZOLVAPAudioProcessor check;
        restore (check, envelope (text));
        EXPECT_EQ (check.getSlots().getPresetRef (0), "User/Kick A");
    }

    for (const auto& [what, input] : inputs)
    {
        SCOPED_TRACE (what);

        // An instance whose state differs from the document's in every part.
        ZOLVAPAudioProcessor processor;
        setParameter (processor, "Threshold", -5.0f);
        setParameter (processor, "Mode", 3.0f);
        processor.loadLearnProfile (sampleProfile (3, 4));
        processor.getSlots().captureBaseline (0);
        processor.getSlots().setPresetRef (0, "User/Other");
        // Prepared before the comparison document is taken, so that slot B is filled and a change
        // to either slot would show.
        processor.prepareToPlay (44100.0, 256);
        setParameter (processor, "Out", -6.0f);
        // Taken after the last edit, so the failed load is the only thing that can make the later
        // document differ.
        const auto before = documentOf (processor);

        processor.setStateInformation (input.getData(), (int) input.getSize());
        // Rejection has to be complete: if slot B is bad, slot A and the preset references that
        // were readable may not be applied either. The checks below look at the live state
        // directly.
        EXPECT_EQ (documentOf (processor), before);
        EXPECT_FLOAT_EQ (valueOf (processor, "Out"), -6.0f);
        EXPECT_TRUE (processor.getSlots().isStateA());
        expectSameProfile (processor.getLearnProfileForSaving(), sampleProfile (3, 4));
    }

    // A null pointer as well.
    ZOLVAPAudioProcessor processor;
    // A non-zero size goes with the null pointer, so a test of the size alone would not stop the
    // read.
    const auto before = documentOf (processor);
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (documentOf (processor), before);
}

TEST (StateBadInput, RandomDamageNeverBreaksTheInstance)
{
    ManualClock clock;
    ZOLVAPAudioProcessor source;
    makeEverythingDistinct (source, clock);
    const auto real = documentOf (source);

    // One instance lives through all trials, so each accepted document becomes the starting state
    // of the next trial and leftovers can add up.
    ZOLVAPAudioProcessor processor;
    std::mt19937 random (2024);
    for (int trial = 0; trial < 400; ++trial)
    {
        auto damaged = real;
        // One to three bit flips per trial. Such small damage often leaves the XML readable, which
        // exercises the values inside it and not just the parser.
        const auto flips = 1 + (int) (random() % 3);
        for (int f = 0; f < flips; ++f)
            damaged[(size_t) (random() % damaged.getSize())] ^= (char) (1 << (random() % 8));
        // Every fifth trial, 80 of the 400, also cuts the block to a random length from 0 to one
        // byte less than its size.
        if (trial % 5 == 0)
            damaged.setSize (random() % damaged.getSize());

        const auto before = documentOf (processor);
        processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
        const auto after = documentOf (processor);

        // Whatever was accepted is a document this instance can save and load again,
        // and every parameter stays inside its range.
        if (after != before)
        {
            ZOLVAPAudioProcessor copy;
            restore (copy, after);
            // Loading what was just saved must reproduce it exactly; otherwise a value accepted
            // from damaged input would change again with each save and load.
            EXPECT_EQ (documentOf (copy), after) << "trial " << trial;
        }
        for (auto* id : ids::all)
        {
            const auto range = processor.getValueTreeState().getParameterRange (id);
            const auto value = valueOf (processor, id);
            // Runs for refused input too. Both comparisons are false for a NaN, so a value that is
            // not a number fails here as well.
            EXPECT_TRUE (value >= range.start && value <= range.end) << id << " trial " << trial;
        }
    }
}

//==============================================================================
// Slots never hold "Bypass", so the session carries it on its root: a project saved with
// the plug-in bypassed reopens bypassed. A document without it (older versions wrote none)
// says nothing about the bypass, which then stays as the host or the user left it.
TEST (StateDocument, TheLiveBypassTravelsWithTheSession)
{
    // Builds a saved session with slot A dirty: baseline first, then time moves on, then Threshold
    // changes. The bypass is set last and is the only difference between the two variants.
    const auto documentWith = [] (bool bypassed)
    {
        ManualClock clock;
        ZOLVAPAudioProcessor saved;
        clock.install (saved);
        saved.getSlots().captureBaseline (0);
        clock.now += 1000;
        setParameter (saved, "Threshold", -40.0f);
        setParameter (saved, "Bypass", bypassed ? 1.0f : 0.0f);
        return documentOf (saved);
    };

    // Made from a session saved while bypassed, so a restore that took the bypass from anywhere
    // but the root attribute would show up in the fresh instance.
    const auto withoutBypass = [&]
    {
        auto document = xmlOf (documentWith (true));
        document->removeAttribute ("bypass");
        return binaryOf (*document);
    }();

    // Nothing but the bypass: no slots, no bookkeeping.
    const auto bareDocument = [] (const char* bypass)
    {
        juce::XmlElement document ("ZOLVStateV3_RESET");
        document.setAttribute ("bypass", bypass);
        return binaryOf (document);
    };

    // Each case starts from one bypass state and names the expected one. With the attribute
    // present the two differ, so the restore has to act; without it they are equal, so the restore
    // has to leave the bypass alone.
    const struct
    {
        const char* label;
        juce::MemoryBlock document;
        bool bypassedBefore, bypassedAfter;
    } cases[] {
        { "saved bypassed, fresh instance", documentWith (true), false, true },
        { "saved processing, bypassed instance", documentWith (false), true, false },
        { "no attribute, bypassed instance", withoutBypass, true, true },
        { "no attribute, fresh instance", withoutBypass, false, false },
        { "no slots, bypass on", bareDocument ("1"), false, true },
        { "no slots, bypass off", bareDocument ("0"), true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ZOLVAPAudioProcessor processor;
        setParameter (processor, "Bypass", c.bypassedBefore ? 1.0f : 0.0f);

        restore (processor, c.document);

        EXPECT_EQ (valueOf (processor, "Bypass"), c.bypassedAfter ? 1.0f : 0.0f);
        // Reads the normalised value the host sees, next to the parameter's own value above, so
        // the two views cannot drift apart.
        EXPECT_EQ (processor.getValueTreeState().getParameter ("Bypass")->getValue(), c.bypassedAfter ? 1.0f : 0.0f);
    }

    // The restored bypass is part of the session as saved: the slot keeps the dirty flag it
    // was saved with, and saving again gives the same bytes.
    const auto saved = documentWith (true);
    ZOLVAPAudioProcessor restored;
    restore (restored, saved);
    // Restoring the bypass changes a parameter after the slot is loaded or before it; either way
    // the saved dirty flag has to come through.
    EXPECT_TRUE (restored.getSlots().isDirty (0));
    EXPECT_EQ (documentOf (restored), saved);
    EXPECT_EQ (xmlOf (saved)->getStringAttribute ("bypass"), "1");
}

//==============================================================================
// A host reads parameters back as the normalised values it sees. A switch keeps whatever
// raw value a host gave it (0.54 reads as on), so a restore that leaves it alone because
// its setting did not change would show the host something that was never saved.
TEST (StateRestore, EveryParameterShowsTheHostExactlyTheRestoredValue)
{
    struct RawValue
    {
        const char* id;
        float raw; // what the host sets before the restore: the same setting as the saved one
    };
    // Each raw value lies off the position its setting has: 0.54 reads as on, which is 1.0, and
    // 0.46 as off, which is 0.0. Mode has the range 0 to 3, so 0.4 gives 1.2, which rounds to 1
    // and sits at one third.
    const RawValue rawValues[] {
        { "Mixing", 0.54f }, { "AdvancedPanelVisible", 0.46f }, { "Mode", 0.4f }, { "Reduction", 0.5004f },
    };

    // Saved: Mixing on, the panel closed, "Kick", Reduction at the step 0.5004 snaps to.
    ZOLVAPAudioProcessor saved;
    auto& savedState = saved.getValueTreeState();
    // Converting to the plain value snaps it to a legal setting, and converting back gives that
    // setting's exact position. The saved instance therefore holds 1.0 for Mixing where the other
    // one holds 0.54.
    for (const auto& [id, raw] : rawValues)
        savedState.getParameter (id)->setValueNotifyingHost (savedState.getParameter (id)->convertTo0to1 (savedState.getParameter (id)->convertFrom0to1 (raw)));
    const auto document = documentOf (saved);
    const auto preset = saved.writePresetXml();

    // The three ways saved values reach the parameters. Each one starts from an instance that
    // already has the same settings at the raw positions.
    const std::pair<const char*, std::function<void (ZOLVAPAudioProcessor&)>> restores[] {
        { "session", [&] (ZOLVAPAudioProcessor& p) { restore (p, document); } },
        { "preset", [&] (ZOLVAPAudioProcessor& p) { ASSERT_TRUE (p.readPresetXml (*preset)); } },
        { "slot switch", [&] (ZOLVAPAudioProcessor& p)
          {
              p.prepareToPlay (48000.0, 512);
              p.getSlots().switchToB();
              // Slot A is written while B is active, so the switch back at the end is the step
              // that brings the saved values to the parameters.
              ASSERT_TRUE (p.getSlots().writeSlot (0, saved.getSlots().readSlotState (0)));
              // Set again because the switch to B loads that slot's values and may have moved the
              // parameters off the raw positions.
              for (const auto& [id, raw] : rawValues)
                  p.getValueTreeState().getParameter (id)->setValueNotifyingHost (raw);
              p.getSlots().switchToA();
          } },
    };

    for (const auto& [label, restoreInto] : restores)
    {
        SCOPED_TRACE (label);
        ZOLVAPAudioProcessor processor;
        for (const auto& [id, raw] : rawValues)
            processor.getValueTreeState().getParameter (id)->setValueNotifyingHost (raw);

        restoreInto (processor);

        // Covers all parameters, not just the four that were moved, so a restore that disturbs
        // another one is noticed too.
        for (auto* id : ids::all)
        {
            const auto* parameter = processor.getValueTreeState().getParameter (id);
            const auto* original = savedState.getParameter (id);
            // Compared exactly: a tolerance wide enough to hide 0.5004 against its snapped step
            // would defeat the test.
            EXPECT_EQ (parameter->getValue(), original->getValue()) << id;
            EXPECT_EQ (valueOf (processor, id), valueOf (saved, id)) << id;
        }
    }
}

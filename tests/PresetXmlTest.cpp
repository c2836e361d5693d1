/*
 * Checks how learn profiles and whole presets are turned into XML and back. Most tests build a
 * small document as text, pass it through parse and hand the root element to a reader, then
 * compare the result field by field. Profile tests call the free functions readLearnProfileXml and
 * writeLearnProfileXml on plain LearnProfile values. Preset tests go through a
 * ZOLVAPAudioProcessor, whose methods also touch its live parameter tree, its stored profile and
 * its published learn status. The last test chains both directions, from one processor through
 * file text into a second one.
 */
#include "StateTestSupport.h"

#include "engine/ParameterIds.h"

using namespace zolv;
using namespace zolv::test;

namespace
{
// The result is null when the text is not well formed, so tests assert on it before they
// dereference it; otherwise a typo in a literal would crash the run instead of failing one test.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return juce::parseXML (text);
}

/** Six feature children with count 3, mean and m2 from the feature's position. */
juce::String featureChildren (const juce::String& skip = {})
{
    juce::String text;
    int i = 0;
    for (auto* name : learnFeatureNames())
    {
        // Advances before the skip test, so leaving out one feature does not shift the means of
        // those after it: the third name gets 3.5 whether or not the second was written.
        ++i;
        if (skip != name)
            text << "<" << name << " count=\"3\" mean=\"" << i << ".5\" m2=\"0.25\"/>";
    }
    return text;
}
} // namespace

//==============================================================================
TEST (PresetXml, LearnProfileIsReadLeniently)
{
    // The expected fields hold what the reader should return after clamping, not what the
    // attributes say.
    struct Case
    {
        const char* name;
        juce::String attributes;
        int hits, mode;
        bool valid;
    };

    // In these rows a profile is valid with at least 3 hits and a mode from 1 to 3, and the stored
    // valid attribute has no say. Hits are limited to 0..10 while the mode is kept as read:
    // "12abc" reads 12 and becomes 10, but a mode of 4 stays 4 and merely makes the profile
    // invalid. The twenty-digit number saturates at 2147483647, which the mode shows and the hits
    // then clamp to 10.
    const Case cases[] {
        { "hits above ten are clamped", "mode=\"2\" hits=\"25\"", 10, 2, true },
        { "too few hits are not valid whatever valid says", "mode=\"1\" hits=\"2\" valid=\"1\"", 2, 1, false },
        { "an unknown mode is not valid", "mode=\"4\" hits=\"5\" valid=\"1\"", 5, 4, false },
        { "a valid of 0 with enough hits is recomputed", "mode=\"3\" hits=\"3\" valid=\"0\"", 3, 3, true },
        { "leading integers", "mode=\" 2x\" hits=\"12abc\"", 10, 2, true },
        { "negative hits are clamped", "mode=\"1\" hits=\"-4\"", 0, 1, false },
        { "text that is not a number reads 0", "mode=\"kick\" hits=\"many\"", 0, 0, false },
        { "missing attributes read 0", "", 0, 0, false },
        { "huge numbers saturate", "mode=\"99999999999999999999\" hits=\"99999999999999999999\"", 10, 2147483647, false },
        { "unknown attributes are ignored", "colour=\"red\" mode=\"2\" hits=\"4\" extra=\"1\"", 4, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The row without attributes leaves only a space before the closing bracket, which is
        // still well-formed XML, so it tests missing attributes and not a parse failure.
        const auto xml = parse ("<ZOLVParams><LEARN_PROFILE " + c.attributes + ">" + featureChildren()
                                + "</LEARN_PROFILE></ZOLVParams>");
        ASSERT_NE (xml, nullptr);
        const auto profile = readLearnProfileXml (*xml);
        EXPECT_EQ (profile.hits, c.hits);
        EXPECT_EQ (profile.mode, c.mode);
        EXPECT_EQ (profile.valid, c.valid);
    }
}

TEST (PresetXml, FeatureChildrenAreMatchedByNameAndMissingOnesReadZero)
{
    // ONSET is missing, the others come in reverse order among unknown elements.
    juce::String children;
    // Going from 5 down to 0 puts the last feature first, so a reader that filled the stats by
    // position would give each one the wrong numbers.
    for (int i = 5; i >= 0; --i)
    {
        // The enum values such as learnOnset, the entries of learnFeatureNames and the slots of
        // profile.stats share one index; the checks below depend on that.
        const juce::String name = learnFeatureNames()[(size_t) i];
        if (name != "ONSET")
            children << "<" << name << " count=\"" << (i + 1) << "abc\" mean=\"" << (i + 1)
                     << ".5\" m2=\"1e-3\" note=\"x\"/><EXTRA count=\"9\"/>";
    }

    // The PARAM in front shows that the profile is found by its tag and need not be the first
    // child.
    const auto xml = parse ("<ZOLVParams><PARAM id=\"In\" value=\"0.0\"/><LEARN_PROFILE mode=\"1\" hits=\"4\">"
                            + children + "</LEARN_PROFILE></ZOLVParams>");
    ASSERT_NE (xml, nullptr);
    const auto profile = readLearnProfileXml (*xml);

    for (int i = 0; i < numLearnFeatures; ++i)
    {
        SCOPED_TRACE (learnFeatureNames()[(size_t) i]);
        const auto& stats = profile.stats[(size_t) i];
        if (i == learnOnset)
        {
            EXPECT_EQ (stats.count, 0);
            EXPECT_EQ (stats.mean, 0.0);
            EXPECT_EQ (stats.m2, 0.0);
        }
        else
        {
            // The element for index i was written with i + 1: at i = 2 the count "3abc" reads 3
            // and the mean "3.5" equals 2 + 1.5.
            EXPECT_EQ (stats.count, i + 1);
            EXPECT_DOUBLE_EQ (stats.mean, i + 1.5);
            EXPECT_DOUBLE_EQ (stats.m2, 0.001);
        }
    }
}

TEST (PresetXml, NumbersThatAreNotFiniteReadZero)
{
    // 1e999 is too large for a double and would become infinity. The root is called P here because
    // reading a profile does not depend on the root's name, unlike reading a preset.
    const auto xml = parse ("<P><LEARN_PROFILE mode=\"2\" hits=\"3\"><LOW count=\"3\" mean=\"1e999\" m2=\"-1e999\"/>"
                            "<MID count=\"3\" mean=\"nan\" m2=\"abc\"/></LEARN_PROFILE></P>");
    ASSERT_NE (xml, nullptr);
    const auto profile = readLearnProfileXml (*xml);
    for (auto feature : { learnLow, learnMid })
    {
        EXPECT_EQ (profile.stats[(size_t) feature].mean, 0.0);
        EXPECT_EQ (profile.stats[(size_t) feature].m2, 0.0);
    }
}

TEST (PresetXml, WithoutAnElementTheProfileIsEmpty)
{
    // Both tags only resemble LEARN_PROFILE. The match has to be exact, or their 5 hits would turn
    // up in the result.
    const auto xml = parse ("<ZOLVParams><LEARN_PROFILES mode=\"2\" hits=\"5\"/><PROFILE hits=\"5\"/></ZOLVParams>");
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (hasLearnProfileXml (*xml));
    expectSameProfile (readLearnProfileXml (*xml), LearnProfile {});
}

TEST (PresetXml, LearnProfileIsWrittenInItsFixedForm)
{
    LearnProfile profile;
    profile.mode = 2;
    profile.hits = 3;
    profile.valid = true;
    // The values are count, mean and m2. The three features not set here keep their zeros and are
    // still written out.
    profile.stats[learnLow] = { 3, 0.5, 0.0 };
    profile.stats[learnMid] = { 3, 42.5546875, 499.9999694824219 };
    profile.stats[learnCentroid] = { 3, -24.0, 20000.0 };

    // An old element (twice) is replaced, not added to.
    juce::XmlElement parent ("ZOLVParams");
    // The old elements stand on both sides of the PARAM, so the expected text also shows that both
    // go and that the new one is appended at the end.
    parent.createNewChildElement ("LEARN_PROFILE");
    parent.createNewChildElement ("PARAM")->setAttribute ("id", "In");
    parent.createNewChildElement ("LEARN_PROFILE");
    writeLearnProfileXml (parent, profile);

    // Comparing the whole string pins the order of attributes and features as well as the number
    // format: whole doubles keep a ".0", and 499.9999694824219 keeps enough digits to read back as
    // the same double.
    EXPECT_EQ (parent.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<ZOLVParams><PARAM id=\"In\"/><LEARN_PROFILE mode=\"2\" hits=\"3\" valid=\"1\">"
               "<LOW count=\"3\" mean=\"0.5\" m2=\"0.0\"/>"
               "<MID count=\"3\" mean=\"42.5546875\" m2=\"499.9999694824219\"/>"
               "<CENTROID count=\"3\" mean=\"-24.0\" m2=\"20000.0\"/>"
               "<ONSET count=\"0\" mean=\"0.0\" m2=\"0.0\"/>"
               "<SUBDECAY count=\"0\" mean=\"0.0\" m2=\"0.0\"/>"
               "<HITOMID count=\"0\" mean=\"0.0\" m2=\"0.0\"/>"
               "</LEARN_PROFILE></ZOLVParams>");

    expectSameProfile (readLearnProfileXml (parent), profile);
}

TEST (PresetXml, ReadingPublishesTheLearnStatus)
{
    struct Case
    {
        const char* element;
        bool hasProfile;
        int hits, mode;
        float confidence;
    };

    // Two hits are too few for a valid profile, yet they count as having one and publish a
    // confidence of 20. With 0 hits there is no profile, and the status shows mode 0 although the
    // element says 3.
    const Case cases[] {
        { "<LEARN_PROFILE mode=\"1\" hits=\"2\" valid=\"1\"/>", true, 2, 1, 20.0f },
        { "<LEARN_PROFILE mode=\"3\" hits=\"0\"/>", false, 0, 0, 0.0f },
        { "", false, 0, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        ZOLVAPAudioProcessor processor;
        // Loads a profile first, so the rows expecting zeros prove that reading replaces the old
        // one, even when the document has no LEARN_PROFILE at all.
        processor.loadLearnProfile (sampleProfile (2, 7));

        const auto xml = parse (juce::String ("<ZOLVParams>") + c.element + "</ZOLVParams>");
        processor.readLearnProfileXml (*xml);

        const auto status = processor.getLearnStatus().read();
        EXPECT_FALSE (status.learning);
        EXPECT_EQ (status.hasProfile, c.hasProfile);
        EXPECT_EQ (status.hits, c.hits);
        EXPECT_EQ (status.mode, c.mode);
        EXPECT_FLOAT_EQ (status.confidence, c.confidence);
        EXPECT_EQ (processor.getLearnProfileForSaving().hits, c.hits);
    }
}

//==============================================================================
TEST (PresetXml, PresetHoldsEveryParameterInLiveOrderThenTheProfile)
{
    ZOLVAPAudioProcessor processor;
    setParameter (processor, "Threshold", -30.0f);
    setParameter (processor, "Bypass", 1.0f);
    processor.loadLearnProfile (sampleProfile (1, 4));

    const auto xml = processor.writePresetXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZOLVParams"));
    EXPECT_FALSE (xml->hasAttribute ("isStateA"));
    // 14 parameters plus the profile, which comes last at index 14.
    ASSERT_EQ (xml->getNumChildElements(), 15);

    // One PARAM per parameter, in the order of the live tree.
    const auto live = processor.getValueTreeState().copyState();
    ASSERT_EQ (live.getNumChildren(), 14);
    // Collects the distinct ids. The loop only proves that the preset agrees with the live tree;
    // the check against ids::all catches a parameter missing from both.
    juce::StringArray seen;
    for (int i = 0; i < 14; ++i)
    {
        const auto* param = xml->getChildElement (i);
        EXPECT_TRUE (param->hasTagName ("PARAM"));
        EXPECT_EQ (param->getStringAttribute ("id"), live.getChild (i)["id"].toString());
        EXPECT_TRUE (param->hasAttribute ("value"));
        seen.addIfNotAlreadyThere (param->getStringAttribute ("id"));
    }
    for (auto* id : ids::all)
        EXPECT_TRUE (seen.contains (id)) << id;
    // Values are stored in the parameter's own units, not normalised to 0..1. ScLpfFreq was not
    // set above, so a parameter at its default is written too.
    EXPECT_EQ (xml->getChildByAttribute ("id", "Threshold")->getStringAttribute ("value"), "-30.0");
    EXPECT_EQ (xml->getChildByAttribute ("id", "Bypass")->getStringAttribute ("value"), "1.0");
    EXPECT_EQ (xml->getChildByAttribute ("id", "ScLpfFreq")->getStringAttribute ("value"), "20000.0");
    EXPECT_TRUE (xml->getChildElement (14)->hasTagName ("LEARN_PROFILE"));
    expectSameProfile (readLearnProfileXml (*xml), sampleProfile (1, 4));
}

TEST (PresetXml, ReadingAPresetAppliesEveryValueAndTheProfile)
{
    ZOLVAPAudioProcessor processor;
    // Moved off its default of 0, so the check further down can tell a reset from a value left
    // alone.
    setParameter (processor, "Out", 6.0f);

    const auto xml = parse ("<ZOLVParams isStateA=\"1\">"
                            "<PARAM id=\"Mode\" value=\"2.0\"/><PARAM id=\"Bypass\" value=\"1.0\"/>"
                            "<PARAM id=\"Tail\" value=\"75.29109191894531\"/><PARAM id=\"Unknown\" value=\"3\"/>"
                            "<LEARN_PROFILE mode=\"2\" hits=\"25\"/></ZOLVParams>");
    ASSERT_TRUE (processor.readPresetXml (*xml));

    EXPECT_EQ (valueOf (processor, "Mode"), 2.0f);
    EXPECT_EQ (valueOf (processor, "Bypass"), 1.0f);
    EXPECT_NEAR (valueOf (processor, "Tail"), 75.2911f, 1.0e-3f);
    EXPECT_EQ (valueOf (processor, "Out"), 0.0f) << "a parameter the preset lacks takes its default";

    const auto profile = processor.getLearnProfileForSaving();
    // The profile in the preset goes through the same lenient reading: 25 hits become 10, and
    // valid is worked out although the attribute is absent.
    EXPECT_EQ (profile.hits, 10);
    EXPECT_TRUE (profile.valid);

    // The live tree holds neither the legacy flag nor the profile, and the parameter the
    // preset lacked is written out with its value.
    const auto live = processor.getValueTreeState().copyState();
    EXPECT_FALSE (live.hasProperty ("isStateA"));
    EXPECT_FALSE (live.getChildWithName ("LEARN_PROFILE").isValid());
    const auto again = processor.writePresetXml();
    EXPECT_EQ (again->getChildByAttribute ("id", "Out")->getStringAttribute ("value"), "0.0");
    EXPECT_EQ (again->getNumChildElements(), 16) << "14 parameters, the unknown PARAM and the profile";
}

TEST (PresetXml, ValuesOutOfRangeOrNotNumbersAreClampedByTheParameters)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };

    // Text that is not a finite number counts as 0 and is then clamped, so "1e999" for ScLpfFreq
    // ends at the lower limit of 20, not at the top. Unlike the profile's integers, "12abc" is not
    // read as 12 here. Stepped parameters go to the nearest step: 1.6 becomes 2 and 0.2 becomes 0.
    const Case cases[] {
        { "Tail", "5000", 1000.0f },
        { "Tail", "-3", 5.0f },
        { "In", "abc", 0.0f },
        { "Out", "12abc", 0.0f },
        { "Threshold", "nan", 0.0f },
        { "Reduction", "-1e9", -120.0f },
        { "Hold", "", 0.0f },
        { "ScLpfFreq", "1e999", 20.0f },
        { "ScHpfFreq", "1.5e3", 1500.0f },
        { "Mode", "7", 3.0f },
        { "Mode", "1.6", 2.0f },
        { "Mixing", "0.2", 0.0f },
        { "Debleed", " 42.5 ", 42.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = \"" + c.text + "\"");
        ZOLVAPAudioProcessor processor;
        // Starts in the middle of the range, so that clamping to either end shows as a change. For
        // Tail, with limits of 5 and 1000, that is 502.5.
        setParameter (processor, c.id, 0.5f * (processor.getValueTreeState().getParameterRange (c.id).start
                                               + processor.getValueTreeState().getParameterRange (c.id).end));

        juce::XmlElement xml ("ZOLVParams");
        auto* param = xml.createNewChildElement ("PARAM");
        param->setAttribute ("id", c.id);
        param->setAttribute ("value", c.text);
        ASSERT_TRUE (processor.readPresetXml (xml));

        EXPECT_NEAR (valueOf (processor, c.id), c.expected, 1.0e-3f);

        // What is saved afterwards is the value the parameter holds.
        const auto saved = processor.writePresetXml();
        // The live tree must not keep the text it was given: after reading "5000" for Tail, the
        // saved value is 1000.
        EXPECT_NEAR ((float) saved->getChildByAttribute ("id", c.id)->getDoubleAttribute ("value"), c.expected, 1.0e-3f);
    }
}

TEST (PresetXml, ForeignXmlChangesNothing)
{
    ZOLVAPAudioProcessor processor;
    setParameter (processor, "Threshold", -12.0f);
    processor.loadLearnProfile (sampleProfile (3, 5));
    // A snapshot of the state taken before the attempts, compared at the end to show that refused
    // documents had no partial effect.
    const auto before = documentOf (processor);

    int calls = 0;
    // The root's name must match exactly, including case. The first text also carries an empty
    // LEARN_PROFILE, which would wipe the loaded profile if it were read.
    for (auto* text : { "<SomethingElse><PARAM id=\"Threshold\" value=\"-50.0\"/><LEARN_PROFILE/></SomethingElse>",
                        "<zolvparams><PARAM id=\"Threshold\" value=\"-50.0\"/></zolvparams>" })
    {
        SCOPED_TRACE (text);
        const auto xml = parse (text);
        ASSERT_NE (xml, nullptr);
        // The free function hands an element to its callback, counted here, while the method below
        // brings its own handling. Both have to refuse the document, and the callback must not
        // run.
        EXPECT_FALSE (readPresetXml (*xml, processor.getValueTreeState(), [&] (const juce::XmlElement&) { ++calls; }));
        EXPECT_FALSE (processor.readPresetXml (*xml));
    }

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (documentOf (processor), before);
}

TEST (PresetXml, PresetFileTextRoundTrips)
{
    ZOLVAPAudioProcessor source;
    setParameter (source, "Mode", 3.0f);
    setParameter (source, "Debleed", 85.49217224121094f);
    setParameter (source, "ScLpfFreq", 3486.0f);
    source.loadLearnProfile (sampleProfile (3, 6));

    juce::MemoryOutputStream out;
    source.writePresetXml()->writeTo (out);
    const auto text = out.toString();
    // Pins the file layout: the header, a blank line, CRLF line ends and an indent of two spaces.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZOLVParams>\r\n  <PARAM id=\""));
    EXPECT_TRUE (text.endsWith ("</ZOLVParams>\r\n"));

    ZOLVAPAudioProcessor target;
    // The parsed element is a temporary that lives until the end of this statement, long enough
    // for the call. The target is a fresh instance, so the values set on the source can only reach
    // it through the text.
    ASSERT_TRUE (target.readPresetXml (*parse (text)));
    for (auto* id : ids::all)
        EXPECT_FLOAT_EQ (valueOf (target, id), valueOf (source, id)) << id;
    expectSameProfile (target.getLearnProfileForSaving(), sampleProfile (3, 6));
}

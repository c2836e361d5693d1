// The LV2 bundle's dsp.ttl as hosts read it: JUCE's helper writes it, the build corrects its
// scale points, the maintainer's e-mail and the host's bypass (tools/lv2/Lv2Metadata.h).

#include "tools/lv2/Lv2Metadata.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using Points = std::vector<std::pair<juce::String, juce::String>>; // label, value

/** The scale points of one property, as written under "plug:ID". */
Points scalePointsOf (const juce::String& ttl, const juce::String& id)
{
    // The newlines on both sides tie the match to the line that opens a description. Entries in
    // the patch lists are indented and followed by " ,", so they cannot be taken for it.
    const auto start = ttl.indexOf ("\nplug:" + id + "\n");
    // The first " .\n" ends the description, so the points of the next parameter stay out of the
    // block.
    const auto end = ttl.indexOf (start, " .\n");
    Points points;
    // An unknown or unfinished description gives an empty list, just like a property without scale
    // points.
    if (start < 0 || end < 0)
        return points;

    // Skipping to lv2:scalePoint passes over the parameter's own rdfs:label, which would otherwise
    // be read as the first point. Without scale points the block becomes empty and the loop does
    // not run, as for "Level".
    const auto block = ttl.substring (start, end).fromFirstOccurrenceOf ("lv2:scalePoint", false, false);
    for (auto at = block.indexOf ("rdfs:label \""); at >= 0; at = block.indexOf (at + 1, "rdfs:label \""))
    {
        // 12 is the length of rdfs:label, the space and the opening quote.
        const auto labelStart = at + 12;
        const auto label = block.substring (labelStart, block.indexOf (labelStart, "\""));
        // The value is searched from its label onwards, so each point must have its label before
        // its value. The 10 below skips "rdf:value " with its space.
        const auto valueAt = block.indexOf (at, "rdf:value ");
        points.emplace_back (label, block.substring (valueAt + 10, block.indexOf (valueAt, " ;")));
    }
    return points;
}

// Returns the entries of a patch list in file order, so a caller that does not care about order
// has to sort them.
juce::StringArray listAfter (const juce::String& ttl, const juce::String& header)
{
    // The 8 in the substring below counts the tab, "patch:" and the newline around the header
    // name. The list then runs to the first " ;\n".
    const auto start = ttl.indexOf ("\tpatch:" + header + "\n");
    juce::StringArray entries;
    // Splitting at the commas leaves newlines, tabs and spaces around each name, which trim()
    // removes.
    entries.addTokens (ttl.substring (start + header.length() + 8, ttl.indexOf (start, " ;\n")), ",", "");
    entries.trim();
    return entries;
}

/** A dsp.ttl in the form JUCE 7.0.5's helper writes, cut down to what the correction reads. */
const char* const generated =
    "@prefix plug:  <https://example.test/p:> .\n"
    "\n"
    "plug:Switch\n"
    "\ta lv2:Parameter ;\n"
    "\trdfs:label \"Switch\" ;\n"
    "\trdfs:range atom:Float ;\n"
    "\tlv2:default 0 ;\n"
    "\tlv2:minimum 0 ;\n"
    "\tlv2:maximum 1\t ;\n"
    "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
    "\tlv2:scalePoint [\n\t\trdfs:label \"Off\" ;\n\t\trdf:value 0 ;\n\t], [\n\t\trdfs:label \"On\" ;\n\t\trdf:value 1 ;\n\t] .\n"
    "\n"
    "plug:Choice\n"
    "\ta lv2:Parameter ;\n"
    "\trdfs:label \"Choice\" ;\n"
    "\tlv2:default 0 ;\n"
    "\tlv2:minimum 0 ;\n"
    "\tlv2:maximum 3\t ;\n"
    "\tlv2:portProperty lv2:enumeration ;\n"
    "\tlv2:scalePoint [\n\t\trdfs:label \"A\" ;\n\t\trdf:value 0 ;\n\t], [\n\t\trdfs:label \"B\" ;\n\t\trdf:value 0.333333 ;\n"
    "\t], [\n\t\trdfs:label \"C\" ;\n\t\trdf:value 0.666667 ;\n\t], [\n\t\trdfs:label \"D\" ;\n\t\trdf:value 1 ;\n\t] .\n"
    "\n"
    "plug:Steps\n"
    "\ta lv2:Parameter ;\n"
    "\trdfs:label \"Steps\" ;\n"
    "\tlv2:default 12.5 ;\n"
    "\tlv2:minimum -10 ;\n"
    "\tlv2:maximum 12.5\t ;\n"
    "\tlv2:portProperty lv2:enumeration ;\n"
    "\tlv2:scalePoint [\n\t\trdfs:label \"Low\" ;\n\t\trdf:value 0 ;\n\t], [\n\t\trdfs:label \"Mid\" ;\n\t\trdf:value 0.5 ;\n"
    "\t], [\n\t\trdfs:label \"High\" ;\n\t\trdf:value 1 ;\n\t] .\n"
    "\n"
    "plug:Level\n"
    "\ta lv2:Parameter ;\n"
    "\trdfs:label \"Level\" ;\n"
    "\tlv2:default -24 ;\n"
    "\tlv2:minimum -60 ;\n"
    "\tlv2:maximum 0 .\n"
    "\n"
    "<https://example.test/p>\n"
    "\tdoap:maintainer [\n"
    "\t\tfoaf:mbox <someone@example.test> ;\n"
    "\t] ;\n"
    "\tpatch:writable\n\t\tplug:Bypass ,\n\t\tplug:Switch ,\n\t\tplug:Choice ,\n\t\tplug:Steps ,\n\t\tplug:Level ;\n"
    "\tpatch:readable\n\t\tplug:Switch ,\n\t\tplug:Choice ,\n\t\tplug:Steps ,\n\t\tplug:Level ,\n\t\tplug:Bypass ;\n"
    "\tlv2:port [\n\t] .\n";
} // namespace

// The sample holds points as fractions of the range, and the correction must turn each into
// minimum + fraction * (maximum - minimum). "Mid" of "Steps" gives -10 + 0.5 * 22.5 = 1.25. "B" of
// "Choice" is written as 0.333333, which gives 0.999999 and must still come out as "1".
TEST (Lv2Metadata, ScalePointsTakeThePlainValuesOfTheirSteps)
{
    const auto fix = zolv::lv2::fixDspTtl (generated, "Bypass");
    // An empty error means success. The test stops here otherwise, since a refused file has no
    // text to compare.
    ASSERT_EQ (fix.error, juce::String());

    // The keys are compared as pointers, so this map is only walked through, not searched by name.
    const std::map<const char*, Points> expected {
        { "Switch", { { "Off", "0" }, { "On", "1" } } },
        { "Choice", { { "A", "0" }, { "B", "1" }, { "C", "2" }, { "D", "3" } } },
        { "Steps", { { "Low", "-10" }, { "Mid", "1.25" }, { "High", "12.5" } } },
        { "Level", {} },
    };
    for (const auto& [id, points] : expected)
        EXPECT_EQ (scalePointsOf (fix.text, id), points) << id;

    EXPECT_TRUE (fix.text.contains ("\t\tfoaf:mbox <mailto:someone@example.test> ;\n"));
    // "Bypass" comes first in the writable list and last in the readable one, so this covers
    // removal at both ends. The other entries must keep their order.
    const juce::StringArray others { "plug:Switch", "plug:Choice", "plug:Steps", "plug:Level" };
    EXPECT_EQ (listAfter (fix.text, "writable"), others);
    EXPECT_EQ (listAfter (fix.text, "readable"), others);

    // Nothing else moves (defaults, ranges, other descriptions), and a second pass changes nothing.
    EXPECT_TRUE (fix.text.contains ("\tlv2:default 12.5 ;\n\tlv2:minimum -10 ;\n\tlv2:maximum 12.5\t ;\n"));
    // "Level" has a range but no scale points, so its description must come through unchanged,
    // down to the closing " .".
    EXPECT_TRUE (fix.text.contains ("plug:Level\n\ta lv2:Parameter ;\n\trdfs:label \"Level\" ;\n\tlv2:default -24 ;\n"
                                    "\tlv2:minimum -60 ;\n\tlv2:maximum 0 .\n"));
    // A pass that scaled again would turn the 1.25 of "Mid" into -10 + 1.25 * 22.5 = 18.125. A
    // refusal would fail here too, because its text is empty.
    EXPECT_EQ (zolv::lv2::fixDspTtl (fix.text, "Bypass").text, fix.text);
}

// Each case damages the valid sample in one place and expects the message that names the damage,
// so a change in JUCE's output stops with a reason instead of passing half corrected.
TEST (Lv2Metadata, TextInAnotherFormIsRefused)
{
    const juce::String text (generated);
    // Only "Choice" has a maximum of 3, so the second case leaves the range of "Switch" in place.
    // The last case cuts the text within the type line of "Level", which also drops the e-mail and
    // both lists; the unfinished description must be the error reported.
    const struct { const char* label; juce::String ttl; const char* error; } cases[] {
        { "no e-mail", text.replace ("foaf:mbox <someone@example.test> ;\n", ""), "no foaf:mbox" },
        { "scale points without a range", text.replace ("\tlv2:minimum 0 ;\n\tlv2:maximum 3\t ;\n", ""), "plug:Choice has scale points but no range" },
        { "no writable list", text.replace ("patch:writable", "patch:other"), "no patch:writable list" },
        { "a description that does not end", text.substring (0, text.indexOf ("plug:Level") + 20), "a description that does not end" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto fix = zolv::lv2::fixDspTtl (c.ttl, "Bypass");
        EXPECT_EQ (fix.error, "dsp.ttl: " + juce::String (c.error));
        // No partly corrected text may come back with an error.
        EXPECT_TRUE (fix.text.isEmpty());
    }
}

// The built bundle, as jalv, Ardour and every other lilv host read it.
TEST (Lv2Metadata, TheBuiltBundleDescribesTheRealParameters)
{
    const auto dspTtl = juce::File (ZOLV_LV2_BUNDLE).getChildFile ("dsp.ttl");
    // The bundle is a separate build target, so its absence skips the test rather than failing it.
    if (! dspTtl.existsAsFile())
        GTEST_SKIP() << "no LV2 bundle at " << ZOLV_LV2_BUNDLE << " (build ZOLV_LV2)";
    const auto ttl = dspTtl.loadFileAsString();

    // The parentheses around Points keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ (scalePointsOf (ttl, "Mode"), (Points { { "Basic", "0" }, { "Kick", "1" }, { "Snare", "2" }, { "Toms", "3" } }));
    // "Bypass" is still described with its scale points; only the two lists below leave it out.
    for (const auto* id : { "AdvancedPanelVisible", "Mixing", "Bypass" })
        EXPECT_EQ (scalePointsOf (ttl, id), (Points { { "Off", "0" }, { "On", "1" } })) << id;

    EXPECT_TRUE (ttl.contains ("\t\tfoaf:mbox <mailto:support@velgar.example> ;\n"));

    // The host's bypass is its "enabled" port, which drives "Bypass": not a property as well.
    const juce::StringArray properties { "plug:In", "plug:Out", "plug:Threshold", "plug:Tail", "plug:Reduction", "plug:Debleed",
                                         "plug:Hold", "plug:Mode", "plug:AdvancedPanelVisible", "plug:Mixing", "plug:ScHpfFreq",
                                         "plug:ScLpfFreq", "plug:ScTransientDesigner" };
    // Both lists must match exactly, so a new parameter has to be added to the names above.
    for (const auto* header : { "writable", "readable" })
    {
        auto listed = listAfter (ttl, header);
        // Both sides are sorted because the order in the built file does not matter here.
        listed.sort (false);
        auto expected = properties;
        expected.sort (false);
        EXPECT_EQ (listed, expected) << header;
    }
    EXPECT_TRUE (ttl.contains ("lv2:designation lv2:enabled ;"));

    // The build's correction has run exactly once.
    EXPECT_EQ (zolv::lv2::fixDspTtl (ttl, "Bypass").text, ttl);
}

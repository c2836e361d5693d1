/*
 * Corrects the Turtle text by searching for literal markers and splicing strings, without parsing
 * it. fixDspTtl passes the text through the steps in turn: scale points first, then the mail
 * address, then the writable and readable lists, so each step sees what the one before it
 * produced. The helpers report trouble through a shared error string, and the first error ends the
 * work with an empty text.
 */
#include "Lv2Metadata.h"

#include <cmath>

namespace zolv::lv2
{
namespace
{
/** A number as Turtle takes it: an integer without a point, anything else with up to nine
    significant digits and no trailing zeros. */
juce::String formatNumber (double value)
{
    // Zero leaves here too, so the logarithm below is never taken of 0. The bound keeps the cast
    // well inside the 64-bit range.
    if (value == std::round (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) std::round (value));

    // Nine digits less those before the point: 33.3333... has two, which leaves seven decimals.
    // Values below 1 count as having one, so 0.5 gets eight.
    auto text = juce::String (value, 9 - juce::jmax (0, (int) std::floor (std::log10 (std::abs (value)))) - 1);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

/** The number that follows key within [from, to), or NaN. */
double numberAfter (const juce::String& text, const juce::String& key, int from, int to)
{
    // The search runs to the end of the text, so a match at or past to belongs to a later
    // description and counts as absent.
    const auto at = text.indexOf (from, key);
    if (at < 0 || at >= to)
        return std::nan ("");

    const auto start = at + key.length();
    auto end = start;
    while (end < to && juce::String ("+-.0123456789eE").containsChar (text[end]))
        ++end;

    const auto number = text.substring (start, end);
    // An empty number must become NaN here, since getDoubleValue would turn it into a plausible 0.
    return number.isEmpty() ? std::nan ("") : number.getDoubleValue();
}

/** Every parameter description ("plug:ID" on a line of its own, up to its closing " ."): its
    scale points rewritten from their step numbers and the range. */
juce::String fixScalePoints (const juce::String& text, juce::String& error)
{
    juce::String result;
    int copiedUpTo = 0;

    for (int start = text.indexOf ("\nplug:"); start >= 0; start = text.indexOf (start + 1, "\nplug:"))
    {
        const auto end = text.indexOf (start, " .\n");
        if (end < 0)
        {
            error = "a description that does not end";
            return {};
        }

        const auto name = text.substring (start + 1, text.indexOf (start + 1, "\n"));
        // A description without scale points is skipped without moving copiedUpTo, so its text is
        // copied unchanged with the next piece.
        const auto firstPoint = text.indexOf (start, "lv2:scalePoint");
        if (firstPoint < 0 || firstPoint > end)
            continue;

        const auto minimum = numberAfter (text, "lv2:minimum ", start, end);
        const auto maximum = numberAfter (text, "lv2:maximum ", start, end);
        if (std::isnan (minimum) || std::isnan (maximum))
        {
            error = name + " has scale points but no range";
            return {};
        }

        // The step count is the divisor below, so the positions are gathered before anything is
        // rewritten. They index the original text, which stays untouched while result grows.
        juce::Array<int> valueAt;
        for (auto at = text.indexOf (firstPoint, "rdf:value "); at >= 0 && at < end; at = text.indexOf (at + 1, "rdf:value "))
            valueAt.add (at + juce::String ("rdf:value ").length());

        if (valueAt.size() < 2)
        {
            error = name + " has fewer than two scale points";
            return {};
        }

        for (int step = 0; step < valueAt.size(); ++step)
        {
            const auto numberEnd = text.indexOf (valueAt[step], " ;");
            if (numberEnd < 0 || numberEnd > end)
            {
                error = name + " has a scale point without a value";
                return {};
            }

            // With a range of -10 to 10 and five points, step 1 gives -10 + 20 * 1 / 4 = -5. The
            // check for two points keeps the divisor above zero.
            const auto value = minimum + (maximum - minimum) * step / (valueAt.size() - 1);
            result << text.substring (copiedUpTo, valueAt[step]) << formatNumber (value);
            copiedUpTo = numberEnd;
        }
    }

    return result + text.substring (copiedUpTo);
}

/** The list after "patch:writable" or "patch:readable" without the given property. */
juce::String withoutProperty (const juce::String& text, const juce::String& header, const juce::String& property, juce::String& error)
{
    const auto at = text.indexOf ("\tpatch:" + header + "\n");
    if (at < 0)
    {
        error = "no patch:" + header + " list";
        return {};
    }

    // The 8 covers the tab, "patch:" and the newline around the header name.
    const auto listStart = at + header.length() + 8;
    const auto listEnd = text.indexOf (listStart, " ;\n");
    if (listEnd < 0)
    {
        error = "the patch:" + header + " list does not end";
        return {};
    }

    juce::StringArray entries;
    entries.addTokens (text.substring (listStart, listEnd), ",", "");
    // Trimming comes before the removal because removeString compares whole entries, and those
    // still carry the line breaks and tabs.
    entries.trim();
    entries.removeString ("plug:" + property);
    entries.removeEmptyStrings();

    return text.substring (0, listStart) + "\t\t" + entries.joinIntoString (" ,\n\t\t") + text.substring (listEnd);
}
} // namespace

MetadataFix fixDspTtl (const juce::String& dspTtl, const juce::String& hostBypassId)
{
    MetadataFix fix;
    // Callers pass fix.error itself as why. That works because the prefixed string is built in
    // full before it is assigned.
    const auto fail = [&] (const juce::String& why)
    {
        fix.error = "dsp.ttl: " + why;
        fix.text = {};
        return fix;
    };

    auto text = fixScalePoints (dspTtl, fix.error);
    if (fix.error.isNotEmpty())
        return fail (fix.error);

    const auto mbox = text.indexOf ("foaf:mbox <");
    if (mbox < 0)
        return fail ("no foaf:mbox");
    const auto address = mbox + juce::String ("foaf:mbox <").length();
    // The test for an existing prefix keeps a second run from adding another one.
    if (! text.substring (address).startsWith ("mailto:"))
        text = text.substring (0, address) + "mailto:" + text.substring (address);

    for (const auto* header : { "writable", "readable" })
    {
        text = withoutProperty (text, header, hostBypassId, fix.error);
        if (fix.error.isNotEmpty())
            return fail (fix.error);
    }

    fix.text = text;
    return fix;
}
} // namespace zolv::lv2

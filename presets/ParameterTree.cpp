#include "ParameterTree.h"
#include "StrictUtf8.h"

#include "engine/ParameterIds.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zolv
{
namespace
{
/** A decimal number as the framework writes a double property: optional sign, digits
    with at most one point, an optional exponent. Surrounding white space is allowed. */
bool isPlainNumberText (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;

    int mantissaDigits = 0;
    while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++mantissaDigits; }
    if (*p == '.')
    {
        ++p;
        while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++mantissaDigits; }
    }
    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        int exponentDigits = 0;
        while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++exponentDigits; }
        if (exponentDigits == 0)
            return false;
    }

    return p.isEmpty();
}

/** Whether the stored value can stay as it is: a plain finite number that the parameter
    takes (to within float rounding) without clamping or snapping. */
bool isCanonical (const juce::var& stored, double number, const juce::RangedAudioParameter& parameter)
{
    if (stored.isString() && ! isPlainNumberText (stored.toString()))
        return false;
    if (! (stored.isString() || stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool()))
        return false;

    const auto taken = (double) parameter.convertFrom0to1 (parameter.convertTo0to1 ((float) number));
    return std::abs (taken - number) <= 1.0e-6 * std::max (1.0, std::abs (number));
}
} // namespace

double readStoredValue (const juce::var& value)
{
    double number = 0.0;
    if (value.isString())
        number = isPlainNumberText (value.toString()) ? value.toString().trim().getDoubleValue() : 0.0;
    else if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        number = (double) value;

    return std::isfinite (number) ? number : 0.0;
}

juce::ValueTree copyLiveTree (juce::AudioProcessorValueTreeState& parameters)
{
    auto tree = parameters.copyState();

    // The framework flushes a value into the tree only when the parameter changed: a
    // restored text that the parameter could not hold exactly (or a PARAM it appended
    // for a parameter the restored tree lacked) would otherwise be copied as it is,
    // not as the value the parameter has.
    for (auto child : tree)
        if (child.hasType (treeIds::param))
            if (auto* raw = parameters.getRawParameterValue (child[treeIds::id].toString()))
                child.setProperty (treeIds::value, (double) raw->load(), nullptr);

    return tree;
}

void replaceLiveTree (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& newTree)
{
    // replaceState takes the tree's lock and clears the undo history.
    parameters.replaceState (newTree);

    // The framework skips a parameter whose snapped value already equals the restored
    // one, but a switch keeps the raw value a host gave it (0.54 reads as on): such a
    // parameter would go on showing the host that raw value instead of the restored one.
    for (const auto& child : newTree)
    {
        if (! child.hasType (treeIds::param) || ! child.hasProperty (treeIds::value))
            continue;

        if (auto* parameter = parameters.getParameter (child[treeIds::id].toString()))
        {
            const auto restored = parameter->convertTo0to1 ((float) readStoredValue (child[treeIds::value]));
            if (parameter->getValue() != restored)
                parameter->setValueNotifyingHost (restored);
        }
    }
}

void normaliseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (! child.hasType (treeIds::param))
            continue;

        auto* parameter = parameters.getParameter (child[treeIds::id].toString());
        if (parameter == nullptr)
            continue;

        if (! child.hasProperty (treeIds::value))
        {
            child.setProperty (treeIds::value, (double) parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
            continue;
        }

        const auto stored = child[treeIds::value];
        const auto number = readStoredValue (stored);
        if (! isCanonical (stored, number, *parameter))
            child.setProperty (treeIds::value,
                               (double) parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) number)), nullptr);
    }
}

void removeLegacyStateFlag (juce::ValueTree& tree)
{
    if (tree.hasProperty (treeIds::isStateA))
        tree.removeProperty (treeIds::isStateA, nullptr);
}

void stripSlotTree (juce::ValueTree& tree)
{
    removeLegacyStateFlag (tree);

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType (treeIds::param) && child[treeIds::id].toString() == ids::bypass)
            tree.removeChild (i, nullptr);
    }
}

void carryBypass (const juce::ValueTree& oldTree, juce::ValueTree& newTree)
{
    for (int i = newTree.getNumChildren(); --i >= 0;)
    {
        const auto child = newTree.getChild (i);
        if (child.hasType (treeIds::param) && child[treeIds::id].toString() == ids::bypass)
            newTree.removeChild (i, nullptr);
    }

    if (const auto bypass = findParam (oldTree, ids::bypass); bypass.isValid())
        newTree.appendChild (bypass.createCopy(), nullptr);
}

void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
            tree.removeChild (i, nullptr);
}

juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& parameterId)
{
    for (const auto& child : tree)
        if (child.hasType (treeIds::param) && child[treeIds::id].toString() == parameterId)
            return child;

    return {};
}

bool isWellFormedXmlText (const void* data, size_t sizeInBytes)
{
    const auto* text = static_cast<const char*> (data);
    if (sizeInBytes > (size_t) std::numeric_limits<int>::max()
        || ! isStrictUtf8 (text, sizeInBytes))
        return false;

    // A processing instruction anywhere but at the very start (the XML declaration,
    // after an optional byte-order mark) sends the framework's parser into an endless
    // loop; none of our documents carries one.
    const size_t start = sizeInBytes >= 3 && (juce::uint8) text[0] == 0xef && (juce::uint8) text[1] == 0xbb
                                 && (juce::uint8) text[2] == 0xbf ? 3 : 0;
    for (size_t i = 0; i + 1 < sizeInBytes && text[i] != 0; ++i)
        if (text[i] == '<' && text[i + 1] == '?' && i != start)
            return false;

    // A character reference names one Unicode code point (not 0, not a surrogate).
    for (size_t i = 0; i + 1 < sizeInBytes && text[i] != 0; ++i)
    {
        if (text[i] != '&' || text[i + 1] != '#')
            continue;

        auto j = i + 2;
        const auto hex = j < sizeInBytes && (text[j] == 'x' || text[j] == 'X');
        if (hex)
            ++j;

        juce::int64 code = 0;
        int digits = 0;
        for (; j < sizeInBytes && text[j] != ';'; ++j)
        {
            const auto value = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) text[j])
                                   : (juce::CharacterFunctions::isDigit (text[j]) ? text[j] - '0' : -1);
            if (value < 0 || ++digits > 8)
                return false;
            code = code * (hex ? 16 : 10) + value;
        }

        if (j >= sizeInBytes || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i = j;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > (size_t) std::numeric_limits<int>::max() - 16)
        return {};

    // The text must be all there: as long as the header says (the framework would
    // parse whatever part of it arrived) and ending with the end of an element.
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (textLength == 0 || textLength > sizeInBytes - 8)
        return {};

    auto end = 8 + textLength;
    while (end > 8 && (bytes[end - 1] == 0 || juce::CharacterFunctions::isWhitespace ((char) bytes[end - 1])))
        --end;
    if (end == 8 || bytes[end - 1] != '>')
        return {};

    if (! isWellFormedXmlText (bytes + 8, textLength))
        return {};

    // The UTF-8 decoder may look a few bytes past a character that the data cuts
    // short; those bytes are zeros of our own copy, never the caller's memory.
    juce::MemoryBlock padded (sizeInBytes + 8, true);
    padded.copyFrom (data, 0, sizeInBytes);
    auto xml = juce::AudioProcessor::getXmlFromBinary (padded.getData(), (int) sizeInBytes);
    if (xml == nullptr)
        return {};

    // The parser forgives missing closing tags, so a document cut short inside its
    // last elements would still parse: the text has to close the root element itself.
    const auto closing = ("</" + xml->getTagName() + ">").toStdString();
    const auto closesRoot = end - 8 >= closing.size()
                         && std::memcmp (bytes + end - closing.size(), closing.data(), closing.size()) == 0;
    const auto emptyRoot = xml->getNumChildElements() == 0 && xml->getAllSubText().isEmpty() && bytes[end - 2] == '/';
    if (! (closesRoot || emptyRoot))
        return {};

    return xml;
}

std::unique_ptr<juce::XmlElement> parseBinaryXml (const juce::MemoryBlock& block)
{
    return parseBinaryXml (block.getData(), block.getSize());
}

juce::MemoryBlock treeToBinary (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    juce::int64 value = 0;
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        value = std::min (value * 10 + (*p - '0'), limit);
        ++p;
    }

    if (negative)
        return (int) -value;
    return (int) std::min (value, (juce::int64) std::numeric_limits<int>::max());
}
} // namespace zolv

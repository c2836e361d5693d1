/*
 * Turns both slots, their preset references and bookkeeping into one XML document, and back.
 * Writing captures the active slot first, then reads the blocks out of SlotState and wraps the
 * finished XML as binary. Reading parses the envelope, checks the root tag, fills a snapshot of
 * the current state field by field, and hands it to SlotState::restore as the last step, so each
 * early return leaves the slots alone. Fields absent from the document mostly keep the snapshot's
 * value.
 */
#include "StateDocument.h"

#include "presets/ParameterTree.h"
#include "presets/PresetXml.h"

#include <limits>

namespace zolv
{
namespace
{
// Index 0 is slot A and index 1 slot B in all these tables. Only the slot tags serve both
// directions: the writer spells the attribute names out itself, so a renamed attribute must change
// in both places.
constexpr std::array<const char*, 2> slotTags { stateIds::stateA, stateIds::stateB };
constexpr std::array<const char*, 2> presetPathAttributes { "presetAPath", "presetBPath" };
constexpr std::array<const char*, 2> presetAttributes { "presetA", "presetB" };
constexpr std::array<const char*, 2> dirtyAttributes { "dirtyA", "dirtyB" };
constexpr std::array<const char*, 2> hasBaselineAttributes { "hasBaselineA", "hasBaselineB" };
constexpr std::array<const char*, 2> baselineAttributes { "baselineA01", "baselineB01" };

// The dot belongs to the alphabet as well as being the separator, so only the first dot in a text
// ends the byte count.
bool isBase64Character (juce::juce_wchar c) noexcept
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

/** Older versions kept "isStateA" inside the slot trees; such a block is rewritten
    without it. Anything else stays byte for byte. */
void stripLegacySlotProperty (juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return;

    auto xml = parseBinaryXml (block);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! tree.hasProperty (treeIds::isStateA))
        return;

    tree.removeProperty (treeIds::isStateA, nullptr);
    // If the rewrite yields nothing, the block keeps its old bytes instead of becoming empty.
    if (auto rewritten = treeToBinary (tree); ! rewritten.isEmpty())
        block = std::move (rewritten);
}

// A missing attribute goes through the same conversion as a stored one; any non-zero number, such
// as "2", reads as true.
bool readFlag (const juce::XmlElement& element, const char* name, bool defaultValue)
{
    return leadingInteger (element.getStringAttribute (name, defaultValue ? "1" : "0")) != 0;
}
} // namespace

// For three bytes the text is "3." plus (3 * 8 + 5) / 6 = 4 characters; for one byte it is "1."
// plus 2. "0." is valid and gives an empty block. The result is assigned only on success, so a
// failed call leaves the caller's block as it was.
bool decodeSlotText (const juce::String& encoded, juce::MemoryBlock& result)
{
    const auto text = encoded.trim();
    const auto dot = text.indexOfChar ('.');
    if (dot <= 0 || dot > 10)
        return false;

    // At most ten digits reach this loop, so the sum stays below 10^10 and cannot overflow 64
    // bits; the int limit is checked afterwards.
    juce::int64 numBytes = 0;
    for (auto c : text.substring (0, dot))
    {
        if (! juce::CharacterFunctions::isDigit (c))
            return false;
        numBytes = numBytes * 10 + (c - '0');
    }
    if (numBytes > std::numeric_limits<int>::max())
        return false;

    juce::int64 numCharacters = 0;
    for (auto c : text.substring (dot + 1))
    {
        if (isBase64Character (c))
            ++numCharacters;
        else if (! juce::CharacterFunctions::isWhitespace (c))
            return false;
    }

    // Six bits per character, as the encoder writes them: any other count means the
    // text lost or gained characters.
    if (numCharacters != (numBytes * 8 + 5) / 6)
        return false;

    juce::MemoryBlock decoded;
    if (! decoded.fromBase64Encoding (text) || (juce::int64) decoded.getSize() != numBytes)
        return false;

    result = std::move (decoded);
    return true;
}

void writeStateDocument (SlotState& slots, juce::MemoryBlock& destData)
{
    juce::XmlElement root (stateIds::root);
    root.setAttribute ("isStateA", slots.isStateA() ? 1 : 0);
    // Both names carry the same reference. readStateDocument prefers the path form and falls back
    // to the short one.
    root.setAttribute ("presetAPath", slots.getPresetRef (0));
    root.setAttribute ("presetBPath", slots.getPresetRef (1));
    root.setAttribute ("presetA", slots.getPresetRef (0));
    root.setAttribute ("presetB", slots.getPresetRef (1));
    root.setAttribute ("uiShortcutsEnabled", slots.getUiShortcutsEnabled() ? 1 : 0);

    // This has to precede the loop below, or the active slot would be saved as last stored,
    // without the current parameter values.
    slots.captureSlot (slots.getActiveSlot());

    for (size_t slot = 0; slot < slotTags.size(); ++slot)
        root.createNewChildElement (slotTags[slot])->addTextElement (slots.getStoredState ((int) slot).toBase64Encoding());

    auto* ui = root.createNewChildElement (stateIds::ui);
    ui->setAttribute ("dirtyA", slots.isDirty (0) ? 1 : 0);
    ui->setAttribute ("dirtyB", slots.isDirty (1) ? 1 : 0);
    ui->setAttribute ("hasBaselineA", slots.hasBaseline (0) ? 1 : 0);
    ui->setAttribute ("hasBaselineB", slots.hasBaseline (1) ? 1 : 0);
    ui->setAttribute ("baselineA01", DirtyTracker::formatBaseline (slots.getBaseline (0)));
    ui->setAttribute ("baselineB01", DirtyTracker::formatBaseline (slots.getBaseline (1)));

    root.setAttribute ("pluginVersion", stateIds::pluginVersion);
    // Slots never hold "Bypass"; the session does, so that a plug-in saved bypassed
    // reopens bypassed. Readers that do not know the attribute ignore it.
    root.setAttribute (stateIds::bypass, slots.isLiveBypassed() ? 1 : 0);

    writeLearnProfileXml (root, slots.getLearnProfileForSaving());

    destData.reset();
    juce::AudioProcessor::copyXmlToBinary (root, destData);
}

bool readStateDocument (SlotState& slots, const void* data, int sizeInBytes)
{
    // A negative size would become a huge one in the cast to size_t below.
    if (sizeInBytes <= 0)
        return false;

    const auto xml = parseBinaryXml (data, (size_t) sizeInBytes);
    if (xml == nullptr || ! (xml->hasTagName (stateIds::root) || xml->hasTagName (stateIds::legacyRoot)))
        return false;

    // Everything is read into a copy first, so that a damaged document changes nothing.
    auto next = slots.getSnapshot();

    for (size_t slot = 0; slot < slotTags.size(); ++slot)
    {
        // A slot without an element keeps its present block, while an element holding an empty
        // block is accepted and empties the slot.
        const auto* element = xml->getChildByName (slotTags[slot]);
        if (element == nullptr)
            continue;

        juce::MemoryBlock block;
        if (! decodeSlotText (element->getAllSubText(), block))
            return false;
        if (! block.isEmpty() && ! slots.isValidSlotState (block))
            return false;

        stripLegacySlotProperty (block);
        next.blocks[slot] = std::move (block);
    }

    next.uiShortcutsEnabled = readFlag (*xml, "uiShortcutsEnabled", true);

    for (size_t slot = 0; slot < 2; ++slot)
    {
        juce::String reference;
        if (xml->hasAttribute (presetPathAttributes[slot]))
            reference = xml->getStringAttribute (presetPathAttributes[slot]);
        else if (xml->hasAttribute (presetAttributes[slot]))
            reference = xml->getStringAttribute (presetAttributes[slot]);
        else
            continue;

        // A blank reference becomes the default one; a missing attribute left the current
        // reference in place above.
        next.presetRefs[slot] = reference.trim().isEmpty() ? juce::String (defaultPresetRef) : reference;
    }

    if (const auto* ui = xml->getChildByName (stateIds::ui))
    {
        for (size_t slot = 0; slot < 2; ++slot)
        {
            next.hasBaseline[slot] = readFlag (*ui, hasBaselineAttributes[slot], false);
            // Dirty means different from a baseline, so the flag is dropped when no baseline
            // exists; hasBaseline must therefore be read first.
            next.dirty[slot] = readFlag (*ui, dirtyAttributes[slot], false) && next.hasBaseline[slot];
            next.baselines[slot] = DirtyTracker::parseBaseline (ui->getStringAttribute (baselineAttributes[slot]));
        }
    }

    next.isStateA = xml->getBoolAttribute ("isStateA", true);

    // A document without it (from a version that did not save the bypass) says nothing
    // about it: the bypass stays as the host or the user left it.
    next.bypass.reset();
    if (xml->hasAttribute (stateIds::bypass))
        next.bypass = readFlag (*xml, stateIds::bypass, false);

    // The null pointer tells restore that the document has no profile, as distinct from one that
    // was read.
    if (hasLearnProfileXml (*xml))
    {
        const auto rootProfile = readLearnProfileXml (*xml);
        slots.restore (next, &rootProfile);
    }
    else
    {
        slots.restore (next, nullptr);
    }

    return true;
}
} // namespace zolv

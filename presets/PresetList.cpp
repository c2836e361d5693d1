/*
 * Keeps the preset references as a sorted list and answers lookups and steps on it. On first use
 * ensureLoaded calls refresh, which passes the store's listing to setReferences, where the entries
 * are rebuilt, sorted and marked loaded. indexOf and step work on those entries as they stand, so
 * a change on disk shows up after the next refresh.
 */
#include "presets/PresetList.h"

#include "presets/PresetStore.h"

#include <algorithm>

namespace zolv
{
void PresetList::refresh (const PresetStore& store)
{
    setReferences (store.listPresets());
}

void PresetList::ensureLoaded (const PresetStore& store)
{
    if (! loaded)
        refresh (store);
}

void PresetList::setReferences (const juce::StringArray& references)
{
    entries.clear();

    for (const auto& reference : references)
        entries.push_back ({ reference, PresetStore::displayNameOf (reference), reference.startsWith ("Factory/") });

    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        const auto order = compareNaturalIgnoringCase (a.reference, b.reference);
        // Names equal but for case keep a fixed order between them.
        return order != 0 ? order < 0 : a.reference.compare (b.reference) < 0;
    });

    if (entries.empty())
        entries.push_back ({ PresetStore::defaultReference, "Default", true });

    loaded = true;
}

int PresetList::compareNaturalIgnoringCase (const juce::String& a, const juce::String& b)
{
    return a.toLowerCase().compareNatural (b.toLowerCase());
}

int PresetList::indexOf (const juce::String& reference) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].reference == reference)
            return (int) i;

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].reference.equalsIgnoreCase (reference))
            return (int) i;

    return -1;
}

juce::String PresetList::step (const juce::String& current, int direction) const
{
    if (entries.empty())
        return {};

    const auto count = (int) entries.size();
    const auto index = juce::jmax (0, indexOf (current));
    // Adding count before the second % is needed because C++ keeps the sign of a remainder: with 3
    // entries, a step back from 0 gives -1 % 3 = -1, then (-1 + 3) % 3 = 2, the last entry.
    const auto next = ((index + (direction < 0 ? -1 : 1)) % count + count) % count;
    return entries[(size_t) next].reference;
}
} // namespace zolv

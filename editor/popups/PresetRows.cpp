/*
 * Turns the flat list of preset references into the browser's rows and filters them by which
 * groups are open. buildPresetRows() sorts the references into folders and lays them out as a
 * header followed by its presets, with the actions last. visibleRowsOf() relies on that order,
 * since a preset row does not name its group.
 */
#include "editor/popups/PresetRows.h"

#include <algorithm>

namespace VelDialog
{
using namespace zolv;   // the plug-in's own types (PresetList, fonts, colours)

namespace
{
// The slash is part of the prefix, so a folder such as "FactoryOld" does not count as factory.
const juce::String factoryPrefix { "Factory/" };

/** Natural order ignoring case; names equal but for case keep a fixed order. */
bool naturalLess (const juce::String& a, const juce::String& b)
{
    // "Bass" and "bass" compare equal here, and the case-sensitive comparison then puts "Bass"
    // first. Without it their order after std::sort would be unspecified.
    const auto order = PresetList::compareNaturalIgnoringCase (a, b);
    return order != 0 ? order < 0 : a.compare (b) < 0;
}

/** The position of the "/" that splits folder from name, or -1 when the reference
    has no folder ("Default", "/Default", "Factory/"). */
int folderSeparatorOf (const juce::String& reference)
{
    // "User/Drums/Snare 1" gives 4; "/Default" has its slash at 0 and "Factory/" at its last
    // character, so both give -1.
    const auto slash = reference.indexOfChar ('/');
    return slash > 0 && slash < reference.length() - 1 ? slash : -1;
}

PresetRow presetRow (const juce::String& reference, const juce::String& text, const juce::String& activeReference)
{
    return { PresetRow::preset, reference, text, reference == activeReference, reference.startsWith (factoryPrefix) };
}
} // namespace

std::vector<PresetRow> buildPresetRows (const std::vector<PresetList::Entry>& entries,
                                        const juce::String& activeReference)
{
    struct Grouped
    {
        juce::String reference, name;
    };

    // The map tells case apart, so "Drums" and "drums" are two groups. Its own order is not the
    // natural one, hence the separate sort of the names below.
    std::map<juce::String, std::vector<Grouped>> groups;
    std::vector<juce::String> ungrouped;

    // A bare name that repeats a factory preset's name is that preset seen twice.
    juce::StringArray factoryNames;
    // Collected in a pass of its own, since a bare name may come before its factory preset in the
    // entries.
    for (const auto& entry : entries)
        if (entry.reference.startsWith (factoryPrefix))
            factoryNames.add (entry.reference.substring (factoryPrefix.length()));

    for (const auto& entry : entries)
    {
        const auto& reference = entry.reference;

        // With "Factory/Init" present, a bare "Init" or "init" is dropped, while "User/Init" stays
        // because it has a folder. A lone "Factory/" is dropped too.
        if (const auto slash = folderSeparatorOf (reference); slash >= 0)
            groups[reference.substring (0, slash)].push_back ({ reference, reference.substring (slash + 1) });
        else if (! factoryNames.contains (reference, true) && ! reference.startsWith (factoryPrefix))
            ungrouped.push_back (reference);
    }

    std::vector<juce::String> groupNames;
    for (const auto& [name, members] : groups)
        groupNames.push_back (name);

    std::sort (groupNames.begin(), groupNames.end(), naturalLess);
    std::sort (ungrouped.begin(), ungrouped.end(), naturalLess);

    std::vector<PresetRow> rows;

    for (const auto& name : groupNames)
    {
        auto& members = groups[name];
        std::sort (members.begin(), members.end(), [] (const Grouped& a, const Grouped& b) { return naturalLess (a.reference, b.reference); });

        // The key keeps the folder's own spelling, which the expansion map is looked up by; the
        // text is just for display.
        rows.push_back ({ PresetRow::header, name, name.toUpperCase() });
        for (const auto& member : members)
            rows.push_back (presetRow (member.reference, member.name, activeReference));
    }

    if (! ungrouped.empty())
    {
        rows.push_back ({ PresetRow::header, ungroupedKey, juce::String (ungroupedKey).toUpperCase() });
        for (const auto& reference : ungrouped)
            rows.push_back (presetRow (reference, reference.fromLastOccurrenceOf ("/", false, false), activeReference));
    }

    // Added even when there are no presets, so the result has at least these three rows.
    for (const auto type : { PresetRow::separator, PresetRow::saveAction, PresetRow::deleteAction })
        rows.push_back ({ type, {}, {} });
    return rows;
}

bool isGroupExpanded (const ExpansionMap& expansion, const juce::String& key)
{
    // Uses find() so that asking about an unknown group does not add it to the map.
    const auto it = expansion.find (key);
    return it == expansion.end() || it->second;
}

std::vector<PresetRow> visibleRowsOf (const std::vector<PresetRow>& rows, const ExpansionMap& expansion)
{
    std::vector<PresetRow> visible;
    // Holds the state of the latest header. With A closed and B open, the rows A, a1, a2, B, b1
    // become A, B, b1. Only presets are tested against it, so the separator and actions show even
    // after a closed group.
    bool groupExpanded = true;

    for (const auto& row : rows)
    {
        if (row.type == PresetRow::header)
            groupExpanded = isGroupExpanded (expansion, row.key);
        else if (row.type == PresetRow::preset && ! groupExpanded)
            continue;

        visible.push_back (row);
    }

    return visible;
}

} // namespace VelDialog

#pragma once

#include "presets/PresetList.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace VelDialog
{
using namespace zolv;   // the plug-in's own types (PresetList, fonts, colours)

/** One row of the preset browser. */
struct PresetRow
{
    enum Type
    {
        header = 0,
        preset = 1,
        separator = 2,
        saveAction = 3,
        deleteAction = 4
    };

    int type = header;
    juce::String key;       // header: the group name; preset: its reference; empty otherwise
    juce::String text;      // header: the group name in upper case; preset: its display name
    bool selected = false;  // preset: the active slot's current preset
    bool isFactory = false; // preset: the reference starts with "Factory/"
};

/** Group key to expanded flag; a key that is missing counts as expanded. The editor
    keeps one for its lifetime, so collapsed groups stay collapsed when the browser
    opens again. */
using ExpansionMap = std::map<juce::String, bool>;

/** The key and text of the header over presets that sit in no folder. */
inline constexpr const char* ungroupedKey = "User Presets";

/** The browser's rows for a preset list: each folder (the text before a reference's
    first "/") as a header followed by its presets, named by the text after that "/"
    ("User/Drums/Snare 1" is "Drums/Snare 1" under USER); then presets in no folder
    under USER PRESETS; then a separator, "Save Preset" and "Delete Current Preset".
    Folders and the presets in each are in natural order ignoring case. The preset
    whose reference is exactly activeReference is marked selected. */
std::vector<PresetRow> buildPresetRows (const std::vector<PresetList::Entry>& entries,
                                        const juce::String& activeReference);

bool isGroupExpanded (const ExpansionMap& expansion, const juce::String& key);

/** The rows shown: every header, separator and action, and the presets of expanded groups. */
std::vector<PresetRow> visibleRowsOf (const std::vector<PresetRow>& rows, const ExpansionMap& expansion);

} // namespace VelDialog

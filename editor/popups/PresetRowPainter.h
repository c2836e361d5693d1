#pragma once

#include "editor/popups/PresetRows.h"

#include <juce_graphics/juce_graphics.h>

namespace VelDialog
{
using namespace zolv;   // the plug-in's own types (PresetList, fonts, colours)

/** What a row looks like besides its own fields. */
struct PresetRowState
{
    bool hovered = false;        // the mouse is over it
    bool listSelected = false;   // the list's selected row (the row being clicked)
    bool groupExpanded = true;   // header: its group is open
    bool canDelete = true;       // delete action: the current preset is a user preset
};

/** The browser's row colours. */
namespace rowColours
{
    inline const juce::Colour text { juce::Colours::white };
    inline const juce::Colour dark { 0xFF1C1C1Cu };                      // current preset pill, disabled text
    inline const juce::Colour hover { juce::Colour (0xFF8E8E8Eu).withAlpha ((juce::uint8) 0xD9) };
}

/** Draws one row into (0, 0, width, height): a pill behind the current preset or the
    hovered row, then the header with its folder outline, the preset name (with a check
    mark for the current one), the separator line or an action. */
void paintPresetRow (juce::Graphics& g, const PresetRow& row, int width, int height, const PresetRowState& state);

/** A folder outline with its tab, fitted as a square into the middle of box. */
juce::Path folderOutline (juce::Rectangle<float> box);

/** A check mark across box. */
juce::Path checkMark (juce::Rectangle<float> box);

} // namespace VelDialog

#pragma once

#include "editor/popups/HoverListBox.h"
#include "editor/popups/PresetRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace VelDialog
{
using namespace zolv;   // the plug-in's own types (PresetList, fonts, colours)

/** The preset browser's panel: the presets grouped under collapsible folder headers,
    then "Save Preset" and "Delete Current Preset". Up to twelve rows show at once and
    the list scrolls beyond that; the panel's height follows the number of rows shown.

    Its callbacks are run from the list's clicks; each click that ends the browsing
    (a preset or an action) runs onClose after the action. */
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    /** expansion is the caller's map of open and closed groups, kept across openings;
        with nullptr the content keeps its own. */
    PresetCalloutContent (std::vector<PresetRow> rows,
                          std::function<void (const juce::String&)> onSelect,
                          std::function<void()> onSave,
                          std::function<void()> onDelete,
                          bool canDelete,
                          ExpansionMap* expansion,
                          std::function<void()> onClose);
    ~PresetCalloutContent() override;

    static constexpr int rowHeight = 28;
    static constexpr int maxVisibleRows = 12;
    static constexpr int listInset = 4;

    /** The panel height for a number of visible rows: 28 px each, at most twelve, plus 8. */
    static int heightForRows (int visibleRows) noexcept;

    const std::vector<PresetRow>& getAllRows() const noexcept       { return allRows; }
    const std::vector<PresetRow>& getVisibleRows() const noexcept   { return visibleRows; }
    HoverListBox& getList() noexcept                                 { return list; }
    bool getCanDelete() const noexcept                               { return canDelete; }
    bool isScrollPending() const noexcept                            { return scrollPending; }

    /** Shows the rows the expansion map lets through. After a header toggle (its key
        given) that header scrolls to the top; otherwise the current preset stays in view. */
    void rebuildVisibleRows (const juce::String& toggledKey);

    /** Matches the panel's height to the visible rows, keeping its width. */
    void fitHeight();

    /** Scrolls so that row i is the second visible row (the first when i is 0). */
    void scrollToRow (int row);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listWasScrolled() override;

private:
    int indexOfSelectedPreset() const;
    int indexOfHeader (const juce::String& key) const;

    std::vector<PresetRow> allRows, visibleRows;
    ExpansionMap ownExpansion;
    ExpansionMap& expansion;

    std::function<void (const juce::String&)> onSelect;
    std::function<void()> onSave, onDelete, onClose;
    bool canDelete = false;
    bool scrollPending = false;

    HoverListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};

} // namespace VelDialog

/*
 * Runs the preset browser's panel: it filters the full row list by which groups are open, feeds
 * the result to a scrolling list and turns clicks into callbacks. Row numbers from the list index
 * visibleRows, the filtered copy of allRows, so that copy must be replaced before the list is told
 * to update. A click on a header flips its flag in the expansion map and rebuilds the copy; a
 * preset or action click runs its callback, then onClose. The current preset is scrolled into view
 * by the first layout after construction, through scrollPending.
 */
#include "editor/popups/PresetCalloutContent.h"

#include "editor/popups/PresetRowPainter.h"
#include "widgets/PanelPainter.h"

namespace VelDialog
{
using namespace zolv;   // the plug-in's own types (PresetList, fonts, colours)

// The list is declared last in the class, so the rows and the expansion map exist before it is
// handed this object as its model. The expansion reference binds either to the caller's map, which
// must outlive the panel, or to ownExpansion.
PresetCalloutContent::PresetCalloutContent (std::vector<PresetRow> rows,
                                            std::function<void (const juce::String&)> onSelectToUse,
                                            std::function<void()> onSaveToUse,
                                            std::function<void()> onDeleteToUse,
                                            bool canDeleteCurrent,
                                            ExpansionMap* expansionToUse,
                                            std::function<void()> onCloseToUse)
    : allRows (std::move (rows)),
      expansion (expansionToUse != nullptr ? *expansionToUse : ownExpansion),
      onSelect (std::move (onSelectToUse)),
      onSave (std::move (onSaveToUse)),
      onDelete (std::move (onDeleteToUse)),
      onClose (std::move (onCloseToUse)),
      canDelete (canDeleteCurrent),
      list ("PresetList", this)
{
    addAndMakeVisible (list);
    setOpaque (false);

    list.setRowHeight (rowHeight);
    // One vertical scroll step is one row, 28 px.
    list.getViewport()->setSingleStepSizes (20, rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    auto& scrollBar = list.getViewport()->getVerticalScrollBar();
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xFF383838u));

    for (const auto& row : allRows)
        if (row.type == PresetRow::header)
            expansion.emplace (row.key, true);   // leaves a stored state alone

    // This already runs resized(), because fitHeight() changes the height from 0. scrollPending is
    // still false at that point and is set below, so the early layout, with no width yet, does not
    // use up the pending scroll.
    rebuildVisibleRows ({});

    // The list has no size yet; the first layout scrolls the current preset into view.
    scrollPending = indexOfSelectedPreset() >= 0;
}

PresetCalloutContent::~PresetCalloutContent()
{
    // The list is destroyed after this body, so it must stop pointing at a model whose overrides
    // are gone by then.
    list.setModel (nullptr);
}

int PresetCalloutContent::heightForRows (int visibleRowCount) noexcept
{
    // With 5 rows this gives 28 * 5 + 8 = 148, with 20 rows 28 * 12 + 8 = 344, and with none just
    // the two insets, 8.
    return rowHeight * juce::jlimit (0, maxVisibleRows, visibleRowCount) + 2 * listInset;
}

//==============================================================================
void PresetCalloutContent::rebuildVisibleRows (const juce::String& toggledKey)
{
    // Read before the update, which may move the view when the number of rows changes.
    const auto viewPosition = list.getViewport()->getViewPosition();

    visibleRows = visibleRowsOf (allRows, expansion);
    list.updateContent();
    fitHeight();

    if (toggledKey.isNotEmpty())
    {
        // Row numbers have shifted, so the header is looked up again by key. The viewport limits
        // the position to its content, so a header near the end may stop short of the top.
        if (const auto header = indexOfHeader (toggledKey); header >= 0)
            list.getViewport()->setViewPosition (0, header * rowHeight);

        list.deselectAllRows();
    }
    else
    {
        // The old position holds when the current preset is not among the visible rows; otherwise
        // scrollToRow() replaces it below.
        list.getViewport()->setViewPosition (viewPosition);

        if (const auto current = indexOfSelectedPreset(); current >= 0)
        {
            list.selectRow (current, true);
            scrollToRow (current);
        }
        else
        {
            list.deselectAllRows();
        }
    }

    // The rows may have moved under a mouse that stayed still, so the hovered row is worked out
    // again.
    list.refreshHoverFromMouse();
    repaint();
}

void PresetCalloutContent::fitHeight()
{
    const auto height = heightForRows ((int) visibleRows.size());

    // A callout holding the panel follows its size and keeps its place.
    if (height != getHeight())
        setSize (getWidth(), height);
}

void PresetCalloutContent::scrollToRow (int row)
{
    // Row 5 scrolls to 4 * 28 = 112, which leaves row 4 above it; rows 0 and 1 both scroll to 0.
    list.getViewport()->setViewPosition (0, juce::jmax (row - 1, 0) * rowHeight);
}

// Searches the visible rows, so a current preset inside a collapsed group gives -1 and callers
// neither select nor scroll to it.
int PresetCalloutContent::indexOfSelectedPreset() const
{
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i].type == PresetRow::preset && visibleRows[i].selected)
            return (int) i;

    return -1;
}

int PresetCalloutContent::indexOfHeader (const juce::String& key) const
{
    // The type is tested as well as the key, since a preset in no folder can have a reference
    // equal to a group name.
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i].type == PresetRow::header && visibleRows[i].key == key)
            return (int) i;

    return -1;
}

//==============================================================================
void PresetCalloutContent::paint (juce::Graphics& g)
{
    auto style = accentPanelStyle (juce::Colour (0xFF4C4C4Cu));
    style.cornerSize = 12.0f;
    drawPanel (g, getLocalBounds().toFloat(), style);
}

void PresetCalloutContent::resized()
{
    // Takes off the same 8 px that heightForRows() adds: a 148 px panel leaves 140 px, exactly
    // five rows.
    list.setBounds (getLocalBounds().reduced (listInset));

    if (scrollPending)
    {
        // Cleared whether or not a preset is found, so later resizes leave the user's scroll
        // position alone.
        scrollPending = false;

        if (const auto current = indexOfSelectedPreset(); current >= 0)
        {
            // The range excludes its end, so it holds the one row; it is selected without
            // notifying the model.
            juce::SparseSet<int> selection;
            selection.addRange ({ current, current + 1 });
            list.setSelectedRows (selection, juce::dontSendNotification);
            scrollToRow (current);
        }
    }
}

void PresetCalloutContent::listWasScrolled()
{
    list.refreshHoverFromMouse();
}

int PresetCalloutContent::getNumRows()
{
    return (int) visibleRows.size();
}

void PresetCalloutContent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A ListBox may ask for rows past the end of the model to fill its empty space.
    if (! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
        return;

    const auto& presetRow = visibleRows[(size_t) row];

    PresetRowState state;
    state.hovered = row == list.getHoverRow();
    state.listSelected = rowIsSelected;
    // False for rows other than headers, where the painter does not read it.
    state.groupExpanded = presetRow.type == PresetRow::header && isGroupExpanded (expansion, presetRow.key);
    state.canDelete = canDelete;

    paintPresetRow (g, presetRow, width, height, state);
}

void PresetCalloutContent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
        return;

    // A copy, because a header click replaces visibleRows and a callback may destroy the whole
    // panel while the key is still needed.
    const auto clicked = visibleRows[(size_t) row];

    // The callbacks may close and dispose of this panel: they run from copies, and
    // nothing of this object is touched after the first of them.
    const auto close = onClose;
    const auto finish = [close] { if (close != nullptr) close(); };

    switch (clicked.type)
    {
        case PresetRow::header:
            // The flag is written to the shared map before the rebuild, which filters by it.
            expansion[clicked.key] = ! isGroupExpanded (expansion, clicked.key);
            rebuildVisibleRows (clicked.key);
            list.deselectAllRows();
            break;

        // A separator keeps no selection and leaves the browser open.
        case PresetRow::separator:
            list.deselectAllRows();
            break;

        case PresetRow::preset:
        {
            // Selected before the callback, as the list may no longer exist afterwards.
            list.selectRow (row, true);
            // The local copy keeps the function alive while it runs, even if it deletes this panel
            // and the member with it.
            const auto select = onSelect;
            if (select != nullptr)
                select (clicked.key);
            finish();
            break;
        }

        case PresetRow::saveAction:
        {
            const auto save = onSave;
            if (save != nullptr)
                save();
            finish();
            break;
        }

        case PresetRow::deleteAction:
        {
            // When deleting is not allowed this is empty: nothing is deleted, but the click still
            // ends the browsing.
            const auto remove = canDelete ? onDelete : nullptr;
            if (remove != nullptr)
                remove();
            finish();
            break;
        }

        default:
            break;
    }
}

} // namespace VelDialog

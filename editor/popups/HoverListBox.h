#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VelDialog
{
/** A list box that knows which row the mouse is over, so its model can paint a hover
    highlight. It follows the mouse over the rows inside its viewport. */
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* listModel);
    ~HoverListBox() override;

    /** The row under the mouse, or -1. */
    int getHoverRow() const noexcept { return hoverRow; }

    /** The row at a position in the list's own coordinates, or -1 when the position is
        beside the rows or below the last one. */
    int rowAtListPosition (juce::Point<int> position) const;

    /** Looks again at which row is under the mouse: after a scroll or a change of the
        rows, a different row may lie under a mouse that has not moved. */
    void refreshHoverFromMouse();

    /** Runs when the mouse leaves the rows. */
    std::function<void()> onMouseExit;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

private:
    void setHoverRow (int row);
    void repaintRowIfValid (int row);

    int hoverRow = -1;
    juce::Component* watchedContent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};

} // namespace VelDialog

#include "editor/popups/HoverListBox.h"

namespace VelDialog
{
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : juce::ListBox (name, listModel)
{
}

HoverListBox::~HoverListBox()
{
    if (watchedContent != nullptr)
        watchedContent->removeMouseListener (this);
}

void HoverListBox::resized()
{
    juce::ListBox::resized();

    // The rows are children of the viewport's content, so the mouse is followed there
    // (rows come and go as the list scrolls; the nested listener covers them all).
    if (watchedContent == nullptr)
        if (auto* content = getViewport()->getViewedComponent())
        {
            watchedContent = content;
            watchedContent->addMouseListener (this, true);
        }
}

int HoverListBox::rowAtListPosition (juce::Point<int> position) const
{
    const auto height = getRowHeight();

    if (height <= 0 || position.x < 0 || position.x >= getWidth() || position.y < 0)
        return -1;

    const auto row = (position.y + getViewport()->getViewPositionY()) / height;
    auto* listModel = getModel();
    return listModel != nullptr && row < listModel->getNumRows() ? row : -1;
}

void HoverListBox::mouseMove (const juce::MouseEvent& e)
{
    setHoverRow (rowAtListPosition (e.getEventRelativeTo (this).getPosition()));
}

void HoverListBox::mouseExit (const juce::MouseEvent& e)
{
    // Moving from one row to the next leaves a row without leaving the rows; a move on
    // the next row follows.
    const auto position = e.getEventRelativeTo (this).getPosition();
    auto* view = getViewport();
    const auto rowsArea = view->getBounds().withWidth (view->getMaximumVisibleWidth());

    if (e.eventComponent != this && rowsArea.contains (position) && rowAtListPosition (position) >= 0)
        return;

    setHoverRow (-1);

    if (onMouseExit != nullptr)
        onMouseExit();
}

void HoverListBox::refreshHoverFromMouse()
{
    if (isMouseOver (true))
        setHoverRow (rowAtListPosition (getMouseXYRelative()));
}

void HoverListBox::setHoverRow (int row)
{
    if (row == hoverRow)
        return;

    const auto previous = hoverRow;
    hoverRow = row;
    repaintRowIfValid (previous);
    repaintRowIfValid (hoverRow);
}

void HoverListBox::repaintRowIfValid (int row)
{
    if (row >= 0)
        repaintRow (row);
}

} // namespace VelDialog

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv
{
/** A component that hosts embedded dialogs: it keeps the latest one on top, gives it
    its full bounds on every resize, and deletes what is still open when it closes. */
class DialogParent
{
public:
    virtual ~DialogParent() = default;

    /** A dialog host was added as a child: track it and bring it to the front with focus.
        The host is a heap object; one still registered when the parent closes is
        deleted by the parent. */
    virtual void registerDialogHost (juce::Component& host) = 0;
    /** The host is about to be removed (its result was delivered). */
    virtual void unregisterDialogHost (juce::Component& host) = 0;
    /** How many dialogs are open. */
    virtual int getOpenDialogCount() const noexcept = 0;
};
} // namespace zolv

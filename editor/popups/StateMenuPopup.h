#pragma once

#include "editor/popups/EditorCallout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zolv
{
/** The editor's state menu callout: at most one open at a time, below the "A" or "B"
    header button it belongs to, until it is closed.

    It is never modal. Closing takes it out of the editor at once, together with the
    catcher that took clicks outside it, so the next click reaches whatever lies under
    the pointer even while the menu fades out; the fade is a picture of the menu that
    takes no clicks. A closed callout is deleted once its fade has run, through a
    delayed call that holds only a weak reference to this holder; destroying the
    holder deletes every callout at once. Message thread only. */
class StateMenuPopup
{
public:
    StateMenuPopup();
    ~StateMenuPopup();

    /** Opens the menu over editor (closing one that is open). anchor is in the editor's
        coordinates: the slot button's bounds moved up by 12 px (anchorFor). The
        callout uses lookAndFeel, if given, until it closes; it fades in over 150 ms. */
    void open (juce::Component& editor, juce::Rectangle<int> anchor, std::unique_ptr<juce::Component> menu,
               juce::LookAndFeel* lookAndFeel);

    /** Closes the open menu: it stops taking clicks and leaves the editor at once, and
        fades out over 150 ms where it is on screen. */
    void close();

    /** Closes the open menu without a fade and deletes every callout now (the editor
        is closing). */
    void closeNow();

    bool isOpen() const noexcept { return callout != nullptr; }

    /** The open callout and its menu, or nullptr. */
    EditorCallout* getCallout() const noexcept { return callout.get(); }
    juce::Component* getMenu() const noexcept { return callout != nullptr ? &callout->getContent() : nullptr; }

    /** Callouts closed but not yet deleted (their fade is still running). */
    int getNumClosing() const noexcept { return (int) closing.size(); }

    static juce::Rectangle<int> anchorFor (const juce::Component& slotButton);

    static constexpr int fadeInMs = 150;
    static constexpr int fadeOutMs = 150;
    static constexpr int anchorLift = 12;

private:
    void closeIfCurrent (const EditorCallout* which);
    void deleteClosed (const EditorCallout* which);

    std::unique_ptr<EditorCallout> callout;
    std::vector<std::unique_ptr<EditorCallout>> closing;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StateMenuPopup)
    JUCE_DECLARE_NON_COPYABLE (StateMenuPopup)
};

} // namespace zolv

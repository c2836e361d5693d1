#include "editor/popups/StateMenuPopup.h"

#include <algorithm>

namespace zolv
{
namespace
{
    juce::ComponentAnimator& desktopAnimator()
    {
        return juce::Desktop::getInstance().getAnimator();
    }

    /** Stops a callout's fades (deleting a fading picture of it) and takes it out of
        its editor. */
    void retire (EditorCallout& c)
    {
        desktopAnimator().cancelAnimation (&c, false);
        c.detach();
        c.setLookAndFeel (nullptr);
    }
}

StateMenuPopup::StateMenuPopup() = default;

StateMenuPopup::~StateMenuPopup()
{
    closeNow();
}

void StateMenuPopup::open (juce::Component& editor, juce::Rectangle<int> anchor, std::unique_ptr<juce::Component> menu,
                           juce::LookAndFeel* lookAndFeel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    close();

    callout = std::make_unique<EditorCallout> (std::move (menu), anchor, editor);
    callout->setComponentID ("stateMenuCallout");
    callout->setLookAndFeel (lookAndFeel);

    juce::WeakReference<StateMenuPopup> weakThis (this);
    callout->onDismiss = [weakThis, which = callout.get()]
    {
        if (weakThis != nullptr)
            weakThis->closeIfCurrent (which);
    };

    desktopAnimator().fadeIn (callout.get(), fadeInMs);

    if (callout->isShowing())
        callout->grabKeyboardFocus();
}

void StateMenuPopup::close()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (callout == nullptr)
        return;

    auto closed = std::move (callout);
    auto& animator = desktopAnimator();
    animator.cancelAnimation (closed.get(), false);
    closed->setInterceptsMouseClicks (false, false);

    // The fade runs on a picture of the menu, which takes no clicks; the menu itself and
    // its catcher leave the editor now. Off screen there is nothing to fade (and no
    // display to take a picture for).
    if (closed->isShowing())
        animator.animateComponent (closed.get(), closed->getBounds(), 0.0f, fadeOutMs, true, 1.0, 1.0);

    closed->detach();
    closed->setLookAndFeel (nullptr);

    juce::Component::SafePointer<EditorCallout> which (closed.get());
    closing.push_back (std::move (closed));

    juce::WeakReference<StateMenuPopup> weakThis (this);
    juce::Timer::callAfterDelay (fadeOutMs, [weakThis, which]
    {
        if (weakThis != nullptr)
            weakThis->deleteClosed (which.getComponent());
    });
}

void StateMenuPopup::closeNow()
{
    if (callout != nullptr)
    {
        retire (*callout);
        callout.reset();
    }

    for (auto& c : closing)
        retire (*c);

    closing.clear();
}

void StateMenuPopup::closeIfCurrent (const EditorCallout* which)
{
    if (which != nullptr && which == callout.get())
        close();
}

void StateMenuPopup::deleteClosed (const EditorCallout* which)
{
    const auto found = std::find_if (closing.begin(), closing.end(), [which] (const auto& c) { return c.get() == which; });

    if (which == nullptr || found == closing.end())
        return;

    retire (**found);
    closing.erase (found);
}

juce::Rectangle<int> StateMenuPopup::anchorFor (const juce::Component& slotButton)
{
    return slotButton.getBounds().translated (0, -anchorLift);
}

} // namespace zolv

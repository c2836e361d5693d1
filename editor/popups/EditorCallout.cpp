/*
 * Shows a content component in a parent, with a transparent click catcher directly behind it. A
 * press on the catcher or Escape ends in dismiss(), which only tells the owner through onDismiss;
 * taking the callout down is the owner's step, through detach() or destruction.
 */
#include "editor/popups/EditorCallout.h"

#include "editor/popups/CalloutPlacement.h"

namespace zolv
{
EditorCallout::EditorCallout (std::unique_ptr<juce::Component> contentToShow,
                                            juce::Rectangle<int> anchorArea, juce::Component& parentToUse)
    : content (std::move (contentToShow)),
      anchor (anchorArea),
      parent (&parentToUse)
{
    jassert (content != nullptr);

    setWantsKeyboardFocus (true);
    setOpaque (false);
    addAndMakeVisible (*content);
    content->setTopLeftPosition (0, 0);

    clickCatcher.setInterceptsMouseClicks (true, false);
    clickCatcher.setWantsKeyboardFocus (false);
    clickCatcher.onPress = [this] { dismiss(); };

    parentToUse.addAndMakeVisible (clickCatcher);
    clickCatcher.setBounds (parentToUse.getLocalBounds());
    // Added without being made visible, so the owner decides how it appears, for example with a
    // fade-in.
    parentToUse.addChildComponent (this);
    setBounds (placeCallout (content->getBounds(), anchor, parentToUse.getLocalBounds()));
    bringToFront();
}

EditorCallout::~EditorCallout()
{
    detach();
}

void EditorCallout::detach()
{
    setVisible (false);
    clickCatcher.setVisible (false);

    // The safe pointer is null once the parent has been deleted. It is also cleared below, so the
    // destructor can call this again after an explicit detach().
    if (auto* p = parent.getComponent())
    {
        p->removeChildComponent (&clickCatcher);
        p->removeChildComponent (this);
    }

    parent = nullptr;
}

void EditorCallout::bringToFront()
{
    if (parent == nullptr)
        return;

    clickCatcher.toFront (false);
    toFront (false);
}

bool EditorCallout::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        dismiss();
        return true;
    }

    // Everything else reaches the editor's own shortcuts.
    return false;
}

void EditorCallout::childBoundsChanged (juce::Component* child)
{
    if (child != content.get())
        return;

    // The fade-in animates the bounds as well as the alpha; a resize during it ends it.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Passing true jumps to the animation's final bounds and alpha, so the callout is not left
    // half faded when its size changes next.
    if (animator.isAnimating (this))
        animator.cancelAnimation (this, true);

    setSize (content->getWidth(), content->getHeight());
}

// Both handlers run from copies: dismissing may retire this callout.
void EditorCallout::dismiss()
{
    if (const auto handler = onDismiss)
        handler();
}

void EditorCallout::ClickCatcher::mouseDown (const juce::MouseEvent&)
{
    if (const auto handler = onPress)
        handler();
}

} // namespace zolv

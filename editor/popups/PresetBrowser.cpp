/*
 * Opens the preset list as a callout over the editor and controls how it closes. A selection, save
 * or delete goes from the content straight to the caller's callbacks, while close requests pass
 * through closeIfCurrent() to close(). Closing detaches the callout at once but deletes it later,
 * from an async update, because the request may come from the callout's own event handler. Opening
 * and closing belong on the message thread.
 */
#include "editor/popups/PresetBrowser.h"

#include <utility>

namespace zolv
{
PresetBrowser::PresetBrowser() = default;

PresetBrowser::~PresetBrowser()
{
    // Cleared first so that tearing down the browser does not call back into its owner.
    onClose = nullptr;

    if (callout != nullptr)
        juce::Desktop::getInstance().getAnimator().cancelAnimation (callout.get(), false);

    callout.reset();
    retired.clear();
}

void PresetBrowser::open (juce::Component& editor, juce::Rectangle<int> anchor, std::vector<VelDialog::PresetRow> rows,
                          Callbacks callbacks, bool canDelete, VelDialog::ExpansionMap& expansion)
{
    JUCE_ASSERT_MESSAGE_THREAD
    close();

    // The content reaches this browser only through weak references.
    juce::WeakReference<PresetBrowser> weakThis (this);
    // Taken only after close() has run, so the previous list's onClose is called before this one
    // replaces it.
    auto onSelect = std::move (callbacks.onSelect);
    auto onSave = std::move (callbacks.onSave);
    auto onDelete = std::move (callbacks.onDelete);
    onClose = std::move (callbacks.onClose);

    // The content is created before the callout that will hold it; its close request
    // names the callout through this cell, filled in below.
    auto owner = std::make_shared<const EditorCallout*> (nullptr);

    auto content = std::make_unique<VelDialog::PresetCalloutContent> (
        std::move (rows),
        [weakThis, onSelect] (const juce::String& reference) { if (weakThis != nullptr && onSelect != nullptr) onSelect (reference); },
        [weakThis, onSave] { if (weakThis != nullptr && onSave != nullptr) onSave(); },
        [weakThis, onDelete] { if (weakThis != nullptr && onDelete != nullptr) onDelete(); },
        canDelete,
        &expansion,
        [weakThis, owner] { if (weakThis != nullptr) weakThis->closeIfCurrent (*owner); });

    // The width must be set before the callout is built, since its constructor places and sizes
    // itself from the content's bounds.
    content->setSize (anchor.getWidth(), content->getHeight());

    callout = std::make_unique<EditorCallout> (std::move (content), anchor, editor);
    *owner = callout.get();
    callout->setLookAndFeel (&lookAndFeel);
    callout->onDismiss = [weakThis, which = callout.get()] { if (weakThis != nullptr) weakThis->closeIfCurrent (which); };

    juce::Desktop::getInstance().getAnimator().fadeIn (callout.get(), fadeInMs);

    // Focus can only be taken by a component that is on screen; Escape reaches the callout through
    // that focus.
    if (callout->isShowing())
        callout->grabKeyboardFocus();
}

void PresetBrowser::close()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (callout == nullptr)
        return;

    // A callout whose editor was deleted under it closes without calling into the editor.
    const bool editorGone = callout->getParentComponent() == nullptr;
    // Emptying onClose before the handler runs, with callout already moved away by then, means a
    // close() made from inside the handler returns at once and does not notify twice.
    const auto handler = std::exchange (onClose, nullptr);

    retire (std::move (callout));

    if (handler != nullptr && ! editorGone)
        handler();
}

// A late request from a callout that has already been retired no longer matches the current one,
// so it cannot close a list opened since.
void PresetBrowser::closeIfCurrent (const EditorCallout* which)
{
    if (which != nullptr && which == callout.get())
        close();
}

// Stops the animation, removes the callout from the editor and drops the look-and-feel pointer
// now; the object itself stays alive in retired until handleAsyncUpdate().
void PresetBrowser::retire (std::unique_ptr<EditorCallout> closing)
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation (closing.get(), false);
    closing->detach();
    closing->setLookAndFeel (nullptr);
    retired.push_back (std::move (closing));
    triggerAsyncUpdate();
}

void PresetBrowser::handleAsyncUpdate()
{
    retired.clear();
}

void PresetBrowser::bringToFront()
{
    if (callout != nullptr)
        callout->bringToFront();
}

VelDialog::PresetCalloutContent* PresetBrowser::getContent() const noexcept
{
    return callout != nullptr ? dynamic_cast<VelDialog::PresetCalloutContent*> (&callout->getContent()) : nullptr;
}

juce::Rectangle<int> PresetBrowser::anchorFor (const juce::Component& previousButton, const juce::Component& nameButton,
                                               const juce::Component& nextButton)
{
    return previousButton.getBounds().getUnion (nameButton.getBounds()).getUnion (nextButton.getBounds())
               .translated (0, -anchorLift);
}

void PresetBrowser::blockReopen (juce::uint32 nowMs) noexcept
{
    // The sum may wrap past the 32-bit limit, which isReopenBlocked() allows for.
    reopenBlockedUntil = nowMs + reopenGuardMs;
    reopenGuardArmed = true;
}

bool PresetBrowser::isReopenBlocked (juce::uint32 nowMs) const noexcept
{
    // The signed difference stays right across a wrap: with the end at 50 and now at 4294967246 it
    // is 100, so still blocked. At the end time itself it is 0 and the block is over.
    return reopenGuardArmed && (juce::int32) (reopenBlockedUntil - nowMs) > 0;
}

} // namespace zolv

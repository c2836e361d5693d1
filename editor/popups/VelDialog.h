#pragma once

#include "editor/popups/ConfirmContent.h"
#include "editor/popups/EmbeddedDialogHost.h"
#include "editor/popups/PresetNameContent.h"
#include "editor/popups/TextInputContent.h"

#include <functional>
#include <memory>

/** Messages, confirmations and text prompts, drawn as panels inside the editor
    (never operating-system windows). Each dialog delivers exactly one result:
    1 for confirm, 0 for cancel (the cancel button or Escape).

    A result is handled at once, inside the click or key handler that produced
    it: the host leaves the editor (it is unregistered and removed, so nothing
    acts on it any more) and then the result is delivered. The host itself, with
    the content, is deleted on the next message, once the handler still running
    on one of its components has returned. A dialog still open when its editor
    closes is deleted with the editor, without a result. */
namespace VelDialog
{
/** Hands a result to the dialog; only the first result of a dialog counts. */
using Deliver = std::function<void (int)>;

using ContentFactory = std::function<std::unique_ptr<VelModalContent>()>;

/** Connects the content's buttons and keys to `deliver`, and sets up the host. */
using Wiring = std::function<void (VelModalContent&, EmbeddedDialogHost&, Deliver deliver)>;

/** Receives the result with the content, or with null when the content is gone. */
using ContentResultHandler = std::function<void (VelModalContent*, int)>;

/** Shows the content that `factory` makes over `parent` (the editor): the host
    covers the parent, is brought to the front and takes the keyboard focus, and
    when the parent is a zolv::DialogParent it is registered with it (and
    unregistered when the result is delivered). Returns the host, or null when
    there is no parent or the factory makes nothing; then nothing is called. */
EmbeddedDialogHost* showDialog (juce::Component* parent, ContentFactory factory, Wiring wire,
                                ContentResultHandler onResult);

/** A confirmation, or with an empty cancelText a message box with one button. */
EmbeddedDialogHost* showConfirmDialog (juce::Component* parent, const juce::String& title,
                                       const juce::String& message, const juce::String& confirmText,
                                       const juce::String& cancelText, std::function<void (int)> onResult);

/** The preset name prompt: the default text starts fully selected; the handler
    receives the result and the field's text (empty if the content is gone). */
EmbeddedDialogHost* showPresetNameDialog (juce::Component* parent, const juce::String& title,
                                          const juce::String& message, const juce::String& defaultText,
                                          std::function<void (int, const juce::String&)> onResult);

//==============================================================================
// The wirings of the three contents, for showDialog.

/** Confirm gives 1, cancel 0; the host takes the content's look-and-feel. */
void wireConfirm (ConfirmContent&, EmbeddedDialogHost&, Deliver);

/** As wireConfirm; the field takes the keyboard focus with its text unselected,
    and a single-line field's Return (onSubmit) gives 1. */
void wireTextInput (TextInputContent&, EmbeddedDialogHost&, Deliver);

/** As wireTextInput, with the whole text selected. */
void wirePresetName (PresetNameContent&, EmbeddedDialogHost&, Deliver);

} // namespace VelDialog

#include "editor/popups/VelDialog.h"

#include "editor/popups/DialogParent.h"

namespace VelDialog
{
namespace
{
/** What one shown dialog shares between its host, its buttons and its field. */
struct Session
{
    juce::Component::SafePointer<juce::Component> parent;
    juce::Component::SafePointer<VelModalContent> content;
    juce::Component::SafePointer<EmbeddedDialogHost> host;
    ContentResultHandler onResult;
    bool delivered = false;
};

zolv::DialogParent* asDialogParent (juce::Component* component)
{
    return dynamic_cast<zolv::DialogParent*> (component);
}

/** Takes the host out of the editor at once and deletes it on the next message.

    A result arrives from inside a handler that is still running on one of the
    host's components: Return in the text field comes from the field's own
    keyPressed, which reads its members after returnPressed; a click comes from
    the button's mouse handling. Deleting the host here would delete that
    component under its feet. Out of the editor, the host can no longer be
    clicked or reached by keys, and the editor's count no longer includes it. */
void closeHost (Session& session)
{
    auto* host = session.host.getComponent();

    if (host == nullptr)
        return;

    if (auto* dialogParent = asDialogParent (session.parent.getComponent()))
        dialogParent->unregisterDialogHost (*host);

    host->setVisible (false);

    if (auto* parent = host->getParentComponent())
        parent->removeChildComponent (host);

    juce::MessageManager::callAsync ([safeHost = session.host]
    {
        delete safeHost.getComponent();
    });
}

void deliverResult (Session& session, int result)
{
    if (session.delivered)
        return;

    session.delivered = true;

    // The host leaves first, so whatever the handler does (open the next dialog,
    // close the editor) never meets this one still registered.
    closeHost (session);

    auto handler = std::move (session.onResult);
    session.onResult = nullptr;

    if (handler != nullptr)
        handler (session.content.getComponent(), result);
}

void focus (juce::Component& component)
{
    if (component.isShowing())
        component.grabKeyboardFocus();
}

template <typename Content>
void wireButtons (Content& content, EmbeddedDialogHost& host, const Deliver& deliver)
{
    content.getConfirmButton().onClick = [deliver] { deliver (1); };
    content.getCancelButton().onClick = [deliver] { deliver (0); };
    host.setLookAndFeel (&content.getDialogLookAndFeel());
}
} // namespace

//==============================================================================
EmbeddedDialogHost* showDialog (juce::Component* parent, ContentFactory factory, Wiring wire,
                                ContentResultHandler onResult)
{
    if (parent == nullptr || factory == nullptr)
        return nullptr;

    auto content = factory();

    if (content == nullptr)
        return nullptr;

    auto session = std::make_shared<Session>();
    session->parent = parent;
    session->content = content.get();
    session->onResult = std::move (onResult);

    const Deliver deliver = [session] (int result) { deliverResult (*session, result); };

    auto* host = new EmbeddedDialogHost (std::move (content), deliver);
    session->host = host;

    parent->addAndMakeVisible (host);
    host->setBounds (parent->getLocalBounds());
    host->toFront (true);
    focus (*host);

    if (auto* dialogParent = asDialogParent (parent))
        dialogParent->registerDialogHost (*host);

    if (wire != nullptr)
        wire (*host->getContent(), *host, deliver);

    return host;
}

EmbeddedDialogHost* showConfirmDialog (juce::Component* parent, const juce::String& title,
                                       const juce::String& message, const juce::String& confirmText,
                                       const juce::String& cancelText, std::function<void (int)> onResult)
{
    return showDialog (
        parent,
        [=] { return std::make_unique<ConfirmContent> (title, message, confirmText, cancelText); },
        [] (VelModalContent& content, EmbeddedDialogHost& host, Deliver deliver)
        {
            wireConfirm (static_cast<ConfirmContent&> (content), host, std::move (deliver));
        },
        [onResult = std::move (onResult)] (VelModalContent*, int result)
        {
            if (onResult != nullptr)
                onResult (result);
        });
}

EmbeddedDialogHost* showPresetNameDialog (juce::Component* parent, const juce::String& title,
                                          const juce::String& message, const juce::String& defaultText,
                                          std::function<void (int, const juce::String&)> onResult)
{
    return showDialog (
        parent,
        [=] { return std::make_unique<PresetNameContent> (title, message, defaultText); },
        [] (VelModalContent& content, EmbeddedDialogHost& host, Deliver deliver)
        {
            wirePresetName (static_cast<PresetNameContent&> (content), host, std::move (deliver));
        },
        [onResult = std::move (onResult)] (VelModalContent* content, int result)
        {
            juce::String text;

            if (auto* prompt = dynamic_cast<PresetNameContent*> (content))
                text = prompt->getTextField().getText();

            if (onResult != nullptr)
                onResult (result, text);
        });
}

//==============================================================================
void wireConfirm (ConfirmContent& content, EmbeddedDialogHost& host, Deliver deliver)
{
    wireButtons (content, host, deliver);
}

void wireTextInput (TextInputContent& content, EmbeddedDialogHost& host, Deliver deliver)
{
    wireButtons (content, host, deliver);

    auto& field = content.getTextField();
    field.setSelectAllWhenFocused (false);
    field.moveCaretToEnd();
    focus (field);

    if (content.isSingleLine())
        content.onSubmit = [deliver] { deliver (1); };
}

void wirePresetName (PresetNameContent& content, EmbeddedDialogHost& host, Deliver deliver)
{
    wireButtons (content, host, deliver);

    auto& field = content.getTextField();
    focus (field);
    field.setHighlightedRegion ({ 0, field.getTotalNumChars() });

    content.onSubmit = [deliver] { deliver (1); };
}

} // namespace VelDialog

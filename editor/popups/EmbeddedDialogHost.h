#pragma once

#include "editor/popups/VelModalContent.h"

#include <functional>
#include <memory>

namespace VelDialog
{
/** The veil over the whole editor that holds one dialog panel, centred.

    It owns the content as its only child and takes every mouse click that
    misses the content, so nothing under the veil can be clicked. Every key
    press and key state change that reaches it stops here, so none reaches the
    editor's shortcuts: Escape gives the result 0, Return the result 1 when the
    content accepts a plain Return or Ctrl is held, and any other key is simply
    consumed (typing in the dialog's text field never gets this far). */
class EmbeddedDialogHost : public juce::Component
{
public:
    EmbeddedDialogHost (std::unique_ptr<VelModalContent> content, std::function<void (int)> onResult);
    ~EmbeddedDialogHost() override;

    /** Receives the result: 1 confirm, 0 cancel. */
    std::function<void (int)> onResult;

    VelModalContent* getContent() const noexcept   { return content.get(); }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    bool keyStateChanged (bool isKeyDown) override;

    /** The panel size used when the content has none. */
    static constexpr int fallbackWidth = 640;
    static constexpr int fallbackHeight = 384;

private:
    void deliver (int result);

    std::unique_ptr<VelModalContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};

} // namespace VelDialog

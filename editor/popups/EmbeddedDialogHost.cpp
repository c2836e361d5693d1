#include "editor/popups/EmbeddedDialogHost.h"

namespace VelDialog
{
EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<VelModalContent> contentToShow,
                                        std::function<void (int)> resultHandler)
    : onResult (std::move (resultHandler)),
      content (std::move (contentToShow))
{
    setOpaque (false);
    setWantsKeyboardFocus (true);

    if (content != nullptr)
        addAndMakeVisible (*content);
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    // The host may be using the content's look-and-feel, which goes with the content.
    setLookAndFeel (nullptr);

    if (content != nullptr)
        removeChildComponent (content.get());

    content.reset();
}

void EmbeddedDialogHost::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
}

void EmbeddedDialogHost::resized()
{
    if (content == nullptr)
        return;

    auto w = content->getWidth();
    auto h = content->getHeight();

    if (w <= 0 || h <= 0)
    {
        w = fallbackWidth;
        h = fallbackHeight;
    }

    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        deliver (0);
    }
    else if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        const auto acceptsPlainReturn = content != nullptr && content->acceptsReturnKey();

        if (acceptsPlainReturn || key.getModifiers().isCommandDown())
            deliver (1);
    }

    // Whatever else reaches the veil stops here: while a dialog is open, no key
    // may act on the editor below it (its shortcuts listen on the editor).
    return true;
}

bool EmbeddedDialogHost::keyStateChanged (bool)
{
    return true;
}

void EmbeddedDialogHost::deliver (int result)
{
    if (onResult != nullptr)
        onResult (result);
}

} // namespace VelDialog

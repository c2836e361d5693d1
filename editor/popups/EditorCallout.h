#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zolv
{
/** A borderless callout inside a parent component (the editor), holding one content
    component below an anchor area: the preset browser's list and the state menu. It
    stays until it is closed: a click anywhere in the parent outside it, or Escape
    while it has the focus, dismisses it (onDismiss), and its owner can remove it at
    any time. It is never modal, so once detached it takes no further click.

    Why not the framework's CallOutBox: that box checks every 200 ms whether the
    process is in the foreground and dismisses itself when it is not. On Linux the
    process counts as foreground only after an X focus event reached one of its own
    windows, and the Windows-only "embedded in a foreground process" test is always
    false elsewhere; so inside many Linux hosts (and under a virtual display) the box
    vanished a fifth of a second after opening. This callout makes no such check.

    It sits where that box sat with no arrow and no border: placeCallout() for the
    anchor within the parent's bounds, so below the anchor, centred on it. Clicks
    outside land on a transparent catcher covering the parent under the callout, so
    the click that closes it reaches nothing else: it never also turns a knob or
    steps a preset. (The modal box swallowed such a click only on its target area and
    let it through elsewhere.) */
class EditorCallout : public juce::Component
{
public:
    /** Adds itself and its click catcher to parent and places itself below anchor
        (parent coordinates), sized to the content. */
    EditorCallout (std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchor, juce::Component& parent);
    ~EditorCallout() override;

    /** Runs when the user dismisses the callout (a click outside it, Escape). */
    std::function<void()> onDismiss;

    juce::Component& getContent() const noexcept           { return *content; }
    juce::Rectangle<int> getAnchor() const noexcept        { return anchor; }
    juce::Component& getClickCatcher() noexcept            { return clickCatcher; }

    /** Hides the callout and its catcher and takes both out of the parent. */
    void detach();

    /** Puts the catcher, then the callout, in front of the parent's other children. */
    void bringToFront();

    bool keyPressed (const juce::KeyPress&) override;
    /** A resized content (a group opening or closing) resizes the callout; it keeps its
        place rather than being placed again, so the list grows and shrinks downwards. */
    void childBoundsChanged (juce::Component*) override;

private:
    struct ClickCatcher : juce::Component
    {
        std::function<void()> onPress;
        void mouseDown (const juce::MouseEvent&) override;
    };

    void dismiss();

    std::unique_ptr<juce::Component> content;
    juce::Rectangle<int> anchor;
    juce::Component::SafePointer<juce::Component> parent;
    ClickCatcher clickCatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorCallout)
};

} // namespace zolv

#pragma once

#include "editor/popups/EditorCallout.h"
#include "editor/popups/PresetCalloutContent.h"
#include "editor/popups/PresetRows.h"
#include "look/TransparentCalloutLaf_Global.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zolv
{
/** The editor's preset browser: at most one callout with the preset list, open below
    the header's "<", name and ">" buttons until it is closed.

    The editor owns one and calls open() and close(); the browser closes itself when a
    row ends the browsing, on a click outside it and on Escape. Every closing runs
    onClose once; destroying the browser closes it without running anything, so an
    editor that owns it is never called back from its own destructor. A callout that
    closes is hidden at once and deleted from the message loop, since closing often
    happens inside its own mouse or key handling. Message thread only. */
class PresetBrowser : private juce::AsyncUpdater
{
public:
    struct Callbacks
    {
        std::function<void (const juce::String& reference)> onSelect;   // a preset row
        std::function<void()> onSave;                                   // "Save Preset"
        std::function<void()> onDelete;                                 // "Delete Current Preset", only when deleting is allowed
        std::function<void()> onClose;                                  // once per opening, however it closed
    };

    PresetBrowser();
    ~PresetBrowser() override;

    /** Opens the browser over editor (closing one that is open). anchor is in the
        editor's coordinates: the union of the "<", name and ">" buttons moved up by 12
        px (anchorFor); the callout is as wide as it and hangs from its bottom edge.
        expansion keeps the groups' open and closed states; it must outlive the browser
        (the editor owns both). The callout fades in over 150 ms. */
    void open (juce::Component& editor, juce::Rectangle<int> anchor, std::vector<VelDialog::PresetRow> rows,
               Callbacks callbacks, bool canDelete, VelDialog::ExpansionMap& expansion);

    /** Closes the browser if it is open and runs onClose. */
    void close();

    bool isOpen() const noexcept { return callout != nullptr; }

    /** Keeps the callout in front of the editor's other children (after the editor
        raised an overlay, for instance); an open dialog should be raised after it. */
    void bringToFront();

    /** The open callout and its content, or nullptr. */
    EditorCallout* getCallout() const noexcept { return callout.get(); }
    VelDialog::PresetCalloutContent* getContent() const noexcept;

    //==============================================================================
    /** The browser's anchor for the header's three preset buttons (editor coordinates). */
    static juce::Rectangle<int> anchorFor (const juce::Component& previousButton, const juce::Component& nameButton,
                                           const juce::Component& nextButton);

    /** Starts the reopen guard: the click that closed the browser through the name
        button must not open it again at once. */
    void blockReopen (juce::uint32 nowMs) noexcept;
    /** Whether opening is still blocked at nowMs (the millisecond counter may wrap). */
    bool isReopenBlocked (juce::uint32 nowMs) const noexcept;

    static constexpr int fadeInMs = 150;
    static constexpr int anchorLift = 12;
    static constexpr juce::uint32 reopenGuardMs = 220;

private:
    void handleAsyncUpdate() override;
    void closeIfCurrent (const EditorCallout* which);
    void retire (std::unique_ptr<EditorCallout> closing);

    // Declared first, so it outlives every callout that uses it.
    TransparentCalloutLaf_Global lookAndFeel;

    std::unique_ptr<EditorCallout> callout;
    std::vector<std::unique_ptr<EditorCallout>> retired;
    std::function<void()> onClose;

    juce::uint32 reopenBlockedUntil = 0;
    bool reopenGuardArmed = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBrowser)
    JUCE_DECLARE_NON_COPYABLE (PresetBrowser)
};

} // namespace zolv

/*
 * Opens, toggles and closes the popup list of presets and keeps the three header preset buttons
 * highlighted while it is open. Opening fills the list from presetList and the active reference,
 * then hands the popup callbacks that lead back to loadPreset, the save dialog or the delete
 * prompt. The onClose callback ends in presetBrowserClosed, which gives the buttons back their
 * normal look. A closing editor opens nothing.
 */
#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "presets/PresetStore.h"
#include "processor/ZOLVAPAudioProcessor.h"

// The preset browser below the header's preset buttons.

void ZOLVAPAudioProcessorEditor::togglePresetBrowser (bool settleNameHighlight)
{
    if (isClosing)
        return;

    if (! presetBrowser.isOpen())
    {
        // A press within the blocked time after a close is dropped here; blockReopen below starts
        // that time from the same millisecond counter.
        if (presetBrowser.isReopenBlocked (juce::Time::getMillisecondCounter()))
            return;

        openPresetBrowser();

        if (settleNameHighlight)
            presetDisplayButton.animateHoverTo (0.0f);
        return;
    }

    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
        button->releaseHighlight();

    closePresetBrowser();
    // The press that closed the browser must not open it again at once.
    presetBrowser.blockReopen (juce::Time::getMillisecondCounter());
}

void ZOLVAPAudioProcessorEditor::openPresetBrowser()
{
    if (isClosing)
        return;

    closeStateMenu();
    // The list must be loaded before getEntries is read for the rows below.
    presetList.ensureLoaded (processor.getPresetStore());
    const auto active = getActivePresetRef();

    // The callbacks can run after the editor is gone, so each one holds this weak pointer and does
    // nothing once it reads null.
    juce::Component::SafePointer<ZOLVAPAudioProcessorEditor> safeThis (this);
    const auto releaseAndClose = [] (ZOLVAPAudioProcessorEditor& editor)
    {
        for (auto* button : { &editor.prevPresetButton, &editor.presetDisplayButton, &editor.nextPresetButton })
            button->releaseHighlight();
        editor.closePresetBrowser();
    };

    zolv::PresetBrowser::Callbacks callbacks;
    callbacks.onSelect = [safeThis] (const juce::String& reference)
    {
        if (auto* editor = safeThis.getComponent())
            editor->loadPreset (reference);
    };
    callbacks.onSave = [safeThis, releaseAndClose]
    {
        if (auto* editor = safeThis.getComponent())
        {
            // The browser is closed before the dialog opens, so the two are not stacked on each
            // other.
            releaseAndClose (*editor);
            editor->openSaveDialog();
        }
    };
    callbacks.onDelete = [safeThis, releaseAndClose]
    {
        if (auto* editor = safeThis.getComponent())
        {
            releaseAndClose (*editor);
            editor->deleteCurrentPreset();
        }
    };
    callbacks.onClose = [safeThis]
    {
        if (auto* editor = safeThis.getComponent())
            editor->presetBrowserClosed();
    };

    // The flag is false just for an active reference under "Factory/"; an empty reference gives
    // true, and deleteCurrentPreset answers that case with a message.
    presetBrowser.open (*this, zolv::PresetBrowser::anchorFor (prevPresetButton, presetDisplayButton, nextPresetButton),
                        VelDialog::buildPresetRows (presetList.getEntries(), active), std::move (callbacks),
                        ! active.startsWith ("Factory/"), presetGroupExpansion);

    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
        button->setHighlightHeld (true);

    bringDialogToFront();
}

void ZOLVAPAudioProcessorEditor::closePresetBrowser()
{
    presetBrowser.close();
}

bool ZOLVAPAudioProcessorEditor::isPresetBrowserOpen() const noexcept
{
    return presetBrowser.isOpen();
}

void ZOLVAPAudioProcessorEditor::presetBrowserClosed()
{
    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
    {
        button->getProperties().set ("menuHoverLock", false);

        // A closing editor gets a plain repaint in place of releaseHighlight; the hover lock is
        // cleared in both cases.
        if (isClosing)
            button->repaint();
        else
            button->releaseHighlight();
    }
}

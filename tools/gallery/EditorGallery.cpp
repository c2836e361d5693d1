// The whole plug-in window, drawn headless in the states worth looking at.

#include "tools/gallery/Gallery.h"

#include "editor/ZOLVAPAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "widgets/EphemeralOverlay.h"

#include <functional>

namespace zolv::gallery
{
namespace
{
void setPlain (ZOLVAPAudioProcessor& processor, const char* id, float value)
{
    auto& state = processor.getValueTreeState();
    state.getParameter (id)->setValueNotifyingHost (state.getParameterRange (id).convertTo0to1 (value));
}

/** Runs what the message loop would deliver to the editor, and every fade to its end. */
void settle (ZOLVAPAudioProcessorEditor& editor)
{
    editor.handleUpdateNowIfNeeded();

    std::function<void (juce::Component&)> finishFades = [&] (juce::Component& c)
    {
        if (auto* overlay = dynamic_cast<EphemeralOverlay*> (&c))
            for (int i = 0; i < 200 && overlay->isAnimating(); ++i)
                overlay->timerCallback();

        for (auto* child : c.getChildren())
            finishFades (*child);
    };
    finishFades (editor);

    // Panels fade in through the animator; a snapshot shows where they end.
    for (auto* id : { "advancedPanel", "infoPanel", "tuningPanel" })
        for (auto* child : editor.getChildren())
            if (child->getComponentID() == id && child->isVisible())
                child->setAlpha (1.0f);
}

/** A fresh processor and editor; `setUp` changes them before the snapshot. */
juce::Image snapshotEditor (const std::function<void (ZOLVAPAudioProcessor&, ZOLVAPAudioProcessorEditor&)>& setUp)
{
    ZOLVAPAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ZOLVAPAudioProcessorEditor editor (processor);

    if (setUp)
        setUp (processor, editor);

    settle (editor);
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

juce::Image editorInMode (int mode)
{
    return snapshotEditor ([mode] (auto& processor, auto&) { setPlain (processor, ids::mode, (float) mode); });
}
} // namespace

juce::Image renderEditorDefault()
{
    return snapshotEditor ({});
}

juce::Image renderEditorBypassed()
{
    return snapshotEditor ([] (auto& processor, auto&) { setPlain (processor, ids::bypass, 1.0f); });
}

juce::Image renderEditorModeBasic() { return editorInMode (0); }
juce::Image renderEditorModeKick()  { return editorInMode (1); }
juce::Image renderEditorModeSnare() { return editorInMode (2); }
juce::Image renderEditorModeToms()  { return editorInMode (3); }

juce::Image renderEditorAdvancedOpen()
{
    return snapshotEditor ([] (auto&, auto& editor)
    {
        for (auto* child : editor.getChildren())
            if (child->getComponentID() == "advancedToggleButton")
                if (auto* toggle = dynamic_cast<juce::Button*> (child))
                    toggle->setToggleState (true, juce::sendNotificationSync);

        editor.setAdvancedPanelOpen (true);
    });
}

juce::Image renderEditorInfoOpen()
{
    return snapshotEditor ([] (auto&, auto& editor) { editor.toggleInfoPanel(); });
}
} // namespace zolv::gallery

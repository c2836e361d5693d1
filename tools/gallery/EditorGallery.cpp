// The whole plug-in window, drawn headless in the states worth looking at.

#include "tools/gallery/Gallery.h"

#include "editor/ZOLVAPAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "tools/common/DrumTrack.h"
#include "widgets/EphemeralOverlay.h"
#include "widgets/WaveformDisplay.h"

#include <functional>

namespace zolv::gallery
{
namespace
{
// Sets a parameter from a value in its own units. setValueNotifyingHost expects 0 to 1, so the
// value goes through the parameter's range first; a threshold of -24.0f or a mode of 1.0f can be
// passed as it stands. `id` must name an existing parameter, because getParameter returns null for
// an unknown one.
void setPlain (ZOLVAPAudioProcessor& processor, const char* id, float value)
{
    auto& state = processor.getValueTreeState();
    state.getParameter (id)->setValueNotifyingHost (state.getParameterRange (id).convertTo0to1 (value));
}

/** Runs what the message loop would deliver to the editor, and every fade to its end. */
void settle (ZOLVAPAudioProcessorEditor& editor)
{
    // Runs a pending async update at once, and does nothing when none is pending. It comes first
    // so that a fade it starts is still run to its end below.
    editor.handleUpdateNowIfNeeded();

    // A std::function rather than `auto`, so that the lambda can call itself by name and reach
    // overlays at any depth of the component tree.
    std::function<void (juce::Component&)> finishFades = [&] (juce::Component& c)
    {
        // The timer is stepped by hand because no message loop is running here. The limit of 200
        // ticks ends the loop even for an overlay that keeps reporting an animation.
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
    // Declared before the editor and so destroyed after it: the editor is built on a reference to
    // this processor.
    ZOLVAPAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);   // as a host does before preparing
    processor.prepareToPlay (48000.0, 512);
    ZOLVAPAudioProcessorEditor editor (processor);

    // An empty function tests false, so passing {} gives the window as it first opens.
    if (setUp)
        setUp (processor, editor);

    // Must follow setUp, so that updates and fades which the set-up triggers are finished before
    // the picture is taken.
    settle (editor);
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

/** Plays a close-miked kick track from the kit (with snare and hi-hat bleed) through
    the processor in blocks of 10 ms, one display frame per block, as a host would
    with the window open. */
void playKickTrack (ZOLVAPAudioProcessor& processor, ZOLVAPAudioProcessorEditor& editor, double seconds, int bars = 4)
{
    // 10 ms at 48000 Hz, and within the 512 samples the processor was prepared for.
    constexpr int blockSize = 480;
    WaveformDisplay* display = nullptr;
    for (auto* child : editor.getChildren())
        if (child->getComponentID() == "waveformDisplay")
            display = dynamic_cast<WaveformDisplay*> (child);

    tools::DrumKit kit (tools::defaultKitFolder(), 48000.0);
    tools::DrumTrack track;
    // The checks run left to right, so the track is built only when the kit is available. If one
    // fails, nothing is played and the caller still gets a picture of the window without audio.
    if (display == nullptr || kit.checkAvailable().failed()
        || tools::buildDrumTrack (kit, tools::kickMicRockPattern (bars, 110.0), 2, seconds, track).failed())
        return;

    juce::MidiBuffer midi;
    // A made-up clock that moves with the audio, so the display's frame times do not depend on how
    // fast this loop runs.
    double nowMs = 1000.0;

    // Whole blocks only; a remainder shorter than 480 samples is left out. A track of 240000
    // samples (5 s) gives 500 blocks and takes the clock from 1000 to 6000 ms.
    for (int start = 0; start + blockSize <= track.audio.getNumSamples(); start += blockSize)
    {
        // processBlock works in place, so it gets a copy and the track keeps its samples.
        juce::AudioBuffer<float> block (2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, track.audio, channel, start, blockSize);
        processor.processBlock (block, midi);
        nowMs += 10.0;
        // Called after processBlock, so that the frame can show the block just played.
        display->updateFrame (nowMs, true);
    }
}

juce::Image editorPlayingKick (float thresholdDb)
{
    return snapshotEditor ([thresholdDb] (auto& processor, auto& editor)
    {
        // Mode and threshold are set before playback, so that the whole track runs through them.
        setPlain (processor, ids::mode, 1.0f);
        setPlain (processor, ids::threshold, thresholdDb);
        playKickTrack (processor, editor, 5.0);
    });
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

// The numbers in these names leave out the sign: 24 stands for a threshold of -24 dB.
juce::Image renderEditorKickThreshold0()   { return editorPlayingKick (0.0f); }
juce::Image renderEditorKickThreshold24()  { return editorPlayingKick (-24.0f); }
juce::Image renderEditorKickThreshold60()  { return editorPlayingKick (-60.0f); }

juce::Image renderEditorAdvancedOpen()
{
    return snapshotEditor ([] (auto&, auto& editor)
    {
        // Sets the button's toggle so that it is drawn switched on; its listeners are called
        // synchronously, before the next statement.
        for (auto* child : editor.getChildren())
            if (child->getComponentID() == "advancedToggleButton")
                if (auto* toggle = dynamic_cast<juce::Button*> (child))
                    toggle->setToggleState (true, juce::sendNotificationSync);

        // Asks for the open state outright, so the result does not rest on what the button's
        // listeners did.
        editor.setAdvancedPanelOpen (true);
    });
}

juce::Image renderEditorInfoOpen()
{
    return snapshotEditor ([] (auto&, auto& editor) { editor.toggleInfoPanel(); });
}

juce::Image renderEditorInfoShortcutsOff()
{
    return snapshotEditor ([] (auto& processor, auto& editor)
    {
        processor.getSlots().setUiShortcutsEnabled (false);
        // The flag was set on the processor's slots and not through the editor, so the editor's
        // button is brought up to date by hand.
        editor.refreshShortcutsButton();
        editor.toggleInfoPanel();
    });
}

//==============================================================================
// The hidden tuning panel.
namespace
{
// `page` counts from 0, while the picture names count from 1: P1 is page 0 and P6 is page 5.
juce::Image editorOnTuningPage (int page)
{
    return snapshotEditor ([page] (auto&, auto& editor)
    {
        editor.toggleTuningPanel();
        editor.setTuningPage (page);
    });
}

/** The learn page after START was pressed in "Kick" and the kick track played for a while. */
juce::Image editorLearningKick (double seconds)
{
    return snapshotEditor ([seconds] (auto& processor, auto& editor)
    {
        setPlain (processor, ids::mode, 1.0f);
        editor.toggleTuningPanel();
        editor.setTuningPage (2);

        // The click handler is called directly, because Button::triggerClick would only post a
        // message and playback below starts straight away. Learning has to be started before the
        // track plays.
        for (auto* child : editor.getChildren())
            if (child->getComponentID() == "tuningPanel")
                for (auto* control : child->getChildren())
                    if (control->getComponentID() == "learnStartButton")
                        editor.buttonClicked (dynamic_cast<juce::Button*> (control));

        playKickTrack (processor, editor, seconds, 8);
        // Delivers what the processor queued during playback, before snapshotEditor settles the
        // editor and takes the picture.
        processor.handleUpdateNowIfNeeded();
        processor.dispatchPendingMessages();
    });
}
} // namespace

juce::Image renderEditorTuningP1() { return editorOnTuningPage (0); }
juce::Image renderEditorTuningP2() { return editorOnTuningPage (1); }
juce::Image renderEditorTuningP3() { return editorOnTuningPage (2); }
juce::Image renderEditorTuningP4() { return editorOnTuningPage (3); }
juce::Image renderEditorTuningP5() { return editorOnTuningPage (4); }
juce::Image renderEditorTuningP6() { return editorOnTuningPage (5); }
// The same scene stopped at two moments: 1.25 s of audio is 125 blocks, 10 s is 1000.
juce::Image renderEditorLearning() { return editorLearningKick (1.25); }
juce::Image renderEditorLearnComplete() { return editorLearningKick (10.0); }
} // namespace zolv::gallery

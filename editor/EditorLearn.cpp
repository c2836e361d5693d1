// The learn page and P1's display switches: what their clicks ask of the processor,
// and the refresh that redraws every tuning control from the processor's state.

#include "editor/ZOLVAPAudioProcessorEditor.h"

#include "editor/LearnReadout.h"
#include "processor/ZOLVAPAudioProcessor.h"

namespace
{
juce::String graphButtonText (int graphToggle)
{
    return "GRAPH: " + juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 2, graphToggle)));
}
} // namespace

bool ZOLVAPAudioProcessorEditor::handleTuningPanelClick (juce::Button* button)
{
    for (size_t k = 0; k < pageButtons.size(); ++k)
    {
        if (button == pageButtons[k].get())
        {
            setTuningPage ((int) k);
            return true;
        }
    }

    if (button == &learnStartButton)
    {
        onLearnStartClicked();   // refreshes by itself
        return true;
    }

    if (button == &learnClearButton)
        processor.requestLearnClear();
    else if (button == &learnEnableButton)
        onLearnEnableClicked();
    else if (button == &graphModeButton)
        onGraphModeClicked();
    else if (button == &debleedVariantButton)
        processor.getTuningValues().setDebleedLive (! processor.getTuningValues().getDebleedLive());
    else
        return false;

    refreshFromProcessor();
    return true;
}

void ZOLVAPAudioProcessorEditor::onLearnStartClicked()
{
    // The audio thread takes the command at its next chunk, so the refresh below still
    // reads the old state: the button shows the requested state until the processor's
    // change message reports the real one.
    const bool learning = processor.getLearnStatus().learning.load();
    const juce::String requested = learning ? "START" : "STOP";
    learnStartButton.setButtonText (requested);

    if (learning)
        processor.requestLearnStop();
    else
        processor.requestLearnStart();

    refreshFromProcessor();
    learnStartButton.setButtonText (requested);
}

void ZOLVAPAudioProcessorEditor::onLearnEnableClicked()
{
    // The click has already toggled the button.
    processor.getTuningValues().setLearnApply (learnEnableButton.getToggleState());
}

void ZOLVAPAudioProcessorEditor::onGraphModeClicked()
{
    auto& tuning = processor.getTuningValues();
    tuning.setGraphToggle (tuning.getGraphToggle() != 2 ? 2 : 1);
}

void ZOLVAPAudioProcessorEditor::refreshFromProcessor()
{
    auto& tuning = processor.getTuningValues();

    for (size_t i = 0; i < tuningSliders.size(); ++i)
        tuningSliders[i].setValue (tuning.get (static_cast<zolv::TuningIndex> (i)), juce::dontSendNotification);

    const bool applyProfile = tuning.getLearnApply();
    learnEnableButton.setToggleState (applyProfile, juce::dontSendNotification);
    learnEnableButton.setButtonText (applyProfile ? "LEARN: ON" : "LEARN: OFF");

    // The status fields are read once and independently: two of them may come from
    // consecutive audio chunks, which the next change message puts right.
    const auto status = processor.getLearnStatus().read();
    const auto readout = zolv::describeLearnStatus (status);
    learnStatusLabel.setText (readout.status, juce::dontSendNotification);
    learnModeLabel.setText (readout.mode, juce::dontSendNotification);
    learnHitsLabel.setText (readout.hits, juce::dontSendNotification);
    learnConfidenceLabel.setText (readout.confidence, juce::dontSendNotification);

    if (std::abs (readout.progress - learnProgressBar.progress) > 0.001f)
    {
        learnProgressBar.progress = readout.progress;
        learnProgressBar.repaint();
    }

    learnStartButton.setButtonText (status.learning ? "STOP" : "START");
    graphModeButton.setButtonText (graphButtonText (tuning.getGraphToggle()));
    debleedVariantButton.setButtonText (tuning.getDebleedLive() ? "Deb LIV" : "Deb MIX");

    updateTuningPage();
    bringLayersToFront();
}

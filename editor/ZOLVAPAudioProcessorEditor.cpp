#include "ZOLVAPAudioProcessorEditor.h"

#include "processor/ZOLVAPAudioProcessor.h"

ZOLVAPAudioProcessorEditor::ZOLVAPAudioProcessorEditor (ZOLVAPAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    processor.editorOpened();
    setSize (880, 416);
}

ZOLVAPAudioProcessorEditor::~ZOLVAPAudioProcessorEditor()
{
    processor.editorClosed();
}

void ZOLVAPAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff16161a));
    g.setColour (juce::Colour (0xffd368ac));
    g.setFont (28.0f);
    g.drawText ("ZOLV", getLocalBounds().removeFromTop (64), juce::Justification::centred);
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZOLVAPAudioProcessor;

/** The plug-in window. For now a plain panel of the final size that keeps the
    processor's editor count, so the display feed follows it. */
class ZOLVAPAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZOLVAPAudioProcessorEditor (ZOLVAPAudioProcessor&);
    ~ZOLVAPAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    ZOLVAPAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZOLVAPAudioProcessorEditor)
};

#pragma once

#include "widgets/ThresholdGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZOLVAPAudioProcessor;

namespace zolv
{
/** The narrow strip beside the waveform display with the threshold handle. The
    handle's centre sits at the threshold's height on the display's level scale:
    the strip's usable span ends half a handle above the display's, so with the
    same top edge and a height 16 px more than the display's (32 px wide), the
    handle points straight at the threshold line. Dragging it sets "Threshold" as
    one change gesture. */
class ThresholdThumbSlider : public juce::Component
{
public:
    explicit ThresholdThumbSlider (ZOLVAPAudioProcessor&);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Where the handle's centre is drawn for the current threshold. */
    float getHandleCentreY() const noexcept;

private:
    float scaleBottom() const noexcept;

    const std::atomic<float>& thresholdValue;
    ThresholdGesture gesture;
    juce::Image handle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThresholdThumbSlider)
};
} // namespace zolv

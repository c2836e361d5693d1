/*
 * Draws the threshold handle and lets the mouse move it. Presses and drags go through the gesture
 * into the parameter, and painting reads the level back from the parameter's raw value. Both
 * directions use the same scale bottom, so the handle's centre lands under the pointer within the
 * scale.
 */
#include "ThresholdThumbSlider.h"

#include "engine/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "widgets/LevelScale.h"
#include "widgets/WaveformPlot.h"

#include "BinaryData.h"

namespace zolv
{
ThresholdThumbSlider::ThresholdThumbSlider (ZOLVAPAudioProcessor& processor)
    : thresholdValue (*processor.getValueTreeState().getRawParameterValue (ids::threshold)),
      gesture (*processor.getValueTreeState().getParameter (ids::threshold)),
      handle (juce::ImageCache::getFromMemory (BinaryData::ZOLV_SLIDER_WHITE_png, BinaryData::ZOLV_SLIDER_WHITE_pngSize))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, false);
}

// Half the width is half a handle, as the handle is square. At 32 by 316 this is 313 + 1.5 - 16 =
// 298.5. A very low strip can give a value above the scale's top or below zero.
float ThresholdThumbSlider::scaleBottom() const noexcept
{
    return std::max ((float) getHeight() - 3.0f, 0.0f) + 1.5f - (float) getWidth() * 0.5f;
}

float ThresholdThumbSlider::getHandleCentreY() const noexcept
{
    return dbToY (thresholdValue.load (std::memory_order_relaxed), PlotGeometry::top, scaleBottom());
}

void ThresholdThumbSlider::paint (juce::Graphics& g)
{
    if (! handle.isValid())
        return;

    const auto width = (float) getWidth();
    const auto size = juce::roundToInt (width);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Rounded to whole pixels, so the handle moves in pixel steps.
    g.drawImage (handle, juce::Rectangle<int> (0, juce::roundToInt (getHandleCentreY() - width * 0.5f), size, size).toFloat());
}

void ThresholdThumbSlider::mouseDown (const juce::MouseEvent& e)
{
    gesture.begin (thresholdForPointer (e.position.y, scaleBottom()));
    repaint();
}

void ThresholdThumbSlider::mouseDrag (const juce::MouseEvent& e)
{
    gesture.drag (thresholdForPointer (e.position.y, scaleBottom()));
    repaint();
}

void ThresholdThumbSlider::mouseUp (const juce::MouseEvent&)
{
    gesture.end();
}
} // namespace zolv

/*
 * Turns pointer heights into threshold levels and sends them to the host inside a single change
 * gesture, with the open flag keeping begin and end calls paired.
 */
#include "ThresholdGesture.h"

#include "LevelScale.h"
#include "WaveformPlot.h"

#include <algorithm>

namespace zolv
{
ThresholdGesture::ThresholdGesture (juce::RangedAudioParameter& thresholdParameter)
    : parameter (thresholdParameter)
{
}

ThresholdGesture::~ThresholdGesture()
{
    end();
}

void ThresholdGesture::begin (float dB)
{
    if (! open)
    {
        parameter.beginChangeGesture();
        open = true;
    }

    set (dB);
}

void ThresholdGesture::drag (float dB)
{
    // A drag whose press went elsewhere (or was cut short) still makes one gesture.
    if (! open)
        begin (dB);
    else
        set (dB);
}

void ThresholdGesture::end()
{
    if (open)
    {
        // Cleared first, so a nested call to end() cannot close the gesture twice.
        open = false;
        parameter.endChangeGesture();
    }
}

void ThresholdGesture::set (float dB)
{
    // The host takes normalised values, hence the conversion from dB.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (dB));
}
float thresholdForPointer (float y, float scaleBottom) noexcept
{
    constexpr auto top = PlotGeometry::top;
    constexpr float aboveThePlot = 7.5f;
    // The inner max keeps the clamp's bounds in order when the component is too small for a scale.
    y = y < aboveThePlot ? top : std::clamp (y, top, std::max (top, scaleBottom));
    return yToDb (y, top, scaleBottom);
}
} // namespace zolv

/*
 * Animates the component's alpha from a tick counter and paints one flat shape that this alpha
 * scales. The start methods store their settings, then begin sets mode, phase and starting alpha
 * and zeroes the counter. From there timerCallback turns ticks into progress, moves on to the
 * fade-out or the next pulse, and stops the timer when done. Both modes share these fields, so
 * starting one replaces whatever was running.
 */
#include "EphemeralOverlay.h"

namespace zolv
{
EphemeralOverlay::EphemeralOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    // The first startFadeIn reads this alpha as its starting point, so it rises from fully
    // transparent.
    setAlpha (0.0f);
}

EphemeralOverlay::~EphemeralOverlay()
{
    stopTimer();
}

void EphemeralOverlay::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void EphemeralOverlay::setCornerRadius (float radius)
{
    cornerRadius = radius;
    repaint();
}

void EphemeralOverlay::setRoundedCorners (bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomLeft = bottomLeft;
    roundBottomRight = bottomRight;
    repaint();
}

//==============================================================================
void EphemeralOverlay::begin (int newMode, int newPhase, float newStartAlpha)
{
    mode = newMode;
    phase = newPhase;
    startAlpha = newStartAlpha;
    ticksInPhase = 0;
}

void EphemeralOverlay::startPulse (int newFadeInMs, int newFadeOutMs, float newPeakAlpha, int pulses)
{
    fadeInMs = newFadeInMs;
    fadeOutMs = newFadeOutMs;
    peakAlpha = juce::jlimit (0.0f, 1.0f, newPeakAlpha);
    repeatCount = pulses;
    begin (pulseMode, fadingIn, 0.0f);
    // Cleared before the overlay is shown, so an alpha left from an earlier animation does not
    // appear first.
    applyAlpha (0.0f);

    setVisible (true);
    toFront (false);
    startTimer (timerIntervalMs);
}

void EphemeralOverlay::startFadeIn (int newFadeInMs, float newPeakAlpha)
{
    fadeInMs = newFadeInMs;
    peakAlpha = juce::jlimit (0.0f, 1.0f, newPeakAlpha);
    repeatCount = 0;
    // Starting from the current alpha lets a fade-in interrupt a fade-out without a jump. If that
    // alpha is above the new peak, the overlay dims down to the peak instead.
    begin (singleFadeMode, fadingIn, getAlpha());

    setVisible (true);
    startTimer (timerIntervalMs);
}

void EphemeralOverlay::startFadeOut (int newFadeOutMs)
{
    fadeOutMs = newFadeOutMs;
    repeatCount = 0;
    begin (singleFadeMode, fadingOut, getAlpha());
    startTimer (timerIntervalMs);
}

void EphemeralOverlay::stopAndHide()
{
    stopTimer();
    applyAlpha (0.0f);
    setVisible (false);
}

void EphemeralOverlay::showAtAlpha (float alpha)
{
    stopTimer();
    applyAlpha (alpha);
    // Tests the rounded alpha: 0.001 becomes step 0 and hides the overlay, 0.002 becomes step 1
    // and shows it.
    setVisible (getAlpha() > 0.0f);
}

//==============================================================================
void EphemeralOverlay::timerCallback()
{
    ++ticksInPhase;
    const auto elapsed = ticksInPhase / ticksPerSecond;

    // max (1, ms) keeps a zero duration from dividing by zero.
    const auto progressOver = [elapsed] (int durationMs)
    {
        return juce::jlimit (0.0, 1.0, elapsed / (juce::jmax (1, durationMs) / 1000.0));
    };

    float alpha = 0.0f;

    if (phase == fadingIn)
    {
        // A 60 ms fade-in takes four ticks: the third gives 0.05 / 0.06 = 0.83, the fourth passes
        // 1 and is clamped.
        const auto e = progressOver (fadeInMs);
        alpha = startAlpha + (peakAlpha - startAlpha) * (float) e;

        if (e >= 1.0)
        {
            if (mode == pulseMode)
                begin (pulseMode, fadingOut, peakAlpha);
            else
                stopTimer();   // a single fade-in holds at the peak
        }
    }
    else
    {
        const auto e = progressOver (fadeOutMs);
        alpha = (float) (1.0 - e) * startAlpha;

        if (e >= 1.0)
        {
            // With 2 pulses, the first fade-out leaves 1 and restarts, the second leaves 0 and
            // ends. A count of 0 still plays one pulse, because it is first checked here.
            repeatCount = juce::jmax (0, repeatCount - 1);

            if (mode == pulseMode && repeatCount > 0)
            {
                begin (pulseMode, fadingIn, 0.0f);   // next pulse; stays visible
                alpha = 0.0f;
            }
            else
            {
                stopTimer();
                setVisible (false);
            }
        }
    }

    // A finished fade-out writes 0 here, which is where a later startFadeIn picks up.
    applyAlpha (alpha);
    repaint();
}

void EphemeralOverlay::applyAlpha (float alpha)
{
    // Component::setAlpha only reacts (alphaChanged) when the 1/255 step changes.
    const auto step = juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
    setAlpha ((float) step / 255.0f);
}

//==============================================================================
void EphemeralOverlay::paint (juce::Graphics& g)
{
    // The component alpha multiplies this colour.
    g.setColour (colour);

    const auto bounds = getLocalBounds().toFloat();
    const bool anyCorner = roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight;

    if (cornerRadius > 0.0f && anyCorner)
    {
        juce::Path p;
        p.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                               cornerRadius, cornerRadius,
                               roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
        g.fillPath (p);
    }
    else
    {
        g.fillRect (bounds);
    }
}

} // namespace zolv

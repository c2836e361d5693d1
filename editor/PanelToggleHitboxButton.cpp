/*
 * Fades the button's hover level towards 0 or 1. The mouse handlers choose the target through
 * animateHoverTo, and timerCallback moves the level there by elapsed time and then stops the
 * timer.
 */
#include "editor/PanelToggleHitboxButton.h"

namespace zolv
{
VelgarPanelToggleHitboxButton::VelgarPanelToggleHitboxButton()
    : juce::TextButton (juce::String())
{
    setName ("velgarPanelToggleHitbox");

    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        setColour (id, juce::Colours::transparentBlack);
}

VelgarPanelToggleHitboxButton::~VelgarPanelToggleHitboxButton()
{
    stopTimer();
}

void VelgarPanelToggleHitboxButton::animateHoverTo (float target)
{
    // Starts from the level reached so far, so a pointer that leaves halfway turns the fade round
    // without a jump.
    hoverStart = hoverLevel;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = juce::Time::getMillisecondCounter();
    startTimer (animationIntervalMs);
}

void VelgarPanelToggleHitboxButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    animateHoverTo (1.0f);
}

void VelgarPanelToggleHitboxButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    animateHoverTo (0.0f);
}

void VelgarPanelToggleHitboxButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    animateHoverTo (1.0f);
}

void VelgarPanelToggleHitboxButton::timerCallback()
{
    // Unsigned difference, so a wrap of the millisecond counter does no harm.
    const auto elapsed = (float) (juce::uint32) (juce::Time::getMillisecondCounter() - hoverStartMs);
    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / (float) hoverDurationMs);

    // Smoothstep, slow at both ends: after 75 of 150 ms t is 0.5 and the factor 0.25 * 2 = 0.5.
    hoverLevel = hoverStart + (hoverTarget - hoverStart) * t * t * (3.0f - 2.0f * t);

    if (t >= 1.0f)
    {
        // Lands exactly on the target, free of rounding.
        hoverLevel = hoverTarget;
        stopTimer();
    }

    repaint();
}

} // namespace zolv

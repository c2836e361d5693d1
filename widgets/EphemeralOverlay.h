#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv
{
/** A non-interactive fading overlay: the bypass dimming below the header and the
    brief flashes over buttons.

    It never takes a mouse click (neither itself nor any child), so a click on a
    flashing button reaches the button. The animation runs on a 16 ms timer and
    advances by exactly 1/60 s per tick, however much time really passed; the
    component alpha is quantised to steps of 1/255.

    Two kinds of animation:
      - pulse: fade in to the peak, fade out to 0, and repeat for the given
        number of pulses; hidden at the end;
      - single fade: a fade-in that stops and holds at the peak, or a fade-out
        from the current alpha that hides the overlay at its end. */
class EphemeralOverlay : public juce::Component,
                         private juce::Timer
{
public:
    EphemeralOverlay();
    ~EphemeralOverlay() override;

    void setColour (juce::Colour newColour);
    juce::Colour getColour() const noexcept                 { return colour; }

    void setCornerRadius (float radius);
    float getCornerRadius() const noexcept                  { return cornerRadius; }

    void setRoundedCorners (bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
    bool isTopLeftRounded() const noexcept                  { return roundTopLeft; }
    bool isTopRightRounded() const noexcept                 { return roundTopRight; }
    bool isBottomLeftRounded() const noexcept               { return roundBottomLeft; }
    bool isBottomRightRounded() const noexcept              { return roundBottomRight; }

    //==============================================================================
    /** Pulses `pulses` times from alpha 0: fade in to peakAlpha, fade out to 0.
        Any running animation is replaced; the overlay is made visible, brought
        to the front (without focus) and its timer started. */
    void startPulse (int fadeInMs, int fadeOutMs, float peakAlpha, int pulses);

    /** Fades in from the current alpha to peakAlpha and holds there. The overlay
        is made visible first. */
    void startFadeIn (int fadeInMs, float peakAlpha);

    /** Fades out from the current alpha and hides the overlay at the end. */
    void startFadeOut (int fadeOutMs);

    /** Stops any animation, sets alpha 0 and hides the overlay. */
    void stopAndHide();

    /** Stops any animation and shows the overlay at a fixed alpha (hidden at 0). */
    void showAtAlpha (float alpha);

    //==============================================================================
    enum Mode { pulseMode = 0, singleFadeMode = 1 };
    enum Phase { fadingIn = 0, fadingOut = 1 };

    int getMode() const noexcept                            { return mode; }
    int getPhase() const noexcept                           { return phase; }
    int getRepeatCount() const noexcept                     { return repeatCount; }
    float getPeakAlpha() const noexcept                     { return peakAlpha; }
    int getFadeInMs() const noexcept                        { return fadeInMs; }
    int getFadeOutMs() const noexcept                       { return fadeOutMs; }
    /** Seconds into the current phase (a whole number of 1/60 s steps). */
    double getElapsedSeconds() const noexcept               { return ticksInPhase / ticksPerSecond; }
    bool isAnimating() const noexcept                       { return isTimerRunning(); }

    /** One animation step of exactly 1/60 s; the 16 ms timer calls it. */
    void timerCallback() override;

    void paint (juce::Graphics&) override;

    static constexpr int timerIntervalMs = 16;
    static constexpr double ticksPerSecond = 60.0;

private:
    void applyAlpha (float alpha);
    void begin (int newMode, int newPhase, float newStartAlpha);

    int mode = pulseMode;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float peakAlpha = 0.2f;
    float startAlpha = 0.0f;
    int ticksInPhase = 0;     // the elapsed time of the current phase, in 1/60 s steps
    int phase = fadingIn;
    int repeatCount = 0;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = true, roundBottomRight = true;
    juce::Colour colour { juce::Colours::white.withAlpha ((juce::uint8) 0x33) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};

} // namespace zolv

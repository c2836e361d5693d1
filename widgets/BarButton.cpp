/*
 * Draws a flat button whose hover highlight fades in and out instead of switching. Mouse events
 * and held highlights set a target, a timer eases hoverAmount towards it, and each tick asks for a
 * repaint. Painting turns the style, the on state and hoverAmount into a set of colours, then lays
 * them down in a fixed order. Right presses are kept away from the base button, so they reach only
 * their own callback. The clock can be replaced, which lets a fade be stepped without real time
 * passing.
 */
#include "BarButton.h"

#include "look/Colours.h"

namespace zolv
{
namespace
{
    const juce::Colour lightTextColour { 0xFFF2F0E9u };
    const juce::Colour darkTextColour { 0xFF1C1C1Cu };
    const juce::Colour headerFill { 0xFF383838u };
    const juce::Colour headerHover { 0xFF4C4C4Cu };
    const juce::Colour plainFill { 0xFF4C4C4Cu };
    const juce::Colour modeFill { 0xFF4F6C74u };
    const juce::Colour paletteBase { 0xFF2D2D2Du };
    const juce::Colour outlineColour { 0xFF1C1C1Cu };

    const juce::Identifier roleProperty { "role" };
    const juce::Identifier hoverColourProperty { "hoverARGB" };
    const juce::Identifier presetDisplayProperty { "isPresetDisplay" };

    // Hover at or below this counts as none, so the faint end of a fade draws no overlay.
    constexpr float visibleHover = 0.001f;

    /** Reads an ARGB colour stored as an int (or int64), or as a hex string. */
    juce::Colour colourFromVar (const juce::var& v)
    {
        // Strings go first because a numeric conversion would read hex digits as a decimal number.
        if (v.isString())
            return juce::Colour::fromString (v.toString());

        // A colour stored as a signed int is negative once its alpha is 0x80 or more. Going
        // through int64 and keeping the low 32 bits restores it: -13816531 becomes 0xFF2D2D2D.
        return juce::Colour ((juce::uint32) (juce::int64) v);
    }
}

BarButton::BarButton (const juce::String& name, const juce::Font& f)
    : juce::Button (name), font (f)
{
}

BarButton::~BarButton()
{
    // Ends a running fade before the members its callback reads are destroyed.
    stopTimer();
}

//==============================================================================
void BarButton::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void BarButton::setCornerRadius (float radius)
{
    // The radius shows only while at least one corner is marked round; zero or less gives a plain
    // rectangle.
    cornerRadius = radius;
    repaint();
}

void BarButton::setRoundedCorners (bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomLeft = bottomLeft;
    roundBottomRight = bottomRight;
    repaint();
}

// Only the palette style uses these colours. The text colour further gives way to white when
// lightText is set, and to the dark text when the button is disabled.
void BarButton::setColours (juce::Colour base, juce::Colour textCol)
{
    customColours = true;
    baseColour = base;
    textColour = textCol;
    repaint();
}

void BarButton::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

//==============================================================================
void BarButton::setHighlightHeld (bool shouldHold)
{
    if (highlightHeld == shouldHold)
        return;

    highlightHeld = shouldHold;
    // The fade starts on a change of state only, so repeated calls with the same value do not
    // restart it.
    animateHoverTo (shouldHold ? 1.0f : 0.0f);
}

void BarButton::releaseHighlight()
{
    if (! highlightHeld)
        return;

    highlightHeld = false;
    animateHoverTo (0.0f);
}

void BarButton::animateHoverTo (float target)
{
    // Starting from the current amount keeps a reversal smooth: leaving at 0.4 fades from 0.4 to
    // 0, with no jump to 1 first. The new fade takes the full duration again.
    hoverStart = hoverAmount;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = now();
    startTimer (animationIntervalMs);
}

void BarButton::setHoverAmountNow (float amount)
{
    // The timer stops first and start and target are set too, so no earlier fade can move the
    // amount afterwards.
    stopTimer();
    hoverAmount = hoverStart = hoverTarget = juce::jlimit (0.0f, 1.0f, amount);
    repaint();
}

// A null clock brings back the system millisecond counter. Change it between fades, as
// hoverStartMs is a reading of the clock in use when the fade began.
void BarButton::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

juce::uint32 BarButton::now() const
{
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounter();
}

void BarButton::timerCallback()
{
    // Unsigned difference, so a wrap of the millisecond counter does no harm.
    const auto elapsed = (float) (juce::uint32) (now() - hoverStartMs);
    // A late tick is held at 1, so the fade cannot overshoot its target.
    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / (float) hoverDurationMs);

    // Smoothstep easing, slow at both ends. Fading from 0 to 1, t = 0.25 gives 0.0625 * 2.5, about
    // 0.16, and t = 0.5 gives 0.5.
    hoverAmount = hoverStart + (hoverTarget - hoverStart) * t * t * (3.0f - 2.0f * t);

    if (t >= 1.0f)
    {
        // Lands exactly on the target, leaving no rounding remainder.
        hoverAmount = hoverTarget;
        stopTimer();
    }

    repaint();
}

//==============================================================================
void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHoverTo (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    // A held highlight outlasts the pointer; it fades when the hold is released.
    if (! highlightHeld)
        animateHoverTo (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    animateHoverTo (1.0f);

    if (e.mods.isRightButtonDown())
    {
        // A right press is never a click: the release is swallowed as well.
        rightClickConsumed = true;

        // The flag is already set here, so a release that arrives while the handler runs is
        // swallowed too.
        if (onRightClick != nullptr)
            onRightClick (e);

        return;
    }

    // Clears a flag left by a right press whose release never arrived, which would otherwise block
    // this click.
    rightClickConsumed = false;
    juce::Button::mouseDown (e);
}

void BarButton::mouseDrag (const juce::MouseEvent& e)
{
    // Dragging after a right press must not leave the button looking pressed.
    if (rightClickConsumed)
        return;

    juce::Button::mouseDrag (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    if (rightClickConsumed)
    {
        rightClickConsumed = false;
        return;
    }

    juce::Button::mouseUp (e);
}

// Refuses each key, so Return does not click the button and the key passes on to the parent
// component.
bool BarButton::keyPressed (const juce::KeyPress&)
{
    return false;
}

//==============================================================================
BarButton::Style BarButton::getStyle() const
{
    // The order is the precedence: the "role" property beats both flags, and palette beats header.
    if (getProperties()[roleProperty].toString() == "mode")
        return Style::mode;

    if (paletteStyle)
        return Style::palette;

    if (headerStyle)
        return Style::header;

    return Style::plain;
}

BarButton::Appearance BarButton::getAppearance (bool isMouseOver, bool isButtonDown) const
{
    // The pointer state is ignored because hoverAmount stands in for it; using both would make the
    // highlight jump.
    juce::ignoreUnused (isMouseOver, isButtonDown);

    // Component::isEnabled() already includes the parents' state.
    const bool enabled = isEnabled();
    // Toggled and selected look the same, so clearing one has no visible effect while the other is
    // set.
    const bool on = getToggleState() || selected;
    const auto hover = juce::jlimit (0.0f, 1.0f, hoverAmount);

    Appearance a;
    a.wash = juce::Colours::transparentBlack;
    a.tint = juce::Colours::transparentBlack;

    const auto headerText = [&]
    {
        return enabled ? ((lightText || on) ? lightTextColour : darkTextColour) : darkTextColour;
    };

    switch (getStyle())
    {
        case Style::mode:
            a.fill = on ? colours::accent : modeFill;

            if (enabled && hoverAmount > visibleHover)
                a.wash = juce::Colours::white.withAlpha (modeHoverAlpha * hoverAmount);

            a.text = headerText();
            break;

        case Style::palette:
        {
            const auto& props = getProperties();
            const bool hasHoverColour = props.contains (hoverColourProperty);
            const auto hoverColour = hasHoverColour ? colourFromVar (props[hoverColourProperty]) : colours::accent;

            auto base = customColours ? baseColour : paletteBase;

            // Without a hover colour of its own, a palette button blends towards the accent only
            // if blendHoverAlways is set.
            if (enabled && (blendHoverAlways || hasHoverColour) && hoverAmount > visibleHover)
                base = base.interpolatedWith (hoverColour, hover);

            a.fill = base;
            const auto paletteText = customColours ? textColour : juce::Colours::white;
            a.text = enabled ? (lightText ? juce::Colours::white : paletteText) : darkTextColour;
            break;
        }

        case Style::header:
            // Disabled headers stay at the resting fill. At hover 0.5 a channel lies midway
            // between 56 and 76, about 66.
            a.fill = headerFill.interpolatedWith (headerHover, enabled ? hover : 0.0f);
            a.text = headerText();
            break;

        case Style::plain:
            a.fill = plainFill;
            a.text = headerText();

            if (hoverAmount > visibleHover)
                a.tint = (accentHoverTint ? colours::accent : juce::Colours::white)
                             .withAlpha (plainHoverTintAlpha * hoverAmount);
            break;
    }

    return a;
}

//==============================================================================
bool BarButton::hasAnyRoundedCorner() const noexcept
{
    return roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight;
}

juce::Path BarButton::makeShape (juce::Rectangle<float> area, float radius) const
{
    juce::Path p;

    if (radius <= 0.0f || ! hasAnyRoundedCorner())
        p.addRectangle (area);
    else
        p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               radius, radius,
                               roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);

    return p;
}

void BarButton::fillShape (juce::Graphics& g, juce::Rectangle<float> area, float radius) const
{
    // Must test the same condition as makeShape, so that fill and outline agree on the shape;
    // plain rectangles skip building a path.
    if (radius <= 0.0f || ! hasAnyRoundedCorner())
        g.fillRect (area);
    else
        g.fillPath (makeShape (area, radius));
}

juce::Rectangle<int> BarButton::getTextArea() const
{
    const auto w = getWidth();
    auto p = textInset;

    if ((bool) getProperties()[presetDisplayProperty])
    {
        // Rounded up so a fraction of a pixel counts: 100.2 becomes 101 and is too wide for a 100
        // pixel button.
        const auto textWidth = (int) std::ceil (font.getStringWidthFloat (getButtonText()));

        // The larger inset applies only when the text is wider than the whole button, not just the
        // text area.
        if (textWidth > w)
            p = juce::jmax (p, presetDisplayInset);
    }

    // A width below one pixel is no width at all.
    return { p, 0, juce::jmax (0, w - 2 * p), getHeight() };
}

void BarButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> bounds { 0.0f, 0.0f, w, h };
    const auto look = getAppearance (isMouseOver, isButtonDown);

    g.setColour (look.fill);
    fillShape (g, bounds, cornerRadius);

    if (! look.wash.isTransparent())
    {
        g.setColour (look.wash);
        fillShape (g, bounds, cornerRadius);
    }

    g.setFont (font);
    g.setColour (look.text);
    g.drawFittedText (getButtonText(), getTextArea(), justification, 1);

    if (outlined)
    {
        // The one pixel stroke is centred on this edge. At width 100 the path runs from 1 to 99
        // and the stroke reaches 0.5 to 99.5, inside the bounds. The radius shrinks by the same
        // inset to keep the corners concentric.
        const juce::Rectangle<float> inner { 1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f) };
        g.setColour (outlineColour);
        g.strokePath (makeShape (inner, juce::jmax (0.0f, cornerRadius - 1.0f)), juce::PathStrokeType (1.0f));
    }

    // Drawn last, so the tint also colours the text and outline, while the wash lies beneath them.
    // Its half pixel inset meets the outer edge of the outline stroke.
    if (! look.tint.isTransparent())
    {
        const juce::Rectangle<float> inner { 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) };
        g.setColour (look.tint);
        fillShape (g, inner, juce::jmax (0.0f, cornerRadius - 0.5f));
    }
}

} // namespace zolv

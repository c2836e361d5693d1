#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zolv
{
/** The flat, animated button used for the header bar, the mode and learn
    buttons, the panels, the state menu and the dialogs.

    It draws in one of four styles, chosen in this order:
      - mode style    (component property "role" == "mode"),
      - palette style (`setPaletteStyle (true)`),
      - header style  (`setHeaderStyle (true)`),
      - plain style   (none of the above).

    Hovering animates a hover amount 0..1 over 150 ms with a smoothstep on a
    16 ms timer. A right-button press runs `onRightClick` and never clicks the
    button. The button never consumes a key, so Space and Return do not click it
    and every key reaches the editor's shortcut listener.

    Component properties read while painting:
      "role"            "mode" selects the mode style;
      "hoverARGB"       int ARGB: palette-style hover colour (its presence also
                        switches the palette hover blend on);
      "isPresetDisplay" bool: text wider than the button gets an 8 px inset. */
class BarButton : public juce::Button,
                  private juce::Timer
{
public:
    /** The millisecond clock behind the hover animation. */
    using Clock = std::function<juce::uint32()>;

    BarButton (const juce::String& name, const juce::Font& font);
    ~BarButton() override;

    /** Runs on a right-button press, instead of any click. */
    std::function<void (const juce::MouseEvent&)> onRightClick;

    //==============================================================================
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept                        { return selected; }

    void setCornerRadius (float radius);
    float getCornerRadius() const noexcept                  { return cornerRadius; }

    void setRoundedCorners (bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
    bool isTopLeftRounded() const noexcept                  { return roundTopLeft; }
    bool isTopRightRounded() const noexcept                 { return roundTopRight; }
    bool isBottomLeftRounded() const noexcept               { return roundBottomLeft; }
    bool isBottomRightRounded() const noexcept              { return roundBottomRight; }

    /** Palette-style base and text colours (switches `customColours` on). */
    void setColours (juce::Colour base, juce::Colour textCol);
    bool hasCustomColours() const noexcept                  { return customColours; }

    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const noexcept              { return font; }

    void setOutlined (bool shouldBeOutlined)                { outlined = shouldBeOutlined; }
    void setLightText (bool shouldUseLightText)             { lightText = shouldUseLightText; }
    void setPaletteStyle (bool shouldUsePaletteStyle)       { paletteStyle = shouldUsePaletteStyle; }
    void setHeaderStyle (bool shouldUseHeaderStyle)         { headerStyle = shouldUseHeaderStyle; }
    void setBlendHoverAlways (bool shouldBlend)             { blendHoverAlways = shouldBlend; }
    void setAccentHoverTint (bool shouldUseAccent)          { accentHoverTint = shouldUseAccent; }
    void setJustification (juce::Justification j)           { justification = j; }
    void setTextInset (int insetPixels)                     { textInset = insetPixels; }

    bool isOutlined() const noexcept                        { return outlined; }
    bool hasLightText() const noexcept                      { return lightText; }
    bool isPaletteStyle() const noexcept                    { return paletteStyle; }
    bool isHeaderStyle() const noexcept                     { return headerStyle; }
    juce::Justification getJustification() const noexcept   { return justification; }
    int getTextInset() const noexcept                       { return textInset; }

    //==============================================================================
    /** Keeps the hover highlight while a callout of this button is open. */
    void setHighlightHeld (bool shouldHold);
    /** Drops a held highlight and animates the hover back to 0. */
    void releaseHighlight();
    bool isHighlightHeld() const noexcept                   { return highlightHeld; }

    /** Starts a 150 ms transition of the hover amount toward target (0..1). */
    void animateHoverTo (float target);
    /** Stops any transition and sets the hover amount at once. */
    void setHoverAmountNow (float amount);

    float getHoverAmount() const noexcept                   { return hoverAmount; }
    float getHoverTarget() const noexcept                   { return hoverTarget; }
    bool isHoverAnimating() const noexcept                  { return isTimerRunning(); }

    /** Replaces the animation clock (Time::getMillisecondCounter by default). */
    void setClock (Clock newClock);

    /** One animation step; the 16 ms timer calls it. */
    void timerCallback() override;

    //==============================================================================
    /** The colours a paint would use in the current state. */
    struct Appearance
    {
        juce::Colour fill;   // the button's shape
        juce::Colour wash;   // mode style's hover wash over the fill, under the text; transparent when none
        juce::Colour text;
        juce::Colour tint;   // plain style's hover tint over the text; transparent when none
    };

    Appearance getAppearance (bool isMouseOver, bool isButtonDown) const;

    /** The area the text is fitted into. */
    juce::Rectangle<int> getTextArea() const;

    static constexpr int hoverDurationMs = 150;
    static constexpr int animationIntervalMs = 16;
    static constexpr int presetDisplayInset = 8;
    /** Opacity of the plain style's hover tint at full hover. */
    static constexpr float plainHoverTintAlpha = 0.3f;
    /** Opacity of the mode style's white hover wash at full hover. */
    static constexpr float modeHoverAlpha = 0.3f;

    //==============================================================================
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    enum class Style { mode, palette, header, plain };

    Style getStyle() const;
    bool hasAnyRoundedCorner() const noexcept;
    juce::Path makeShape (juce::Rectangle<float> area, float radius) const;
    void fillShape (juce::Graphics&, juce::Rectangle<float> area, float radius) const;
    juce::uint32 now() const;

    juce::Font font;
    bool selected = false;
    bool outlined = false;
    bool lightText = false;
    bool highlightHeld = false;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = true, roundBottomRight = true;
    bool paletteStyle = false;
    bool headerStyle = false;
    bool blendHoverAlways = false;
    bool customColours = false;
    juce::Colour baseColour { 0x00000000u }, textColour { 0x00000000u };
    bool accentHoverTint = false;
    bool rightClickConsumed = false;
    float hoverAmount = 0.0f, hoverStart = 0.0f, hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    juce::Justification justification { juce::Justification::centred };
    int textInset = 0;

    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};

} // namespace zolv

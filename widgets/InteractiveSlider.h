#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace zolv
{
/** The knob used for every parameter knob and for the tuning panel's small knobs.

    A Slider without a text box: the look-and-feel draws the knob face and this
    class draws the value text over it. The value text appears while the knob is
    dragged and fades out after release (held 1500 ms, then 500 ms of 33 ms
    ticks); a double-click opens an inline text field for typing a value.

    How values become text and back is steered per knob by component properties
    (a missing property reads as false or empty):
      "knob_type"              "black", "white", "blue" or "pink": the knob image and
                               the value font (Montserrat Medium for black, white and
                               blue; Jost Black otherwise)
      "integerDisplay"         shown and parsed as a whole number
      "percentDisplay"         a 0..1 range is shown and typed as 0..100
      "showSecondsAt1000ms"    values of 999.5 and above are shown as whole seconds, "2s"
      "allowSecondSuffixInput" typed text ending in "s" (not "ms") is read as seconds
      "showMaxAtMinimum"       the minimum of the range is shown as "MAX" */
class InteractiveSlider : public juce::Slider,
                          private juce::Timer
{
public:
    /** The label that hosts the inline value editor. */
    class InlineEditLabel : public juce::Label
    {
    public:
        /** A text editor whose Return key runs `onConfirm` when it is set. */
        class InlineConfirmTextEditor : public juce::TextEditor
        {
        public:
            std::function<void()> onConfirm;

        protected:
            void returnPressed() override;
        };

        InlineEditLabel (juce::Colour textColour, const juce::Font& labelFont);

        juce::Colour getEditTextColour() const noexcept     { return editTextColour; }
        const juce::Font& getEditFont() const noexcept      { return editFont; }

    protected:
        juce::TextEditor* createEditorComponent() override;

    private:
        juce::Colour editTextColour;
        juce::Font editFont;
    };

    /** The millisecond clock behind the value-text fade. */
    using Clock = std::function<juce::int64()>;

    InteractiveSlider();
    ~InteractiveSlider() override;

    //==============================================================================
    /** The value text never fades (tuning-panel knobs). */
    bool alwaysShowValue = false;
    /** Drag distance, in pixels, for the full range; with Shift held, the fine one. */
    int normalDragExtent = 500;
    int fineDragExtent = 4000;
    /** Height of the value text font. */
    float valueFontSize = 18.0f;

    /** Always use Montserrat Medium for the value text (there is no way back). */
    void useFixedValueFont()                                { fixedValueFont = true; }
    bool hasFixedValueFont() const noexcept                 { return fixedValueFont; }

    /** Closes an open inline editor without restoring or committing anything. */
    void dismissInlineEditor();

    /** Shows the value text fully and stops any hold or fade. */
    void showValueNow();

    /** The font the value text and the inline editor use. */
    juce::Font getValueFont() const;

    //==============================================================================
    float getValueAlpha() const noexcept                    { return valueAlpha; }
    bool isValueFading() const noexcept                     { return isFading; }
    bool isInlineEditorOpen() const noexcept                { return isEditing; }
    InlineEditLabel* getInlineLabel() const noexcept        { return inlineLabel.getComponent(); }
    /** The text editor of the open inline editor, if any. */
    InlineEditLabel::InlineConfirmTextEditor* getInlineTextEditor() const;
    double getValueBeforeEdit() const noexcept              { return valueBeforeEdit; }

    /** The timer's current interval in milliseconds, 0 when stopped. */
    int getFadeTimerInterval() const noexcept               { return isTimerRunning() ? getTimerInterval() : 0; }

    /** Replaces the fade clock (Time::getMillisecondCounter by default). */
    void setClock (Clock newClock);

    /** Strict number parsing for typed values: decimal digits, at most one "."
        or one "," (not both; "," reads as "."), and a sign only as the first
        character. Anything else, including exponents, is rejected. */
    static std::optional<double> parseNumber (const juce::String& text);

    static constexpr int holdMs = 1500;
    static constexpr int fadeTickMs = 33;
    static constexpr int fadeMs = 500;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    /** One step of the value-text hold and fade; the timer calls it. */
    void timerCallback() override;

private:
    struct DisplayFlags
    {
        bool integer = false, percent = false, secondsAt1000 = false, secondSuffixInput = false, maxAtMinimum = false;
    };

    DisplayFlags readDisplayFlags() const;
    double displayScale (bool percentDisplay) const;
    void setDragSensitivityFor (const juce::MouseEvent&);
    void confirmInlineEdit();
    void inlineEditorHidden();
    juce::int64 now() const;

    juce::Component::SafePointer<InlineEditLabel> inlineLabel;
    bool isFading = false;
    juce::int64 fadeStartMs = 0;
    float valueAlpha = 0.0f;
    bool isEditing = false;
    bool fixedValueFont = false;
    double valueBeforeEdit = 0.0;
    bool editCommitted = false;

    /** Every inline label still alive: the open one and closed ones awaiting
        their deferred deletion. */
    juce::OwnedArray<InlineEditLabel> labels;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};

} // namespace zolv

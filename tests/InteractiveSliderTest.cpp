/*
 * Drives one InteractiveSlider at a time by calling its mouse, key and timer handlers directly, so
 * neither a window on screen nor a real pause is needed. Each case builds a fresh Knob, whose
 * slider reads the time from a plain integer that moves only where a test changes it. The value
 * text goes from hidden to shown on a press, into a hold on release, and through timer ticks into
 * a fade; opening the inline editor hides it and closing the editor shows it again. After Return
 * the slider forgets its label at once, but the label is deleted through JUCE's message queue, so
 * child counts are checked after the queue has run.
 */
#include "widgets/InteractiveSlider.h"
#include "look/Fonts.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own message-queue step (Linux); runs the asynchronous messages posted so far.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using zolv::InteractiveSlider;

// Passing true makes the step return on an empty queue instead of waiting for a message. The limit
// of 100 keeps a message that posts itself again from hanging the test.
void runPendingMessages()
{
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// Builds an event at the centre of the 80 x 80 knob. Press and current position are equal, as are
// the two times, so even a drag built from it has no movement and carries only its modifiers.
juce::MouseEvent mouseEvent (juce::Component& target, juce::ModifierKeys mods, int clicks = 1)
{
    const juce::Point<float> pos { 40.0f, 40.0f };
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, pos, now, clicks, false };
}

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys leftWithShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

/** Display properties of a knob, by name. */
struct Props
{
    // Each flag becomes one slider property in Knob's constructor. All start false, so a helper
    // below names only what it switches on.
    bool integer = false, percent = false, seconds = false, secondInput = false, maxAtMin = false;
};

/** A knob configured the way the editor configures one, with its own clock. */
struct Knob
{
    // The clock lambda captures this, so a Knob must stay at the address where it was built: on
    // the stack or behind a unique_ptr, not moved.
    Knob (double min, double max, const juce::String& suffix, Props p)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // An interval of 0 turns off JUCE's own snapping, so rounding seen in the tests comes from
        // the text conversion.
        slider.setRange (min, max, 0.0);
        slider.setTextValueSuffix (suffix);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
        // Other code relies on 80 x 80: mouseEvent's centre point and the expected bounds of the
        // inline editor.
        slider.setSize (80, 80);
        slider.setVisible (true);
        slider.setClock ([this] { return nowMs; });

        auto& props = slider.getProperties();
        props.set ("integerDisplay", p.integer);
        props.set ("percentDisplay", p.percent);
        props.set ("showSecondsAt1000ms", p.seconds);
        props.set ("allowSecondSuffixInput", p.secondInput);
        props.set ("showMaxAtMinimum", p.maxAtMin);
    }

    InteractiveSlider slider;
    // Milliseconds as the slider sees them. Moving it triggers nothing by itself: the tests then
    // call timerCallback by hand, in place of the JUCE timer, which needs a running message loop
    // to fire.
    juce::int64 nowMs = 1000000;
};

// With the integer flag 0.5 reads "50%"; with percent alone, as in the next helper, it keeps two
// decimals and reads "50.00%".
Props integerPercent() { Props p; p.integer = true; p.percent = true; return p; }
Props percentOnly() { Props p; p.percent = true; return p; }
// Seconds work in both directions here: 1000 is shown as "1s", and "1.2s" typed in is read as
// 1200. The next two helpers switch on one direction each, without whole-number rounding.
Props tailKnob() { Props p; p.integer = true; p.seconds = true; p.secondInput = true; return p; }
Props secondsDecimal() { Props p; p.seconds = true; return p; }
Props secondInputDecimal() { Props p; p.secondInput = true; return p; }
Props maxAtMinimum() { Props p; p.integer = true; p.maxAtMin = true; return p; }
Props integerOnly() { Props p; p.integer = true; return p; }
Props plain() { return {}; }

/** Draws no knob face, so a snapshot shows the value text alone. */
struct BlankKnobLook : juce::LookAndFeel_V4
{
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
};

// Returns the highest alpha of any pixel, 0 when nothing was painted. Where a glyph covers a pixel
// fully, its alpha is the text's opacity times 255, so the maximum measures the fade. This holds
// only with BlankKnobLook, since a painted knob face would raise the maximum.
int maxAlphaOf (juce::Component& c)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    int result = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());

    return result;
}

/** Opens the inline editor, as a double-click does. */
InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor* openEditor (InteractiveSlider& slider)
{
    // No press or release comes before the double-click, so no hold is started on the way. The
    // result is null if the slider refuses to open, and the existing editor if one is already
    // open.
    slider.mouseDoubleClick (mouseEvent (slider, leftButton, 2));
    return slider.getInlineTextEditor();
}

// Hands the key straight to the editor, so the test does not depend on keyboard focus.
void press (juce::TextEditor& ed, int keyCode)
{
    ed.keyPressed (juce::KeyPress (keyCode));
}
} // namespace

//==============================================================================
TEST (InteractiveSlider, TextFromValue)
{
    struct Case { double min, max; const char* suffix; Props props; double value; const char* expected; };
    // The range tops 1.000000001 and 1.0001 bracket the tolerance for "ends at 1": the first still
    // scales by 100, the second does not. For seconds, 1500 and 2500 both give "2s", which only
    // rounding halves to even does; rounding halves up would give "3s" for 2500. Near the minimum,
    // adding 1e-6 to -120 or -24 is itself rounded in a double, so the "MAX" comparison has to
    // tolerate a difference slightly off 1e-6.
    const Case cases[] = {
        // percent display scales a 0..1 range only
        { 0.0, 1.0, "%", integerPercent(), 0.5, "50%" },
        { 0.0, 100.0, "%", integerPercent(), 50.0, "50%" },
        { 0.0, 1.000000001, "%", percentOnly(), 0.5, "50.00%" },
        { 0.0, 1.0001, "%", percentOnly(), 0.5, "0.50%" },
        { -1.0, 1.0, "%", percentOnly(), 0.5, "0.50%" },
        // seconds from 999.5 on, halves to even, no suffix
        { 0.0, 5000.0, "ms", secondsDecimal(), 999.4, "999.40ms" },
        { 0.0, 5000.0, "ms", secondsDecimal(), 999.5, "1s" },
        { 0.0, 5000.0, "ms", secondsDecimal(), 1000.0, "1s" },
        { 0.0, 5000.0, "ms", secondsDecimal(), 1500.0, "2s" },
        { 0.0, 5000.0, "ms", secondsDecimal(), 2400.0, "2s" },
        { 0.0, 5000.0, "ms", secondsDecimal(), 2500.0, "2s" },
        { 5.0, 1000.0, "ms", tailKnob(), 250.0, "250ms" },
        { 5.0, 1000.0, "ms", tailKnob(), 1000.0, "1s" },
        // "MAX" at the minimum and within 1e-6 of it
        { -120.0, 0.0, "dB", maxAtMinimum(), -120.0, "MAX" },
        { -120.0, 0.0, "dB", maxAtMinimum(), -120.0 + 1.0e-6, "MAX" },
        { -24.0, 0.0, "dB", maxAtMinimum(), -24.0 + 1.0e-6, "MAX" },
        { -120.0, 0.0, "dB", maxAtMinimum(), -120.0 + 1.0e-5, "-120dB" },
        { -120.0, 0.0, "dB", maxAtMinimum(), -50.0, "-50dB" },
        // two decimals, never "-0.00"; whole numbers round
        { -24.0, 24.0, "dB", plain(), -0.001, "0.00dB" },
        { -24.0, 24.0, "", plain(), -0.004, "0.00" },
        { -24.0, 24.0, "dB", plain(), -3.456, "-3.46dB" },
        { -24.0, 24.0, "dB", integerOnly(), -3.6, "-4dB" },
        { 20.0, 20000.0, "", integerOnly(), 12345.4, "12345" },
    };

    for (const auto& c : cases)
    {
        Knob k (c.min, c.max, c.suffix, c.props);
        // The value is passed in directly; the slider's own value is never set and plays no part.
        EXPECT_EQ (k.slider.getTextFromValue (c.value), c.expected)
            << "value " << c.value << " on " << c.min << ".." << c.max << " " << c.suffix;
    }
}

TEST (InteractiveSlider, ValueFromText)
{
    // current is the slider's value beforehand and the result for text that is no number. Where
    // the text does parse, it differs from expected, so a wrongly rejected text cannot pass.
    struct Case { double min, max; const char* suffix; Props props; double current; const char* text; double expected; };
    // Units are applied before or after truncation with visible effect: "29.5" is cut as a
    // percentage and then divided, giving 0.295 rather than 0.29, and "0.0123s" becomes 12.3 ms
    // first, where cutting the seconds would leave 10. In doubles 0.29 x 100 is 28.999999999999996
    // and 1.13 x 100 is 112.99999999999999, so a bare truncation would return 0.28 and 1.12.
    // Typing truncates where display rounds: -3.456 is read as -3.45 but shown as -3.46.
    const Case cases[] = {
        // percent
        { 0.0, 1.0, "%", integerPercent(), 0.2, "50", 0.5 },
        { 0.0, 1.0, "%", integerPercent(), 0.2, "50%", 0.5 },
        { 0.0, 1.0, "%", integerPercent(), 0.2, "50 %", 0.5 },
        { 0.0, 1.0, "%", integerPercent(), 0.2, " 50 % ", 0.5 },
        { 0.0, 1.000000001, "%", integerPercent(), 0.2, "50", 0.5 },
        { 0.0, 1.0001, "%", integerPercent(), 0.2, "50", 1.0001 },   // not a 0..1 range: 50 clamps to the top
        { 0.0, 100.0, "%", integerPercent(), 20.0, "50", 50.0 },
        { 0.0, 1.0, "%", percentOnly(), 0.2, "29.5", 0.295 },        // two decimals of the percent as typed
        // seconds input on a millisecond knob
        { 5.0, 5000.0, "ms", tailKnob(), 100.0, "1.2s", 1200.0 },
        { 5.0, 5000.0, "ms", tailKnob(), 100.0, "1.2 S", 1200.0 },
        { 5.0, 5000.0, "ms", tailKnob(), 100.0, "200ms", 200.0 },
        { 5.0, 5000.0, "ms", tailKnob(), 100.0, "200 MS", 200.0 },
        { 5.0, 5000.0, "ms", tailKnob(), 100.0, "200 ms", 200.0 },
        { 5.0, 5000.0, "ms", tailKnob(), 100.0, "5", 5.0 },
        { 5.0, 5000.0, "ms", tailKnob(), 100.0, "9s", 5000.0 },
        { 5.0, 5000.0, "ms", secondInputDecimal(), 100.0, "0.0123s", 12.3 },
        { 5.0, 5000.0, "ms", integerOnly(), 100.0, "1.2s", 100.0 },   // no seconds input: not a number
        // strict numbers
        { -24.0, 24.0, "", plain(), 7.0, "1,5", 1.5 },
        { -24.0, 24.0, "", plain(), 7.0, "+2", 2.0 },
        { -24.0, 24.0, "", plain(), 7.0, ".5", 0.5 },
        { -24.0, 24.0, "", plain(), 7.0, "1,5.0", 7.0 },
        { -24.0, 24.0, "", plain(), 7.0, "1..5", 7.0 },
        { -24.0, 24.0, "", plain(), 7.0, "--3", 7.0 },
        { -24.0, 24.0, "", plain(), 7.0, "3-", 7.0 },
        { -24.0, 24.0, "", plain(), 7.0, "1e3", 7.0 },
        { -24.0, 24.0, "", plain(), 7.0, "abc", 7.0 },
        { -24.0, 24.0, "", plain(), 7.0, "", 7.0 },
        { -24.0, 24.0, "", plain(), 7.0, "   ", 7.0 },
        { -24.0, 24.0, "dB", plain(), 7.0, "dB", 7.0 },
        // truncation toward zero to two decimals; binary fractions do not lose a hundredth
        { -24.0, 24.0, "dB", plain(), 7.0, "-3.456", -3.45 },
        { -24.0, 24.0, "dB", plain(), 7.0, "3.459 dB", 3.45 },
        { -24.0, 24.0, "dB", plain(), 7.0, "0.29", 0.29 },
        { -24.0, 24.0, "dB", plain(), 7.0, "-0.29", -0.29 },
        { -24.0, 24.0, "dB", plain(), 7.0, "1.13dB", 1.13 },
        { -24.0, 24.0, "dB", integerOnly(), 7.0, "-3.5", -4.0 },       // whole numbers round, halves to even
        { -24.0, 24.0, "dB", integerOnly(), 7.0, "2.5", 2.0 },
        // clamping
        { -24.0, 24.0, "dB", plain(), 7.0, "100", 24.0 },
        { -24.0, 24.0, "dB", plain(), 7.0, "-100", -24.0 },
    };

    for (const auto& c : cases)
    {
        Knob k (c.min, c.max, c.suffix, c.props);
        // Must come before the conversion, because rejected text falls back to the value the
        // slider holds at that moment.
        k.slider.setValue (c.current, juce::dontSendNotification);
        EXPECT_NEAR (k.slider.getValueFromText (c.text), c.expected, 1.0e-9)
            << "\"" << c.text << "\" on " << c.min << ".." << c.max << " " << c.suffix;
    }
}

TEST (InteractiveSlider, StrictNumberParsing)
{
    // value means nothing where ok is false; the loop reads it only for accepted texts.
    struct Case { const char* text; bool ok; double value; };
    // Dot and comma are the same separator, allowed once, with a digit needed on at least one
    // side: "5." and ",5" pass, "." does not. Exponents, hex, "inf" and "nan", which C's strtod
    // would take, are refused. So is "5%": a unit has to be removed before the text gets here.
    const Case cases[] = {
        { "1,5", true, 1.5 }, { "12", true, 12.0 }, { "-3", true, -3.0 }, { "+4.25", true, 4.25 },
        { "5.", true, 5.0 }, { ",5", true, 0.5 }, { " 7 ", true, 7.0 },
        { "1,5.0", false, 0 }, { "1..5", false, 0 }, { "1,,5", false, 0 }, { "--3", false, 0 }, { "3-", false, 0 },
        { "+-3", false, 0 }, { "1e3", false, 0 }, { "abc", false, 0 }, { "", false, 0 }, { "+", false, 0 },
        { "-", false, 0 }, { ".", false, 0 }, { "1 5", false, 0 }, { "inf", false, 0 }, { "nan", false, 0 },
        { "0x10", false, 0 }, { "5%", false, 0 },
    };

    for (const auto& c : cases)
    {
        const auto parsed = InteractiveSlider::parseNumber (c.text);
        // An ASSERT rather than an EXPECT: it leaves the test before an empty optional could be
        // dereferenced below.
        ASSERT_EQ (parsed.has_value(), c.ok) << "\"" << c.text << "\"";

        if (c.ok)
        {
            EXPECT_DOUBLE_EQ (*parsed, c.value) << "\"" << c.text << "\"";
        }
    }

    // A number too large for a double is rejected rather than read as infinity.
    EXPECT_FALSE (InteractiveSlider::parseNumber ("1" + juce::String::repeatedString ("0", 400)).has_value());
}

TEST (InteractiveSlider, ShiftSelectsTheFineDragExtentOnEveryEvent)
{
    Knob k (0.0, 1.0, "", plain());
    // JUCE counts drag sensitivity in pixels for the whole range, so the larger number is the
    // finer one: 3000 needs ten times the travel of 300.
    k.slider.normalDragExtent = 300;
    k.slider.fineDragExtent = 3000;

    struct Step { bool isDrag; juce::ModifierKeys mods; int expected; };
    const Step steps[] = {
        { false, leftButton, 300 },
        { true, leftWithShift, 3000 },   // Shift pressed mid-drag
        { true, leftWithShift, 3000 },
        { true, leftButton, 300 },       // and released again
        { false, leftWithShift, 3000 },
    };

    // The steps share one knob, so a setting left over from the step before would show. The fourth
    // must come back from 3000 to 300 although no new press has happened.
    for (const auto& s : steps)
    {
        if (s.isDrag)
            k.slider.mouseDrag (mouseEvent (k.slider, s.mods));
        else
            k.slider.mouseDown (mouseEvent (k.slider, s.mods));

        EXPECT_EQ (k.slider.getMouseDragSensitivity(), s.expected);
    }

    k.slider.mouseUp (mouseEvent (k.slider, {}));
}

TEST (InteractiveSlider, ValueTextHolds1500MsThenFadesIn33MsTicks)
{
    Knob k (0.0, 100.0, "", plain());
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 0.0f);

    // While the button is down no timer runs (interval 0), so the text stays for as long as the
    // press lasts. Only the release starts the hold.
    k.slider.mouseDown (mouseEvent (k.slider, leftButton));
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 1.0f);
    EXPECT_EQ (k.slider.getFadeTimerInterval(), 0);

    k.slider.mouseUp (mouseEvent (k.slider, {}));
    EXPECT_EQ (k.slider.getFadeTimerInterval(), InteractiveSlider::holdMs);
    EXPECT_FALSE (k.slider.isValueFading());
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 1.0f);

    // The first tick ends the hold and starts the fade clock.
    k.nowMs += 1500;
    // This tick only switches from hold to fade and takes the current time as the fade's start. No
    // fade time has passed yet, so the alpha is still 1.
    k.slider.timerCallback();
    EXPECT_TRUE (k.slider.isValueFading());
    EXPECT_EQ (k.slider.getFadeTimerInterval(), InteractiveSlider::fadeTickMs);
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 1.0f);

    const auto fadeStart = k.nowMs;

    // The alpha falls in a straight line over 500 ms. Tick 15 is at 495 ms, alpha 0.01, so the
    // timer must still be running.
    for (int tick = 1; tick <= 15; ++tick)
    {
        k.nowMs = fadeStart + 33 * tick;
        k.slider.timerCallback();
        EXPECT_NEAR (k.slider.getValueAlpha(), 1.0f - (float) (33 * tick) / 500.0f, 1.0e-6f) << "tick " << tick;
        EXPECT_EQ (k.slider.getFadeTimerInterval(), InteractiveSlider::fadeTickMs) << "tick " << tick;
    }

    // 16 ticks make 528 ms: past the 500 ms fade.
    k.nowMs = fadeStart + 33 * 16;
    // At 528 ms the line would give -0.056; the alpha stops at 0 and the timer is switched off.
    k.slider.timerCallback();
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 0.0f);
    EXPECT_EQ (k.slider.getFadeTimerInterval(), 0);
}

TEST (InteractiveSlider, PressDuringTheFadeShowsTheValueAgain)
{
    Knob k (0.0, 100.0, "", plain());
    k.slider.mouseDown (mouseEvent (k.slider, leftButton));
    k.slider.mouseUp (mouseEvent (k.slider, {}));
    // The clock has not moved since the release, yet this tick ends the hold: its length comes
    // from the timer's interval, not from comparing times.
    k.slider.timerCallback();
    k.nowMs += 250;
    // A single tick 250 ms later gives 0.5, so the fade follows elapsed time and not the number of
    // ticks. Late or dropped ticks do not stretch it.
    k.slider.timerCallback();
    ASSERT_NEAR (k.slider.getValueAlpha(), 0.5f, 1.0e-6f);

    // A press has to undo the whole fade state: alpha, fading flag and timer. A timer left running
    // would go on dimming the text under the user's finger.
    k.slider.mouseDown (mouseEvent (k.slider, leftButton));
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 1.0f);
    EXPECT_FALSE (k.slider.isValueFading());
    EXPECT_EQ (k.slider.getFadeTimerInterval(), 0);

    // A tuning knob always shows its value: release starts no hold.
    k.slider.alwaysShowValue = true;
    k.slider.mouseUp (mouseEvent (k.slider, {}));
    EXPECT_EQ (k.slider.getFadeTimerInterval(), 0);
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 1.0f);
}

TEST (InteractiveSlider, ValueTextOpacityFollowsTheFade)
{
    // Declared before the knob so that it is destroyed after it; the slider refers to this object
    // and does not own it.
    BlankKnobLook look;
    Knob k (0.0, 100.0, "", integerOnly());
    k.slider.setLookAndFeel (&look);
    k.slider.useFixedValueFont();
    k.slider.setValue (88.0, juce::dontSendNotification);

    EXPECT_EQ (maxAlphaOf (k.slider), 0) << "hidden before any touch";

    k.slider.mouseDown (mouseEvent (k.slider, leftButton));
    k.slider.mouseUp (mouseEvent (k.slider, {}));
    EXPECT_EQ (maxAlphaOf (k.slider), 255);

    k.slider.timerCallback();
    k.nowMs += 250;
    k.slider.timerCallback();
    // Half of 255 is 127.5; the margin of 2 allows for rounding while drawing.
    EXPECT_NEAR (maxAlphaOf (k.slider), 128, 2) << "half way through the fade";

    k.slider.alwaysShowValue = true;
    // The flag overrides the half-faded state at the next paint, with no mouse or timer event in
    // between.
    EXPECT_EQ (maxAlphaOf (k.slider), 255);

    openEditor (k.slider);
    // The snapshot includes child components, so 0 also requires that the newly opened, empty
    // editor paints nothing itself.
    EXPECT_EQ (maxAlphaOf (k.slider), 0) << "the inline editor replaces the value text";

    k.slider.dismissInlineEditor();
    k.slider.setLookAndFeel (nullptr);
}

TEST (InteractiveSlider, ValueFontFollowsKnobType)
{
    struct Case { const char* knobType; bool fixed; bool medium; };
    // "black", "white" and "blue" take the medium font; another type, or none, takes the other
    // one. The last row shows useFixedValueFont winning over "pink".
    const Case cases[] = { { "black", false, true }, { "white", false, true }, { "blue", false, true },
                           { "pink", false, false }, { "", false, false }, { "green", false, false },
                           { "pink", true, true } };

    const auto medium = zolv::fontMediumStrict (26.0f);
    const auto jost = zolv::fontJost (26.0f);
    // If both fonts fell back to the same typeface, the name comparisons below would pass whatever
    // the slider chose.
    ASSERT_NE (medium.getTypefaceName(), jost.getTypefaceName());

    for (const auto& c : cases)
    {
        Knob k (0.0, 1.0, "", plain());
        k.slider.valueFontSize = 26.0f;

        // For the empty type the property is left unset, so that row covers a knob without any
        // type.
        if (juce::String (c.knobType).isNotEmpty())
            k.slider.getProperties().set ("knob_type", c.knobType);

        if (c.fixed)
            k.slider.useFixedValueFont();

        const auto font = k.slider.getValueFont();
        EXPECT_EQ (font.getTypefaceName(), (c.medium ? medium : jost).getTypefaceName()) << c.knobType;
        EXPECT_FLOAT_EQ (font.getHeight(), 26.0f);
    }
}

//==============================================================================
TEST (InteractiveSlider, DoubleClickOpensACentredInlineEditor)
{
    Knob k (-24.0, 24.0, "dB", plain());
    k.slider.useFixedValueFont();
    k.slider.valueFontSize = 14.0f;
    k.slider.setValue (3.0, juce::dontSendNotification);
    // Raises the alpha to 1 first, so that the 0 checked below is the work of opening the editor
    // and not the untouched state.
    k.slider.showValueNow();

    auto* ed = openEditor (k.slider);
    ASSERT_NE (ed, nullptr);
    EXPECT_TRUE (k.slider.isInlineEditorOpen());
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 0.0f);
    EXPECT_DOUBLE_EQ (k.slider.getValueBeforeEdit(), 3.0);

    auto* label = k.slider.getInlineLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getParentComponent(), &k.slider);
    // Font height plus 2 pixels: 14 gives h = 16, so the label spans the full width from y = (80 -
    // 16) / 2 = 32.
    const auto h = juce::roundToInt (k.slider.getValueFont().getHeight()) + 2;
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, (80 - h) / 2, 80, h));
    // The field starts blank instead of holding the old value. Blank text is no number, so Return
    // on an untouched field keeps the value.
    EXPECT_TRUE (ed->getText().isEmpty());
    EXPECT_EQ (ed->findColour (juce::TextEditor::textColourId), juce::Colours::white);
    EXPECT_TRUE (ed->findColour (juce::TextEditor::backgroundColourId).isTransparent());
    EXPECT_EQ (ed->getJustificationType(), juce::Justification::centred);

    // Closing this way removes the label immediately: the child count is 0 without running the
    // message queue, unlike after Return.
    k.slider.dismissInlineEditor();
    EXPECT_FALSE (k.slider.isInlineEditorOpen());
    EXPECT_EQ (k.slider.getNumChildComponents(), 0);
    EXPECT_DOUBLE_EQ (k.slider.getValue(), 3.0);
}

TEST (InteractiveSlider, ReturnCommitsTheTypedValue)
{
    struct Case { const char* typed; double expected; int notifications; };
    // A notification is due only when the value really changes. "99" is clamped to 24 and counts
    // once; "garbage" falls back to 3 and "3" equals the old value, so neither notifies.
    const Case cases[] = { { "-6.5", -6.5, 1 }, { "12dB", 12.0, 1 }, { "99", 24.0, 1 },
                           { "garbage", 3.0, 0 }, { "3", 3.0, 0 } };

    for (const auto& c : cases)
    {
        Knob k (-24.0, 24.0, "dB", plain());
        k.slider.setValue (3.0, juce::dontSendNotification);
        int notifications = 0;
        k.slider.onValueChange = [&] { ++notifications; };

        auto* ed = openEditor (k.slider);
        ASSERT_NE (ed, nullptr);

        // Typed key by key, so the text takes the editor's normal input path. The check after the
        // loop makes sure no character was dropped before Return is judged.
        for (auto ch : juce::String (c.typed))
            ed->keyPressed (juce::KeyPress (0, {}, ch));

        ASSERT_EQ (ed->getText(), c.typed);
        press (*ed, juce::KeyPress::returnKey);

        EXPECT_DOUBLE_EQ (k.slider.getValue(), c.expected) << c.typed;
        EXPECT_EQ (notifications, c.notifications) << c.typed;
        EXPECT_FALSE (k.slider.isInlineEditorOpen()) << c.typed;
        EXPECT_EQ (k.slider.getInlineLabel(), nullptr);

        // The new value shows for 1.5 s, then fades.
        EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 1.0f);
        EXPECT_EQ (k.slider.getFadeTimerInterval(), InteractiveSlider::holdMs);

        // The label is the parent of the editor whose key handler is closing it, so deleting it
        // there would destroy objects still in use; deletion waits for the queue. The value is
        // checked again afterwards because the late clean-up must not alter it.
        runPendingMessages();
        EXPECT_EQ (k.slider.getNumChildComponents(), 0) << "the closed label is deleted afterwards";
        EXPECT_DOUBLE_EQ (k.slider.getValue(), c.expected) << c.typed;
    }
}

TEST (InteractiveSlider, EscapeRestoresTheValueHeldAtOpening)
{
    Knob k (-24.0, 24.0, "dB", plain());
    k.slider.setValue (3.0, juce::dontSendNotification);

    auto* ed = openEditor (k.slider);
    ASSERT_NE (ed, nullptr);

    // The host moves the parameter while the field is open.
    k.slider.setValue (10.0, juce::sendNotificationSync);
    // Three different values are now in play: 3 at opening, 10 from the host and -7 typed. Ending
    // at 3 shows that Escape restores the opening value and does more than drop the text.
    ed->setText ("-7", false);
    press (*ed, juce::KeyPress::escapeKey);
    runPendingMessages();

    EXPECT_FALSE (k.slider.isInlineEditorOpen());
    EXPECT_DOUBLE_EQ (k.slider.getValue(), 3.0);
    EXPECT_FLOAT_EQ (k.slider.getValueAlpha(), 1.0f);
    EXPECT_EQ (k.slider.getFadeTimerInterval(), InteractiveSlider::holdMs);
    EXPECT_EQ (k.slider.getNumChildComponents(), 0);
}

TEST (InteractiveSlider, ClickingElsewhereDiscardsTheEdit)
{
    Knob k (-24.0, 24.0, "dB", plain());
    k.slider.setValue (3.0, juce::dontSendNotification);

    auto* ed = openEditor (k.slider);
    ASSERT_NE (ed, nullptr);
    ed->setText ("12", false);

    // What the framework does with a click outside the modal label.
    static_cast<juce::Component*> (k.slider.getInlineLabel())->inputAttemptWhenModal();
    runPendingMessages();

    // The typed 12 is a valid value within the range, so staying at 3 means the edit was discarded
    // and not rejected as bad input.
    EXPECT_FALSE (k.slider.isInlineEditorOpen());
    EXPECT_DOUBLE_EQ (k.slider.getValue(), 3.0);
}

TEST (InteractiveSlider, SecondDoubleClickWhileEditingDoesNothing)
{
    Knob k (-24.0, 24.0, "dB", plain());
    k.slider.setValue (3.0, juce::dontSendNotification);

    auto* ed = openEditor (k.slider);
    ASSERT_NE (ed, nullptr);
    auto* label = k.slider.getInlineLabel();
    ed->setText ("5", false);
    // With 3 at opening, 5 typed and 8 held now, the checks can tell the sources apart: a second
    // double-click that started over would clear the "5" or record 8 as the value to restore.
    k.slider.setValue (8.0, juce::dontSendNotification);

    EXPECT_EQ (openEditor (k.slider), ed);
    EXPECT_EQ (k.slider.getInlineLabel(), label);
    EXPECT_EQ (k.slider.getNumChildComponents(), 1);
    EXPECT_EQ (ed->getText(), "5") << "the typed text survives";
    EXPECT_DOUBLE_EQ (k.slider.getValueBeforeEdit(), 3.0);

    press (*ed, juce::KeyPress::returnKey);
    EXPECT_DOUBLE_EQ (k.slider.getValue(), 5.0);
}

TEST (InteractiveSlider, DisabledKnobOpensNoEditor)
{
    Knob k (-24.0, 24.0, "dB", plain());
    k.slider.setEnabled (false);
    // The handler is called directly, past any filtering of input by the framework, so the refusal
    // has to come from the slider.
    EXPECT_EQ (openEditor (k.slider), nullptr);
    EXPECT_FALSE (k.slider.isInlineEditorOpen());
}

TEST (InteractiveSlider, DeletingTheKnobWithAnOpenEditorIsSafe)
{
    auto k = std::make_unique<Knob> (-24.0, 24.0, "dB", plain());
    ASSERT_NE (openEditor (k->slider), nullptr);
    // Destroys the slider while its label and editor are still open. Running the queue afterwards
    // delivers what was posted before, which must not reach the deleted objects.
    k.reset();
    runPendingMessages();

    // And with a closed label still waiting for its deferred deletion.
    k = std::make_unique<Knob> (-24.0, 24.0, "dB", plain());
    auto* ed = openEditor (k->slider);
    ASSERT_NE (ed, nullptr);
    // Return closes the editor but leaves the label's deletion in the queue; the knob then goes
    // first, so the pending message has to cope with a label whose slider is gone.
    press (*ed, juce::KeyPress::returnKey);
    k.reset();
    runPendingMessages();
    // There is no value left to compare: the test passes by getting here without a crash.
    SUCCEED();
}

/*
 * Drives a BarButton directly, with no window and no real waiting. Mouse and key events are handed
 * straight to its handlers, time is a number the test advances before calling timerCallback, and
 * asynchronous messages are pumped by hand before clicks are counted. Appearance is checked by
 * rendering the button into an image and sampling pixels, or by asking it for its colours and text
 * area. Most tests run a table of cases and build a fresh button for each, so no state carries
 * over between cases.
 */
#include "widgets/BarButton.h"
#include "look/Colours.h"
#include "look/Fonts.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own message-queue step (Linux); runs the asynchronous messages posted so far.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using zolv::BarButton;

// Stops as soon as the queue is empty; the limit of 100 keeps a message that reposts itself from
// hanging the test.
void runPendingMessages()
{
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// Builds a single, undragged click event at (5, 5), inside the button. The tests pass empty
// modifiers for a release, so the handler cannot learn from mouseUp which button had been pressed.
juce::MouseEvent mouseEvent (juce::Component& target, juce::ModifierKeys mods)
{
    const juce::Point<float> pos { 5.0f, 5.0f };
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, pos, now, 1, false };
}

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** A button with a controllable clock and a click counter. */
struct TestButton
{
    // The clock and click callbacks capture this, so the object must stay where it was built. A
    // test moves time by changing nowMs; the button notices only at its next event or
    // timerCallback.
    explicit TestButton (const juce::String& text = {})
        : button (text, zolv::fontMediumStrict (16.0f))
    {
        button.setSize (120, 40);
        button.setVisible (true);
        button.setClock ([this] { return nowMs; });
        button.onClick = [this] { ++clicks; };
    }

    BarButton button;
    juce::uint32 nowMs = 100000;
    int clicks = 0;
};

// Renders at scale 1, so x and y are plain component coordinates. Pixels outside the button's
// drawing remain transparent.
juce::Colour pixelAt (juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
}

::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // The tolerance applies to each channel separately, alpha included, and absorbs the rounding
    // of blended colours.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

// The expected easing curve: 0 gives 0, 0.5 gives 0.25 * 2 = 0.5, and 1 gives 1. At 48 of 150 ms,
// t is 0.32 and the result about 0.242.
float smoothstep (float t) { return t * t * (3.0f - 2.0f * t); }
} // namespace

//==============================================================================
TEST (BarButton, RightPressRunsOnRightClickAndNeverClicks)
{
    struct Case { bool triggerOnMouseDown; bool clickTogglesState; bool withCallback; };
    // Triggering on mouse down and toggling on click are the two settings through which a press
    // could leak into a click, so they are tried alone and together. The last two cases have no
    // callback: the right press must still be swallowed.
    const Case cases[] = { { false, false, true }, { true, false, true }, { false, true, true },
                           { true, true, false }, { false, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "trigger on down " << c.triggerOnMouseDown << ", toggles "
                                         << c.clickTogglesState << ", callback " << c.withCallback);
        TestButton t ("A");
        t.button.setTriggeredOnMouseDown (c.triggerOnMouseDown);
        t.button.setClickingTogglesState (c.clickTogglesState);

        int rightClicks = 0;
        bool sawRightButton = false;

        if (c.withCallback)
            t.button.onRightClick = [&] (const juce::MouseEvent& e)
            {
                ++rightClicks;
                // The release event carries no modifiers, so this is true only if the callback is
                // given an event from while the button was held.
                sawRightButton = e.mods.isRightButtonDown();
            };

        t.button.mouseDown (mouseEvent (t.button, rightButton));
        t.button.mouseDrag (mouseEvent (t.button, rightButton));
        EXPECT_FALSE (t.button.isDown());
        t.button.mouseUp (mouseEvent (t.button, {}));
        // A click posted asynchronously would otherwise arrive after the checks and go unnoticed.
        runPendingMessages();

        EXPECT_EQ (t.clicks, 0);
        EXPECT_FALSE (t.button.getToggleState());
        EXPECT_EQ (rightClicks, c.withCallback ? 1 : 0);
        EXPECT_EQ (sawRightButton, c.withCallback);
        EXPECT_FLOAT_EQ (t.button.getHoverTarget(), 1.0f) << "a press highlights the button";
    }
}

TEST (BarButton, LeftPressStillClicksAfterARightPress)
{
    TestButton t ("A");
    // With this setting the click belongs to the press, so the left release that follows must not
    // add a second one. Whatever the button remembers of the right press must be gone after its
    // release, or the left press would be swallowed too.
    t.button.setTriggeredOnMouseDown (true);
    int rightClicks = 0;
    t.button.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };

    t.button.mouseDown (mouseEvent (t.button, rightButton));
    t.button.mouseUp (mouseEvent (t.button, {}));
    t.button.mouseDown (mouseEvent (t.button, leftButton));
    t.button.mouseUp (mouseEvent (t.button, {}));

    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (t.clicks, 1);
}

TEST (BarButton, HoverFollowsTheSmoothstepOver150Ms)
{
    TestButton t;
    const auto start = t.nowMs;

    t.button.mouseEnter (mouseEvent (t.button, {}));
    // The animation counts as running from the enter event itself, before any timer step.
    EXPECT_TRUE (t.button.isHoverAnimating());

    // The amount depends on the time since the enter event, not on the number of timer steps, so
    // the uneven spacing does not matter. The ends matter most: 0 ms gives 0 while still
    // animating, and 149 ms is not finished yet.
    for (const int ms : { 0, 16, 32, 48, 75, 96, 128, 149 })
    {
        t.nowMs = start + (juce::uint32) ms;
        t.button.timerCallback();
        EXPECT_NEAR (t.button.getHoverAmount(), smoothstep ((float) ms / 150.0f), 1.0e-5f) << ms << " ms";
        EXPECT_TRUE (t.button.isHoverAnimating()) << ms << " ms";
    }

    // Exactly 150 ms is the end: the amount is 1 and the animation stops.
    t.nowMs = start + 150;
    t.button.timerCallback();
    EXPECT_FLOAT_EQ (t.button.getHoverAmount(), 1.0f);
    EXPECT_FALSE (t.button.isHoverAnimating());

    // Leaving halfway through the way back down starts from where it is.
    t.button.mouseExit (mouseEvent (t.button, {}));
    const auto exitStart = t.nowMs;
    // The fade out starts at 1 and is halfway after 75 ms: 1 - smoothstep (0.5) = 0.5.
    t.nowMs = exitStart + 75;
    t.button.timerCallback();
    EXPECT_NEAR (t.button.getHoverAmount(), 0.5f, 1.0e-5f);

    // Entering again in mid-fade must continue from 0.5 without a jump, and with a full 150 ms
    // ahead of it.
    t.button.mouseEnter (mouseEvent (t.button, {}));
    t.nowMs += 75;
    t.button.timerCallback();
    EXPECT_NEAR (t.button.getHoverAmount(), 0.75f, 1.0e-5f) << "0.5 + (1 - 0.5) * smoothstep (0.5)";
}

TEST (BarButton, HeldHighlightSurvivesMouseExitUntilReleased)
{
    TestButton t;
    // Moves the clock by one whole animation and then steps once, which finishes a running fade.
    // The clock has to move first, as the step reads it.
    const auto settle = [&t]
    {
        t.nowMs += 150;
        t.button.timerCallback();
    };

    t.button.setHighlightHeld (true);
    settle();
    EXPECT_FLOAT_EQ (t.button.getHoverAmount(), 1.0f);

    // Without the hold, this exit would start a fade to 0 that settle would complete.
    t.button.mouseEnter (mouseEvent (t.button, {}));
    t.button.mouseExit (mouseEvent (t.button, {}));
    settle();
    EXPECT_FLOAT_EQ (t.button.getHoverAmount(), 1.0f) << "held while the callout is open";

    t.button.releaseHighlight();
    EXPECT_FALSE (t.button.isHighlightHeld());
    settle();
    EXPECT_FLOAT_EQ (t.button.getHoverAmount(), 0.0f);

    // Releasing a highlight that is not held starts nothing.
    t.button.setHoverAmountNow (0.6f);
    // An amount between the two ends shows a wrong start either way: a fade in or a fade out would
    // both leave 0.6.
    t.button.releaseHighlight();
    EXPECT_FALSE (t.button.isHoverAnimating());
    EXPECT_FLOAT_EQ (t.button.getHoverAmount(), 0.6f);
}

TEST (BarButton, SpaceAndReturnDoNotClick)
{
    for (const auto key : { juce::KeyPress::spaceKey, juce::KeyPress::returnKey })
    {
        TestButton t ("A");
        // False means the key was not consumed, so it stays available to other handlers.
        EXPECT_FALSE (t.button.keyPressed (juce::KeyPress (key)));
        runPendingMessages();
        EXPECT_EQ (t.clicks, 0) << "key " << key;
    }

    // The framework's plain button does click on Return; the same message pump shows it.
    juce::TextButton plain ("plain");
    int plainClicks = 0;
    plain.onClick = [&] { ++plainClicks; };
    // The call goes through the base class because keyPressed is not public in the button class;
    // being virtual, it still runs the button's own handler. The click is posted, so it is counted
    // only after the pump.
    EXPECT_TRUE (static_cast<juce::Component&> (plain).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    runPendingMessages();
    EXPECT_EQ (plainClicks, 1);
}

TEST (BarButton, FillOfEachStyleAtHover0And1)
{
    const juce::Colour accent { 0xFFD368ACu };
    const juce::Colour modeFill { 0xFF4F6C74u };
    const juce::Colour grey { 0xFF4C4C4Cu };
    const juce::Colour white = juce::Colours::white;

    struct Case
    {
        const char* name;
        std::function<void (BarButton&)> setUp;
        float hover;
        juce::Colour expected;
    };

    // The mode look is chosen through a component property, the palette and header looks through
    // setters; a button given none of them is the plain one.
    const auto mode = [] (BarButton& b) { b.getProperties().set ("role", "mode"); };
    const auto palette = [] (BarButton& b) { b.setPaletteStyle (true); };
    const auto header = [] (BarButton& b) { b.setHeaderStyle (true); };
    const auto plain = [] (BarButton&) {};

    // Overlaying 30 % white moves a channel 0.3 of the way to 255: the red of the mode fill goes
    // from 79 to about 132. Interpolating is different: at half hover the palette red lies midway
    // between 45 and 211, at 128. The disabled cases are drawn at full hover and expect the
    // resting fill, so hover must have no effect there. The hoverARGB property is stored as a
    // signed int with the same 32 bits.
    const Case cases[] = {
        { "mode off", mode, 0.0f, modeFill },
        { "mode off", mode, 1.0f, modeFill.overlaidWith (white.withAlpha (0.3f)) },
        { "mode on", [&] (BarButton& b) { mode (b); b.setToggleState (true, juce::dontSendNotification); }, 0.0f, accent },
        { "mode selected", [&] (BarButton& b) { mode (b); b.setSelected (true); }, 1.0f, accent.overlaidWith (white.withAlpha (0.3f)) },
        { "mode disabled", [&] (BarButton& b) { mode (b); b.setEnabled (false); }, 1.0f, modeFill },
        { "palette", palette, 0.0f, juce::Colour (0xFF2D2D2Du) },
        { "palette, no hover colour", palette, 1.0f, juce::Colour (0xFF2D2D2Du) },
        { "palette, blend always", [&] (BarButton& b) { palette (b); b.setBlendHoverAlways (true); }, 1.0f, accent },
        { "palette, blend always", [&] (BarButton& b) { palette (b); b.setBlendHoverAlways (true); }, 0.5f,
          juce::Colour (0xFF2D2D2Du).interpolatedWith (accent, 0.5f) },
        { "palette, hoverARGB", [&] (BarButton& b) { palette (b); b.getProperties().set ("hoverARGB", (int) 0xFFDC91C2u); }, 1.0f,
          juce::Colour (0xFFDC91C2u) },
        { "palette, custom", [&] (BarButton& b) { palette (b); b.setColours (juce::Colour (0xFF102030u), white); }, 0.0f,
          juce::Colour (0xFF102030u) },
        { "palette, disabled", [&] (BarButton& b) { palette (b); b.setBlendHoverAlways (true); b.setEnabled (false); }, 1.0f,
          juce::Colour (0xFF2D2D2Du) },
        { "header", header, 0.0f, juce::Colour (0xFF383838u) },
        { "header", header, 1.0f, juce::Colour (0xFF4C4C4Cu) },
        { "header, disabled", [&] (BarButton& b) { header (b); b.setEnabled (false); }, 1.0f, juce::Colour (0xFF383838u) },
        { "plain", plain, 0.0f, grey },
        { "plain", plain, 1.0f, grey.overlaidWith (white.withAlpha (BarButton::plainHoverTintAlpha)) },
        { "plain, accent tint", [] (BarButton& b) { b.setAccentHoverTint (true); }, 1.0f,
          grey.overlaidWith (accent.withAlpha (BarButton::plainHoverTintAlpha)) },
    };

    for (const auto& c : cases)
    {
        TestButton t; // no text: the sampled pixel shows the fill alone
        c.setUp (t.button);
        // Sets the amount outright, so the picture does not depend on a fade or the clock.
        t.button.setHoverAmountNow (c.hover);
        EXPECT_TRUE (coloursMatch (pixelAt (t.button, 60, 4), c.expected)) << c.name << " at hover " << c.hover;
    }
}

TEST (BarButton, TextColourOfEachStyle)
{
    const juce::Colour light { 0xFFF2F0E9u };
    const juce::Colour dark { 0xFF1C1C1Cu };
    const juce::Colour white = juce::Colours::white;

    struct Case
    {
        const char* name;
        std::function<void (BarButton&)> setUp;
        juce::Colour expected;
    };

    const auto mode = [] (BarButton& b) { b.getProperties().set ("role", "mode"); };
    const auto palette = [] (BarButton& b) { b.setPaletteStyle (true); };
    const auto header = [] (BarButton& b) { b.setHeaderStyle (true); };

    // The cases also fix which setting wins: light text beats a custom text colour, and being
    // disabled beats selection and light text. Hover alone does not lighten the header text.
    const Case cases[] = {
        { "mode off", mode, dark },
        { "mode on", [&] (BarButton& b) { mode (b); b.setToggleState (true, juce::dontSendNotification); }, light },
        { "mode light text", [&] (BarButton& b) { mode (b); b.setLightText (true); }, light },
        { "mode on, disabled", [&] (BarButton& b) { mode (b); b.setSelected (true); b.setEnabled (false); }, dark },
        { "palette", palette, white },
        { "palette custom", [&] (BarButton& b) { palette (b); b.setColours (white, juce::Colour (0xFF00FF00u)); }, juce::Colour (0xFF00FF00u) },
        { "palette custom, light text", [&] (BarButton& b) { palette (b); b.setColours (white, juce::Colour (0xFF00FF00u)); b.setLightText (true); }, white },
        { "palette disabled", [&] (BarButton& b) { palette (b); b.setEnabled (false); }, dark },
        { "header, hovered but not on", [&] (BarButton& b) { header (b); b.setHoverAmountNow (1.0f); }, dark },
        { "header selected", [&] (BarButton& b) { header (b); b.setSelected (true); }, light },
        { "header light text", [&] (BarButton& b) { header (b); b.setLightText (true); }, light },
        { "plain", [] (BarButton&) {}, dark },
        { "plain light text, disabled parent", [] (BarButton& b) { b.setLightText (true); }, dark },
    };

    for (const auto& c : cases)
    {
        TestButton t ("W");
        juce::Component parent;
        // The button needs a parent so that one case can disable it from above: a component counts
        // as disabled when its parent is.
        parent.addAndMakeVisible (t.button);
        c.setUp (t.button);

        // The case name selects this step, so renaming that case would change what it tests.
        if (juce::String (c.name).contains ("disabled parent"))
            parent.setEnabled (false);

        EXPECT_EQ (t.button.getAppearance (false, false).text, c.expected) << c.name;
    }

    // The drawn glyphs carry that colour: hovering a header button that is not on
    // keeps the dark text while the fill lightens.
    TestButton t ("W");
    // Large bold strokes contain pixels wholly covered by the text colour, not just blended edges.
    t.button.setFont (zolv::fontBoldStrict (36.0f));
    t.button.setHeaderStyle (true);
    t.button.setHoverAmountNow (1.0f);
    const auto image = t.button.createComponentSnapshot (t.button.getLocalBounds(), true, 1.0f);
    const juce::Colour fill { 0xFF4C4C4Cu };

    // Searches for the opaque pixel farthest from the fill, as the sum of the three channel
    // differences. Blended edges lie between fill and text, so the winner is the pure text colour:
    // dark text is 3 * 48 = 144 away. Light text would be 487 away and win if drawn. With no text
    // at all the result stays the fill, and the check fails.
    juce::Colour farthest = fill;
    int farthestDistance = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto d = std::abs (p.getRed() - fill.getRed()) + std::abs (p.getGreen() - fill.getGreen())
                         + std::abs (p.getBlue() - fill.getBlue());

            // Pixels that are not fully opaque are skipped, so that a transparent corner is not
            // mistaken for dark text.
            if (p.getAlpha() == 255 && d > farthestDistance)
                farthest = p, farthestDistance = d;
        }

    EXPECT_TRUE (coloursMatch (farthest, dark, 3));
}

TEST (BarButton, CornerFlagsShapeTheFill)
{
    struct Case { float radius; bool tl, tr, bl, br; bool topLeftFilled, topRightFilled, bottomLeftFilled; };
    // The flags run top left, top right, bottom left, bottom right. Rounding needs both a radius
    // and a flag; the mixed cases show that each flag acts on its own corner.
    const Case cases[] = {
        { 12.0f, true, true, true, true, false, false, false },
        { 12.0f, false, false, false, false, true, true, true },   // no corner flagged: a plain rectangle
        { 0.0f, true, true, true, true, true, true, true },        // no radius: a plain rectangle
        { 12.0f, true, false, false, false, false, true, true },
        { 12.0f, false, false, true, true, true, true, false },
    };

    for (const auto& c : cases)
    {
        TestButton t;
        t.button.setHeaderStyle (true);
        t.button.setCornerRadius (c.radius);
        t.button.setRoundedCorners (c.tl, c.tr, c.bl, c.br);

        const auto image = t.button.createComponentSnapshot (t.button.getLocalBounds(), true, 1.0f);
        // A square corner covers its corner pixel; a 12 px rounding leaves it (nearly) empty.
        const auto filled = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 200; };

        SCOPED_TRACE (testing::Message() << "radius " << c.radius << " flags " << c.tl << c.tr << c.bl << c.br);
        EXPECT_EQ (filled (0, 0), c.topLeftFilled);
        EXPECT_EQ (filled (119, 0), c.topRightFilled);
        EXPECT_EQ (filled (0, 39), c.bottomLeftFilled);
        EXPECT_TRUE (filled (60, 20));
    }
}

TEST (BarButton, OutlineIsDrawnInsideTheBounds)
{
    TestButton t;
    t.button.setPaletteStyle (true);
    // A white fill and no text leave the outline as the only thing that can darken a sampled
    // pixel.
    t.button.setColours (juce::Colours::white, juce::Colours::white);
    t.button.setOutlined (true);

    // The 1 px line is centred on y = 1, so it shares rows 0 and 1 half and half.
    const auto halfway = juce::Colours::white.interpolatedWith (juce::Colour (0xFF1C1C1Cu), 0.5f);
    EXPECT_TRUE (coloursMatch (pixelAt (t.button, 60, 0), halfway, 4));
    EXPECT_TRUE (coloursMatch (pixelAt (t.button, 60, 1), halfway, 4));
    EXPECT_TRUE (coloursMatch (pixelAt (t.button, 60, 2), juce::Colours::white));
    EXPECT_TRUE (coloursMatch (pixelAt (t.button, 0, 20), halfway, 4));
    EXPECT_TRUE (coloursMatch (pixelAt (t.button, 60, 20), juce::Colours::white));
}

TEST (BarButton, PresetDisplayTextTooWideGetsAnEightPixelInset)
{
    struct Case { const char* text; bool presetDisplay; int textInset; int expectedInset; };
    // The automatic 8 px apply only to a preset display whose text does not fit; a larger inset
    // set by hand stays (16), and so does a small one when the text fits (4).
    const Case cases[] = {
        { "A very long preset name that cannot fit", true, 0, 8 },
        { "A very long preset name that cannot fit", true, 16, 16 },
        { "A very long preset name that cannot fit", false, 0, 0 },
        { "Kit", true, 0, 0 },
        { "Kit", true, 4, 4 },
    };

    for (const auto& c : cases)
    {
        TestButton t (c.text);
        t.button.getProperties().set ("isPresetDisplay", c.presetDisplay);
        t.button.setTextInset (c.textInset);
        // The inset is taken from both sides: 8 gives x = 8 and a width of 120 - 16 = 104.
        EXPECT_EQ (t.button.getTextArea(), juce::Rectangle<int> (c.expectedInset, 0, 120 - 2 * c.expectedInset, 40)) << c.text;
    }

    TestButton narrow ("Long text");
    // An inset of 8 on both sides of 10 px would give a width of -6; the text area must stop at 0.
    narrow.button.setSize (10, 40);
    narrow.button.getProperties().set ("isPresetDisplay", true);
    EXPECT_EQ (narrow.button.getTextArea().getWidth(), 0) << "an inset wider than the button leaves no width";
}

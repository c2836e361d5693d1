/*
 * Steps an EphemeralOverlay by calling its timer callback directly, so tick counts, alphas and
 * phases can be checked exactly and without waiting. Some tests start fades on the overlay itself;
 * others go through ButtonFlash, which places the overlay over a button and starts the pulse.
 * Scene supplies the nested parents that this placement depends on. The recurring arithmetic is 60
 * ticks a second, each phase rounded up to whole ticks, and alphas rounded to steps of 1/255.
 */
#include "widgets/BarButton.h"
#include "widgets/ButtonFlash.h"
#include "widgets/EphemeralOverlay.h"
#include "look/Fonts.h"

#include <gtest/gtest.h>

namespace
{
using zolv::BarButton;
using zolv::EphemeralOverlay;

/** The editor-like parent of the tests: a header button inside a panel. */
struct Scene
{
    Scene()
    {
        // Components start invisible, and getComponentAt() passes over invisible ones, so the hit
        // tests need the whole chain shown. The panel's offset of 100, 100 makes a mix-up of panel
        // and editor coordinates show.
        editor.setSize (880, 416);
        editor.setVisible (true); // visible, never on a desktop
        editor.addAndMakeVisible (panel);
        panel.setBounds (100, 100, 400, 200);
        panel.addAndMakeVisible (button);
        button.setBounds (20, 30, 128, 32);
        button.onClick = [this] { ++clicks; };
    }

    // Members are destroyed in reverse order, so the overlay and the button go before the panel
    // and editor that hold them.
    juce::Component editor, panel;
    BarButton button { "B", zolv::fontMediumStrict (18.0f) };
    EphemeralOverlay overlay;
    int clicks = 0;
};

/** Runs the overlay's timer ticks until it stops, recording the alpha after each. */
std::vector<float> runToEnd (EphemeralOverlay& overlay, int maxTicks = 1000)
{
    std::vector<float> alphas;

    // The cap keeps an overlay that never stops from hanging the test; the run then ends with 1000
    // alphas and fails the caller's size check.
    while (overlay.isAnimating() && (int) alphas.size() < maxTicks)
    {
        overlay.timerCallback();
        alphas.push_back (overlay.getAlpha());
    }

    return alphas;
}

bool isWholeStep (float alpha)
{
    // 102 / 255 gives a distance of 0 from a whole step, while an unrounded 0.41 gives 104.55 and
    // fails. The small tolerance only absorbs float error.
    const auto steps = alpha * 255.0f;
    return std::abs (steps - std::round (steps)) < 1.0e-3f;
}

int countPeaks (const std::vector<float>& alphas)
{
    int peaks = 0;

    // Counts strict local maxima, so the first and last entries and flat tops do not count.
    // Writing i + 1 < size avoids the wrap that size - 1 would cause on an empty list.
    for (size_t i = 1; i + 1 < alphas.size(); ++i)
        if (alphas[i] > alphas[i - 1] && alphas[i] > alphas[i + 1])
            ++peaks;

    return peaks;
}
} // namespace

//==============================================================================
TEST (EphemeralOverlay, StartsHiddenTransparentAndDeafToTheMouse)
{
    EphemeralOverlay overlay;
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.0f);

    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (overlay.getColour(), juce::Colours::white.withAlpha ((juce::uint8) 0x33));
}

TEST (EphemeralOverlay, PulsesLastTheirTicksAndStayQuantised)
{
    struct Case
    {
        const char* name;
        std::function<void (Scene&)> play;
        size_t ticks;
        int peaks;
        float peak;
        juce::Colour colour;
    };

    // The slot flash is two pulses of 4 + 16 ticks, hence 40 ticks and two peaks. A strength of
    // 1.7 is limited to 1. The preset flash calls startPulse() directly, which sets no colour, so
    // the overlay's initial one is expected.
    const Case cases[] = {
        // 60 ms in: 4 ticks of 1/60 s; 260 ms out: 16 ticks.
        { "click flash", [] (Scene& s) { zolv::ButtonFlash::flashButton (s.overlay, s.button, 0.4f, s.editor); },
          20, 1, 0.4f, juce::Colours::white },
        { "strength above 1", [] (Scene& s) { zolv::ButtonFlash::flashButton (s.overlay, s.button, 1.7f, s.editor); },
          20, 1, 1.0f, juce::Colours::white },
        { "slot flash", [] (Scene& s) { zolv::ButtonFlash::flashSlotButton (s.overlay, s.button, s.editor); },
          40, 2, 0.4f, juce::Colour (0xFFB84444u) },
        // The preset-loaded flash: 50 ms in (3 ticks), 300 ms out (18 ticks).
        { "preset flash", [] (Scene& s) { s.overlay.startPulse (50, 300, 0.4f, 1); }, 21, 1, 0.4f,
          juce::Colours::white.withAlpha ((juce::uint8) 0x33) },
    };

    for (const auto& c : cases)
    {
        Scene s;
        c.play (s);
        // Before the first tick the overlay is already visible but still at alpha 0, so the pulse
        // starts without a jump.
        EXPECT_TRUE (s.overlay.isVisible()) << c.name;
        EXPECT_TRUE (s.overlay.isAnimating()) << c.name;
        EXPECT_FLOAT_EQ (s.overlay.getAlpha(), 0.0f) << c.name;

        const auto alphas = runToEnd (s.overlay);
        EXPECT_EQ (alphas.size(), c.ticks) << c.name;
        EXPECT_EQ (countPeaks (alphas), c.peaks) << c.name;
        // Half a step is the most that rounding to 1/255 can move the peak.
        EXPECT_NEAR (*std::max_element (alphas.begin(), alphas.end()), c.peak, 0.5f / 255.0f) << c.name;
        EXPECT_FLOAT_EQ (alphas.back(), 0.0f) << c.name;
        EXPECT_FALSE (s.overlay.isVisible()) << c.name;
        EXPECT_EQ (s.overlay.getColour(), c.colour) << c.name;

        for (auto a : alphas)
            EXPECT_TRUE (isWholeStep (a)) << c.name << ": alpha " << a;
    }
}

TEST (EphemeralOverlay, EachTickAdvancesExactlyOneSixtiethOfASecond)
{
    EphemeralOverlay overlay;
    overlay.startPulse (60, 260, 0.4f, 1);

    // Fade-in: alpha = 0.4 * (n / 60) / 0.06, quantised to 1/255.
    for (int n = 1; n <= 3; ++n)
    {
        overlay.timerCallback();
        // For n = 3 this is 0.4 * 0.05 / 0.06 * 255 = 85, so 85 / 255.
        const auto expected = (float) juce::roundToInt (0.4 * (n / 60.0) / 0.06 * 255.0) / 255.0f;
        EXPECT_FLOAT_EQ (overlay.getAlpha(), expected) << "tick " << n;
        EXPECT_EQ (overlay.getPhase(), EphemeralOverlay::fadingIn);
    }

    // Four ticks are 66.7 ms, past the 60 ms fade-in, so the alpha is held at 0.4 and the phase
    // changes within the same tick.
    overlay.timerCallback();
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 102.0f / 255.0f) << "0.4 reached on the fourth tick";
    EXPECT_EQ (overlay.getPhase(), EphemeralOverlay::fadingOut);

    overlay.timerCallback();
    // The 6.7 ms overshoot is not carried over: the fade-out counts from a full tick of its own,
    // giving 0.936 * 102 = 95.5, rounded to 95.
    const auto expected = (float) juce::roundToInt ((1.0 - (1 / 60.0) / 0.26) * 0.4 * 255.0) / 255.0f;
    EXPECT_FLOAT_EQ (overlay.getAlpha(), expected);
}

TEST (EphemeralOverlay, RestartWhileRunningBeginsAgainFromZero)
{
    Scene s;
    zolv::ButtonFlash::flashButton (s.overlay, s.button, 0.4f, s.editor);

    // Four ticks in and two out, so the restart interrupts a fade-out with alpha left over.
    for (int i = 0; i < 6; ++i)
        s.overlay.timerCallback();

    ASSERT_GT (s.overlay.getAlpha(), 0.0f);

    zolv::ButtonFlash::flashSlotButton (s.overlay, s.button, s.editor);
    EXPECT_FLOAT_EQ (s.overlay.getAlpha(), 0.0f);
    EXPECT_EQ (s.overlay.getPhase(), EphemeralOverlay::fadingIn);
    EXPECT_EQ (s.overlay.getRepeatCount(), 2);
    // The full 40 ticks show that neither elapsed time nor the old repeat count survives the
    // restart.
    EXPECT_EQ (runToEnd (s.overlay).size(), 40u);
}

TEST (EphemeralOverlay, NeverTakesAMouseClick)
{
    Scene s;
    zolv::ButtonFlash::flashButton (s.overlay, s.button, 0.4f, s.editor);
    s.overlay.timerCallback();

    ASSERT_EQ (s.overlay.getParentComponent(), &s.panel);
    ASSERT_TRUE (s.overlay.isVisible());
    ASSERT_EQ (s.overlay.getBounds(), s.button.getBounds());

    // The overlay lies on top, yet the component under the point is the button.
    EXPECT_GT (s.panel.getIndexOfChildComponent (&s.overlay), s.panel.getIndexOfChildComponent (&s.button));
    EXPECT_EQ (s.panel.getComponentAt (s.button.getBounds().getCentre()), &s.button);
    // The same point in editor coordinates: 100 + 20 + 64 = 184 across and 100 + 30 + 16 = 146
    // down.
    EXPECT_EQ (s.editor.getComponentAt (s.panel.getBounds().getPosition() + s.button.getBounds().getCentre()), &s.button);
}

TEST (EphemeralOverlay, FlashFollowsTheButtonAndItsCorners)
{
    Scene s;
    s.button.setCornerRadius (8.0f);
    // Left corners rounded and right ones square, so swapped sides would be noticed.
    s.button.setRoundedCorners (true, false, true, false);

    zolv::ButtonFlash::flashButton (s.overlay, s.button, 0.4f, s.editor);
    EXPECT_EQ (s.overlay.getParentComponent(), &s.panel);
    EXPECT_FLOAT_EQ (s.overlay.getCornerRadius(), 8.0f);
    EXPECT_TRUE (s.overlay.isTopLeftRounded());
    EXPECT_FALSE (s.overlay.isTopRightRounded());
    EXPECT_TRUE (s.overlay.isBottomLeftRounded());
    EXPECT_FALSE (s.overlay.isBottomRightRounded());

    // A button that is not a BarButton gets radius 12 and all corners; one without a
    // parent is flashed inside the editor.
    juce::TextButton loose ("loose");
    loose.setBounds (5, 6, 70, 20);
    // Reuses the overlay that still carries the first button's parent, radius and corners; all of
    // them must be replaced.
    zolv::ButtonFlash::flashButton (s.overlay, loose, 0.4f, s.editor);
    EXPECT_EQ (s.overlay.getParentComponent(), &s.editor);
    EXPECT_EQ (s.panel.getIndexOfChildComponent (&s.overlay), -1);
    EXPECT_EQ (s.overlay.getBounds(), loose.getBounds());
    EXPECT_FLOAT_EQ (s.overlay.getCornerRadius(), 12.0f);
    EXPECT_TRUE (s.overlay.isTopRightRounded() && s.overlay.isBottomRightRounded());
}

TEST (EphemeralOverlay, FlashKeepsAnOpenDialogOnTop)
{
    Scene s;
    juce::Component dialog;
    // The dialog shares the button's parent, because order only matters among siblings. Bringing
    // the overlay to the front must still leave it behind the dialog.
    s.panel.addAndMakeVisible (dialog);
    zolv::ButtonFlash::flashButton (s.overlay, s.button, 0.4f, s.editor, &dialog);
    EXPECT_GT (s.panel.getIndexOfChildComponent (&dialog), s.panel.getIndexOfChildComponent (&s.overlay));
}

TEST (EphemeralOverlay, BypassFadeInResumesFromAPartialAlpha)
{
    juce::Component editor;
    editor.setSize (880, 416);
    EphemeralOverlay overlay;
    overlay.setColour (juce::Colours::black);
    overlay.setCornerRadius (0.0f);
    editor.addChildComponent (overlay);

    // Bypass on: 150 ms is 9 ticks, then it holds at 0.8.
    overlay.startFadeIn (150, 0.8f);
    EXPECT_TRUE (overlay.isVisible());
    const auto fadeIn = runToEnd (overlay);
    EXPECT_EQ (fadeIn.size(), 9u);
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 204.0f / 255.0f);
    EXPECT_TRUE (overlay.isVisible()) << "a single fade-in holds at the peak";

    // Bypass off, then on again before the fade-out ends.
    overlay.startFadeOut (150);

    for (int i = 0; i < 4; ++i)
        overlay.timerCallback();

    const auto reached = overlay.getAlpha();
    // Four of nine ticks are gone, so 0.8 * 5 / 9 = 0.444 remains, within half a rounding step.
    EXPECT_NEAR (reached, 0.8f * (1.0f - 4.0f / 9.0f), 0.5f / 255.0f);

    overlay.startFadeIn (150, 0.8f);
    overlay.timerCallback();
    // A resumed fade spreads the remaining distance over the full 150 ms: from about 0.443 the
    // first tick adds 0.357 / 9, reaching roughly 0.483. A restart from 0 would give only 0.089.
    const auto firstStep = reached + (0.8f - reached) / 9.0f;
    EXPECT_NEAR (overlay.getAlpha(), firstStep, 0.5f / 255.0f) << "not restarted from 0";
    EXPECT_GT (overlay.getAlpha(), reached);

    runToEnd (overlay);
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 204.0f / 255.0f);

    // And off for good: it fades from 0.8 to 0 over 9 ticks and hides.
    overlay.startFadeOut (150);
    EXPECT_EQ (runToEnd (overlay).size(), 9u);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.0f);
}

TEST (EphemeralOverlay, PaintsItsColourInTheFlaggedCorners)
{
    struct Case { float radius; bool corners; bool cornerFilled; };
    // The corner pixel lies outside a 12 pixel arc, so it stays empty only when the corner is both
    // flagged and given a radius. Clearing the flags or setting the radius to 0 fills it.
    const Case cases[] = { { 12.0f, true, false }, { 12.0f, false, true }, { 0.0f, true, true } };

    for (const auto& c : cases)
    {
        EphemeralOverlay overlay;
        overlay.setSize (100, 40);
        overlay.setColour (juce::Colours::red);
        overlay.setCornerRadius (c.radius);
        overlay.setRoundedCorners (c.corners, c.corners, c.corners, c.corners);

        // The overlay is still at its initial alpha of 0, but a snapshot of the component itself
        // leaves that alpha out, so the colour appears at full strength.
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getPixelAt (50, 20), juce::Colours::red);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == 255, c.cornerFilled) << "radius " << c.radius;
    }

    // Inside its parent the component alpha multiplies the colour.
    juce::Component parent;
    parent.setSize (100, 40);
    EphemeralOverlay overlay;
    overlay.setColour (juce::Colours::white);
    parent.addChildComponent (overlay);
    overlay.setBounds (parent.getLocalBounds());
    overlay.startPulse (60, 260, 0.4f, 1);

    for (int i = 0; i < 4; ++i)
        overlay.timerCallback();

    const auto image = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
    // The parent paints nothing, so the pixel's alpha comes from the overlay alone: 0.4 * 255 =
    // 102, with one step allowed for blending.
    EXPECT_NEAR (image.getPixelAt (50, 20).getAlpha(), 102, 1) << "white at the 0.4 peak";
}

TEST (EphemeralOverlay, SlotFlashGoesToTheNamedOrTheInactiveSlot)
{
    struct Case { int slot; bool slotAActive; int expected; };
    // Slots 0 and 1 are taken as named, whichever is active. Any other number means the inactive
    // slot: -1 with A active gives 1, and 7 with B active gives 0.
    const Case cases[] = { { 0, true, 0 }, { 1, true, 1 }, { 0, false, 0 }, { 1, false, 1 },
                           { -1, true, 1 }, { -1, false, 0 }, { 2, true, 1 }, { 7, false, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (zolv::ButtonFlash::resolveSlot (c.slot, c.slotAActive), c.expected)
            << "slot " << c.slot << ", A active " << c.slotAActive;
}

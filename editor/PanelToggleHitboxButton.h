#pragma once

#include "look/VelgarHitboxLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv
{
/** The invisible button over the logo that opens the info panel. It animates its
    own hover level (150 ms, smoothstep, on a 16 ms timer that runs only while the
    level moves), which VelgarHitboxLNF draws as a soft fill. */
class VelgarPanelToggleHitboxButton : public juce::TextButton,
                                      public HoverLevelSource,
                                      private juce::Timer
{
public:
    VelgarPanelToggleHitboxButton();
    ~VelgarPanelToggleHitboxButton() override;

    float getHoverLevel() const noexcept override { return hoverLevel; }
    float getHoverTarget() const noexcept { return hoverTarget; }

    void animateHoverTo (float target);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void timerCallback() override;

    static constexpr int hoverDurationMs = 150;
    static constexpr int animationIntervalMs = 16;

private:
    float hoverLevel = 0.0f, hoverStart = 0.0f, hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelgarPanelToggleHitboxButton)
};

} // namespace zolv

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv
{
/** The small bar on the learn page that shows how far a learning run has come.
    It only draws: the learn-status refresh writes `progress` (already limited to
    0..1) and repaints it. */
class LearnProgressBar : public juce::Component
{
public:
    LearnProgressBar() = default;

    void paint (juce::Graphics&) override;

    /** Fill level, 0..1; anything at or below 0.001 shows the empty track. */
    float progress = 0.0f;

    static constexpr float cornerSize = 12.0f;
    static constexpr float emptyThreshold = 0.001f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnProgressBar)
};

} // namespace zolv

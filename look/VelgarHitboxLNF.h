#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv
{
/** A button that animates its own hover level (0..1); VelgarHitboxLNF draws such a
    button's hover fill from that level instead of from the button state. */
class HoverLevelSource
{
public:
    virtual ~HoverLevelSource() = default;
    virtual float getHoverLevel() const noexcept = 0;
};

/** The look of the logo's click area: only a soft rounded hover fill, no text. */
class VelgarHitboxLNF : public juce::LookAndFeel_V4
{
public:
    VelgarHitboxLNF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

} // namespace zolv

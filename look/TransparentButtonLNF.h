#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv
{
/** Draws nothing for a button: neither background nor text. Used for invisible
    click catchers. */
class TransparentButtonLNF : public juce::LookAndFeel_V4
{
public:
    TransparentButtonLNF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

/** The one process-wide instance, created on first use and kept until the
    process ends. */
TransparentButtonLNF& transparentButtonLNF();

} // namespace zolv

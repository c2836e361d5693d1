#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv
{
/** The framework's V4 look with every font resolved to an embedded typeface. */
class VelGlobalLNF : public juce::LookAndFeel_V4
{
public:
    VelGlobalLNF() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

} // namespace zolv

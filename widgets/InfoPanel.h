#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv
{
/** A plain container that paints the shadowed panel (the default style with
    corner size 12) over its whole bounds behind its children. Not opaque. */
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};

} // namespace zolv

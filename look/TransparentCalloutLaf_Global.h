#pragma once

#include "look/VelGlobalLNF.h"

namespace zolv
{
/** The look of the editor's callouts: no box, no arrow, no border; the callout's
    content paints its own panel. */
class TransparentCalloutLaf_Global : public VelGlobalLNF
{
public:
    TransparentCalloutLaf_Global() = default;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
};

} // namespace zolv

#pragma once

#include "look/VelGlobalLNF.h"

namespace zolv
{
/** The look of the embedded dialogs: grey window background, rounded text fields
    with a white outline while focused, no window border or title bar. */
class VelDialogLookAndFeel : public VelGlobalLNF
{
public:
    VelDialogLookAndFeel();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                    juce::ResizableWindow&) override {}
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                     const juce::Image*, bool) override {}
};

} // namespace zolv

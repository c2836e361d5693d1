#pragma once

#include "look/VelDialogLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VelDialog
{
/** The panel of an embedded dialog: the base of every dialog content.

    It owns the dialogs' look-and-feel, which it uses itself (so its children
    inherit it) and which the dialog host takes over while the content is shown.
    It paints the shadowed panel over its bounds and is not opaque. */
class VelModalContent : public juce::Component
{
public:
    VelModalContent();
    ~VelModalContent() override;

    void paint (juce::Graphics&) override;

    /** Whether a plain Return that reaches the dialog host confirms the dialog. */
    virtual bool acceptsReturnKey() const { return true; }

    zolv::VelDialogLookAndFeel& getDialogLookAndFeel() noexcept { return lookAndFeel; }

    static constexpr float panelCornerSize = 12.0f;

private:
    // Declared first: it outlives everything a derived content adds.
    zolv::VelDialogLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelModalContent)
};

} // namespace VelDialog

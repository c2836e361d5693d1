#pragma once

#include "look/Colours.h"
#include "widgets/BarButton.h"

namespace zolv::palette
{
/** Gives a palette-style button one set of toggle colours: base, text and hover. */
inline void applyPalette (BarButton& button, const ToggleColours& colours)
{
    button.setColours (colours.background, colours.text);
    button.getProperties().set ("hoverARGB", (juce::int64) colours.hover.getARGB());
    button.repaint();
}

/** The flat palette look of the panels' buttons: no outline, all corners rounded by 12. */
inline void makeFlatPaletteButton (BarButton& button)
{
    button.setOutlined (false);
    button.setPaletteStyle (true);
    button.setCornerRadius (12.0f);
    button.setRoundedCorners (true, true, true, true);
}
} // namespace zolv::palette

/*
 * Makes sure the embedded typefaces exist before mapping a font to one.
 */
#include "look/VelGlobalLNF.h"

#include "look/Fonts.h"

namespace zolv
{
juce::Typeface::Ptr VelGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    ensureFontsLoaded();
    return typefaceForFont (font);
}

} // namespace zolv

/*
 * Fills a button's whole area with a hover tint whose opacity follows either the button's own
 * animated level or, for a plain button, its on/off state.
 */
#include "look/VelgarHitboxLNF.h"

#include "look/Colours.h"

namespace zolv
{
void VelgarHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool isHighlighted, bool isDown)
{
    float level = 0.0f;

    if (auto* source = dynamic_cast<const HoverLevelSource*> (&button))
    {
        level = source->getHoverLevel();

        // Written as a negation so that a NaN level also draws nothing.
        if (! (level > 0.001f))
            return;
    }
    else
    {
        if (! (isHighlighted || isDown))
            return;

        level = 1.0f;
    }

    // A level of 0.5 gives an alpha of 0.4.
    g.setColour (colours::hitboxHover.withAlpha (0.8f * level));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 12.0f);
}

} // namespace zolv

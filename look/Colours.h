#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zolv
{
/** The widgets' colour palette. */
namespace colours
{
    inline const juce::Colour waveformBackground { 0xFF231F1Fu }; // waveform background and its edge fades
    inline const juce::Colour waveformInputFill { 0xFF4F6B74u };  // input area fill
    inline const juce::Colour waveformInputLine { 0xFF1B1B1Bu };  // input area outline
    inline const juce::Colour waveformEnvelope { 0xFFCECDC9u };   // envelope curve (also the sidechain captions)
    inline const juce::Colour threshold { 0xFFD368ADu };          // threshold bar, "THRESHOLD" label, waveform frame
    inline const juce::Colour accent { 0xFFD368ACu };             // learn progress fill, toggle on background
    inline const juce::Colour accentHover { 0xFFDC91C2u };        // toggle on hover
    inline const juce::Colour toggleOff { 0xFF2D2D2Du };          // learn progress track, toggle off background
    inline const juce::Colour toggleOffHover { 0xFF4C4C4Cu };     // toggle off hover, dialog window, preset callout panel base
    inline const juce::Colour hitboxHover { 0xFF1C1C1Cu };        // hover fill of the hitbox buttons
    inline const juce::Colour text { 0xFFFFFFFFu };               // toggle text, focus outline of dialog text fields
}

/** Background, text and hover colour of a toggle-style button. */
struct ToggleColours
{
    juce::Colour background;
    juce::Colour text;
    juce::Colour hover;
};

/** off: "FF2D2D2D", white, "FF4C4C4C"; on: "FFD368AC", white, "FFDC91C2". */
inline ToggleColours toggleColours (bool isOn)
{
    if (isOn)
        return { colours::accent, colours::text, colours::accentHover };

    return { colours::toggleOff, colours::text, colours::toggleOffHover };
}

} // namespace zolv

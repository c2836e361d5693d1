#pragma once

#include "EphemeralOverlay.h"

namespace zolv
{
/** The editor's two flash operations, played on its click-flash overlay.

    The overlay is re-parented to the flashed button's parent (or to `editor`
    when the button has none), takes the button's bounds and, for a `BarButton`,
    its corner radius and corner flags (otherwise radius 12, all corners), then
    pulses over it. If `dialogOnTop` is given (an open dialog), it is brought to
    the front with focus afterwards, so a flash never covers it. */
namespace ButtonFlash
{
    /** White pulse: 60 ms in, 260 ms out, peak clamp (strength, 0, 1), one pulse. */
    void flashButton (EphemeralOverlay& overlay, juce::Component& button, float strength,
                      juce::Component& editor, juce::Component* dialogOnTop = nullptr);

    /** Red double pulse ("FFB84444", peak 0.4) over a slot button. */
    void flashSlotButton (EphemeralOverlay& overlay, juce::Component& slotButton,
                          juce::Component& editor, juce::Component* dialogOnTop = nullptr);

    /** The slot a slot flash is meant for: 0 (A) or 1 (B) as given; any other
        value names the slot that is not active. */
    int resolveSlot (int slot, bool slotAIsActive) noexcept;

    /** The general form of both flashes. */
    void flash (EphemeralOverlay& overlay, juce::Component& button, juce::Colour colour,
                float peak, int pulses, juce::Component& editor, juce::Component* dialogOnTop);

    inline const juce::Colour slotFlashColour { 0xFFB84444u };
    constexpr int fadeInMs = 60;
    constexpr int fadeOutMs = 260;
    constexpr float slotFlashPeak = 0.4f;
    constexpr int slotFlashPulses = 2;
}

} // namespace zolv

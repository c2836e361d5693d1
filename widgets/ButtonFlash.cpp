/*
 * Plays a colour pulse over a button by moving and reshaping the overlay the caller passes in.
 * Both shortcuts go through flash, which sets colour and corners, then parent and bounds, and only
 * then starts the pulse. A new flash on the same overlay replaces one still running.
 */
#include "ButtonFlash.h"

#include "BarButton.h"

namespace zolv
{
namespace ButtonFlash
{
void flash (EphemeralOverlay& overlay, juce::Component& button, juce::Colour colour,
            float peak, int pulses, juce::Component& editor, juce::Component* dialogOnTop)
{
    overlay.setColour (colour);

    if (auto* bar = dynamic_cast<BarButton*> (&button))
    {
        overlay.setCornerRadius (bar->getCornerRadius());
        overlay.setRoundedCorners (bar->isTopLeftRounded(), bar->isTopRightRounded(),
                                   bar->isBottomLeftRounded(), bar->isBottomRightRounded());
    }
    else
    {
        overlay.setCornerRadius (12.0f);
        overlay.setRoundedCorners (true, true, true, true);
    }

    // The button's bounds are relative to its parent, so the overlay needs that same parent to
    // land on the button.
    auto* host = button.getParentComponent() != nullptr ? button.getParentComponent() : &editor;

    if (overlay.getParentComponent() != host)
    {
        if (auto* oldParent = overlay.getParentComponent())
            oldParent->removeChildComponent (&overlay);

        host->addAndMakeVisible (overlay);
    }

    overlay.setBounds (button.getBounds());
    overlay.toFront (false);
    overlay.startPulse (fadeInMs, fadeOutMs, juce::jlimit (0.0f, 1.0f, peak), pulses);

    // Must follow startPulse, which itself brings the overlay to the front.
    if (dialogOnTop != nullptr)
        dialogOnTop->toFront (true);
}

void flashButton (EphemeralOverlay& overlay, juce::Component& button, float strength,
                  juce::Component& editor, juce::Component* dialogOnTop)
{
    flash (overlay, button, juce::Colours::white, strength, 1, editor, dialogOnTop);
}

void flashSlotButton (EphemeralOverlay& overlay, juce::Component& slotButton,
                      juce::Component& editor, juce::Component* dialogOnTop)
{
    flash (overlay, slotButton, slotFlashColour, slotFlashPeak, slotFlashPulses, editor, dialogOnTop);
}

int resolveSlot (int slot, bool slotAIsActive) noexcept
{
    // With slot -1, an active A gives 1 and an active B gives 0.
    if (slot == 0 || slot == 1)
        return slot;

    return slotAIsActive ? 1 : 0;
}

} // namespace ButtonFlash
} // namespace zolv

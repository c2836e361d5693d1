#include "editor/ZOLVAPAudioProcessorEditor.h"

// Fixed pixel rectangles in the 880 x 416 window; the rules that depend on the width,
// the height or a neighbour are computed from the live values.
void ZOLVAPAudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    prevPresetButton.setBounds (172, 15, 34, 34);
    bypassButton.setBounds (width - 98, 15, 50, 34);
    advancedToggleButton.setBounds (bypassButton.getX() - 46, 15, 34, 34);
    slotBButton.setBounds (advancedToggleButton.getX() - 46, 15, 34, 34);
    // "A" touches "B", and "<", the name and ">" touch: each pair reads as one control.
    slotAButton.setBounds (slotBButton.getX() - 34, 15, 34, 34);
    nextPresetButton.setBounds (slotAButton.getX() - 46, 15, 34, 34);
    presetDisplayButton.setBounds (206, 15, nextPresetButton.getX() - 206, 34);

    reductionKnob.setBounds (56, 224, 128, 128);
    tailKnob.setBounds (216, 224, 128, 128);

    int column = 0;
    for (auto* knob : { &inKnob, &debleedKnob, &holdKnob, &outKnob })
        knob->setBounds (48 + 80 * column++, 112, 64, 64);

    thresholdSlider.setBounds (392, 144, 32, 240);

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setBounds (456 + 64 * (int) i, 112, 64, 32);

    waveformDisplay.setBounds (432, 144, 304, 224);
    panelToggleHitbox.setBounds (32, 0, 128, 64);
    panelDismissOverlay.setBounds (0, 0, width, height);
    infoPanel.setBounds (8, 72, 240, 288);
    advancedPanel.setBounds (744, 72, 128, 336);
    tuningPanel.setBounds (216, 84, 448, 344);
    bypassOverlay.setBounds (0, 60, width, juce::jmax (0, height - 60));

    if (auto* dialog = dialogHost.getComponent())
    {
        dialog->setBounds (0, 0, width, height);
        dialog->toFront (true);
    }

    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);

    // The low-pass knob sits on top, the high-pass knob at the bottom.
    mixingButton.setBounds (16, 8, 96, 32);
    scLpfKnob.setBounds (32, 48, 64, 64);
    scTransientKnob.setBounds (32, 136, 64, 64);
    scHpfKnob.setBounds (32, 224, 64, 64);

    const std::pair<juce::Label*, juce::Component*> captions[] {
        { &lpfLabel, &scLpfKnob }, { &tdLabel, &scTransientKnob }, { &hpfLabel, &scHpfKnob }
    };
    for (const auto& [label, knob] : captions)
        label->setBounds (knob->getX(), knob->getY() + 66, 64, 16);

    versionLabel.setBounds (8, 312, 112, 16);
    layOutTuningPanel();

    if (backgroundImage.isValid() && scaledBackground.getBounds() != getLocalBounds() && ! getLocalBounds().isEmpty())
    {
        scaledBackground = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics g (scaledBackground);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    }
}

void ZOLVAPAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! backgroundImage.isValid())
        return;

    // The picture is twice the window's size. At one physical pixel per window pixel a
    // copy scaled once at construction is blitted: the waveform repaints 60 times a
    // second over the picture, and resampling it each time costs more than the plot.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (std::abs (pixelScale - 1.0f) < 0.001f && scaledBackground.getBounds() == getLocalBounds())
    {
        // Only the part being painted: the renderer walks the whole image's area
        // against the clip, and the waveform display paints its few corner pixels
        // from here every frame.
        const auto area = g.getClipBounds().getIntersection (getLocalBounds());

        if (! area.isEmpty())
            g.drawImageAt (scaledBackground.getClippedImage (area), area.getX(), area.getY());
    }
    else
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

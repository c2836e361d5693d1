/*
 * Decodes the knob images at construction and draws a rotary slider as one of them. Drawing picks
 * the image by the slider's property, derives an angle from the position, and lets a static
 * transform fit the picture to the component; a failed lookup falls back to the V4 drawing.
 */
#include "look/RezoLookAndFeel.h"

#include "look/Fonts.h"

#include "BinaryData.h"

namespace zolv
{
RezoLookAndFeel::RezoLookAndFeel()
{
    ensureFontsLoaded();

    // The image cache keys each image by its data's address, so every instance
    // shares one decoded copy.
    const auto load = [] (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    };

    knobImages["blue"] = load (BinaryData::ZOLV_KNOB_BLUE_png, BinaryData::ZOLV_KNOB_BLUE_pngSize);
    knobImages["pink"] = load (BinaryData::ZOLV_KNOB_PINK_png, BinaryData::ZOLV_KNOB_PINK_pngSize);
    knobImages["white"] = load (BinaryData::ZOLV_KNOB_WHITE_png, BinaryData::ZOLV_KNOB_WHITE_pngSize);
}

juce::Typeface::Ptr RezoLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    ensureFontsLoaded();
    return typefaceForFont (font);
}

juce::Image RezoLookAndFeel::getKnobImage (const juce::String& knobType) const
{
    const auto it = knobImages.find (knobType);
    // A null image for an unknown type is what makes drawRotarySlider fall back.
    return it != knobImages.end() ? it->second : juce::Image();
}

juce::AffineTransform RezoLookAndFeel::knobTransform (int imageWidth, int imageHeight, float angle,
                                                      int componentWidth, int componentHeight)
{
    const auto iw = (float) imageWidth;
    const auto ih = (float) imageHeight;
    const auto w = (float) componentWidth;
    const auto h = (float) componentHeight;
    const auto scale = juce::jmin (h / ih, w / iw);

    // The order matters: turning about the image's own centre first leaves that centre in place,
    // so the offset follows from the unturned size. A 100 x 200 image in an 80 x 80 component gets
    // scale 0.4, becomes 40 x 80 and moves by (20, 0), which puts its centre at (40, 40).
    return juce::AffineTransform::rotation (angle, iw * 0.5f, ih * 0.5f)
        .scaled (scale)
        .translated ((w - scale * iw) * 0.5f, (h - scale * ih) * 0.5f);
}

void RezoLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto image = getKnobImage (slider.getProperties()["knob_type"].toString());

    if (! image.isValid() || image.getWidth() < 1 || image.getHeight() < 1)
    {
        LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    // With a range of -2 to 2 radians, position 0.75 gives 1 radian.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.drawImageTransformed (image, knobTransform (image.getWidth(), image.getHeight(), angle,
                                                  slider.getWidth(), slider.getHeight()));
}

} // namespace zolv

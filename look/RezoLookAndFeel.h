#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace zolv
{
/** The editor's look: embedded fonts everywhere, and knobs drawn from images
    chosen by the slider's "knob_type" property ("blue", "pink", "white"). A knob
    of any other type, or without the property, is drawn by LookAndFeel_V4. */
class RezoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RezoLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** Turns the knob image as a whole to the value's angle, scaled to fit the
        slider component's shorter side and centred in it (the x, y, width and
        height arguments are not used). Like every image, it is drawn with the
        context's current opacity. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The image for a "knob_type" value; a null image when there is none. */
    juce::Image getKnobImage (const juce::String& knobType) const;

    /** The transform that draws a knob image of the given size turned to `angle`
        into a component of the given size. */
    static juce::AffineTransform knobTransform (int imageWidth, int imageHeight, float angle,
                                                int componentWidth, int componentHeight);

private:
    std::map<juce::String, juce::Image> knobImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RezoLookAndFeel)
};

} // namespace zolv

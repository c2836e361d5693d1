/*
 * Supplies the drawing surface, the cropped editor background and the caption style that the
 * render functions share. editorBackdrop draws on a blankImage, and its dark fill remains when the
 * background picture cannot be loaded.
 */
#include "tools/gallery/Gallery.h"

#include "look/Fonts.h"

#include "BinaryData.h"

namespace zolv::gallery
{
juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::Image editorBackdrop (juce::Rectangle<int> area)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryData::ZOLV_BGA_png, BinaryData::ZOLV_BGA_pngSize);
    auto image = blankImage (area.getWidth(), area.getHeight());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF1B1819));

    if (background.isValid())
    {
        // The editor draws its picture scaled into 880 x 416.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The negative offset moves the area's corner to the image's origin: for an area at (380,
        // 44) the picture starts at (-380, -44) and the image edges crop the rest.
        g.drawImage (background, juce::Rectangle<float> (880.0f, 416.0f).translated ((float) -area.getX(), (float) -area.getY()));
    }

    return image;
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  juce::Justification justification)
{
    g.setColour (juce::Colour (0xFFCECDC9).withAlpha (0.85f));
    g.setFont (fontMediumStrict (13.0f));
    g.drawFittedText (text, area, justification, 2, 1.0f);
}

} // namespace zolv::gallery

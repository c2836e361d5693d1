/*
 * Renders the progress bar into an image and checks its pixels against the two expected colours.
 * Each draw() call uses a fresh bar, so no state passes from one case to the next. Positions well
 * inside the bar are compared exactly, while edges are allowed a small error.
 */
#include "widgets/LearnProgressBar.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour track { 0xFF2D2D2Du };
const juce::Colour accent { 0xFFD368ACu };

// The snapshot is taken at scale 1, so image coordinates equal component coordinates and a
// progress of 0.5 ends at x 320 in the default width.
juce::Image draw (float progress, int width = 640, int height = 32)
{
    zolv::LearnProgressBar bar;
    bar.setSize (width, height);
    bar.progress = progress;
    return bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
}

// The colour components are promoted to int before subtracting, so a negative difference does not
// wrap.
bool isNearly (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
        && std::abs (a.getBlue() - b.getBlue()) <= 3 && std::abs (a.getAlpha() - b.getAlpha()) <= 3;
}

// Only the size of the first image is used, so both must have the same dimensions.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (LearnProgressBar, StartsEmpty)
{
    zolv::LearnProgressBar bar;
    EXPECT_FLOAT_EQ (bar.progress, 0.0f);
}

TEST (LearnProgressBar, FillsFromTheLeftInTheAccentColour)
{
    // x positions are sampled on the middle row, clear of the rounded corners' curves.
    struct Case { float progress; int x; juce::Colour expected; };
    const Case cases[] = {
        { 0.0f, 320, track }, { 0.0f, 20, track },
        { 0.001f, 20, track },
        { 0.5f, 100, accent }, { 0.5f, 300, accent }, { 0.5f, 340, track }, { 0.5f, 600, track },
        { 1.0f, 20, accent }, { 1.0f, 320, accent }, { 1.0f, 620, accent },
    };

    for (const auto& c : cases)
        EXPECT_EQ (draw (c.progress).getPixelAt (c.x, 16), c.expected) << "progress " << c.progress << " at x " << c.x;
}

TEST (LearnProgressBar, AnythingAboveOneThousandthDrawsTheFill)
{
    const auto emptyTrack = draw (0.0f);

    struct Case { float progress; bool trackOnly; };
    // The limit itself counts as empty, as does a negative value. At 0.0015 the fill is only 0.96
    // px wide in 640, yet it must still change a pixel.
    const Case cases[] = { { 0.0f, true }, { 0.001f, true }, { -0.5f, true }, { 0.0015f, false }, { 0.01f, false } };

    for (const auto& c : cases)
        EXPECT_EQ (sameImage (draw (c.progress), emptyTrack), c.trackOnly) << "progress " << c.progress;

    // Full progress covers the whole track: the middle row and column are accent
    // from edge to edge (the outermost pixels within antialiasing error).
    const auto full = draw (1.0f, 64, 32);

    for (int x = 0; x < full.getWidth(); ++x)
        EXPECT_TRUE (isNearly (full.getPixelAt (x, 16), accent)) << "x " << x;

    for (int y = 0; y < full.getHeight(); ++y)
        EXPECT_TRUE (isNearly (full.getPixelAt (32, y), accent)) << "y " << y;
}

/*
 * Blurs an image in place with triangular weights: rows first, then columns over the already
 * blurred rows, both through the same line routine with a different byte step. A ring of 2 *
 * radius + 1 pixels and three running sums per channel slide along each line, so the work per
 * pixel does not grow with the radius. Two tables replace the division by the weight total with a
 * multiply and a shift.
 */
#include "widgets/StackBlur.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zolv
{
namespace
{
// Highest index of both tables; they hold 255 entries, so a larger radius would read past their
// end.
constexpr int maxRadius = 254;

// The algorithm's standard tables, indexed by radius.
constexpr std::array<uint16_t, 255> multipliers {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512,
    454, 405, 364, 328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512,
    482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271, 259, 496, 475, 456,
    437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512,
    497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328,
    320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465, 456,
    446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335,
    329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512,
    505, 497, 489, 482, 475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405,
    399, 394, 389, 383, 378, 373, 368, 364, 359, 354, 350, 345, 341, 337, 332, 328,
    324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
    268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456,
    451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388,
    385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335,
    332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292,
    289, 287, 285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259,
};

// Each entry belongs to the multiplier at the same index. Radius 2 has weights 1, 2, 3, 2, 1, in
// total 9, and 456 / 2^12 is about 1/9: nine weighted samples of 200 give 1800 * 456 >> 12 = 200.
constexpr std::array<uint8_t, 255> shifts {
    9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17,
    17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 18, 19,
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
};

/** One pass over one row or column of `count` pixels, `step` bytes apart. */
void blurLine (uint8_t* line, int count, int step, int channels, int radius, uint8_t* stack)
{
    const uint64_t multiplier = multipliers[(size_t) radius];
    const int shift = shifts[(size_t) radius];
    const int div = 2 * radius + 1;
    const int last = count - 1;

    // sum is the weighted total. sumOut holds the plain sum of the centre and the pixels before
    // it, whose weights drop by one at the next step; sumIn that of the pixels after the centre,
    // whose weights rise by one.
    std::array<uint64_t, 4> sum {}, sumIn {}, sumOut {};
    const auto pixel = [line, step] (int i) { return line + (ptrdiff_t) i * step; };

    // The stack starts with the first pixel repeated on the left and the next
    // `radius` pixels (the last one repeated past the end) on the right.
    for (int i = 0; i <= radius; ++i)
    {
        const auto* p = pixel (0);
        auto* s = stack + i * channels;

        for (int c = 0; c < channels; ++c)
        {
            s[c] = p[c];
            sum[(size_t) c] += (uint64_t) p[c] * (uint64_t) (i + 1);
            sumOut[(size_t) c] += p[c];
        }
    }

    for (int i = 1; i <= radius; ++i)
    {
        const auto* p = pixel (juce::jmin (i, last));
        auto* s = stack + (i + radius) * channels;

        for (int c = 0; c < channels; ++c)
        {
            s[c] = p[c];
            sum[(size_t) c] += (uint64_t) p[c] * (uint64_t) (radius + 1 - i);
            sumIn[(size_t) c] += p[c];
        }
    }

    int stackPointer = radius;
    int readIndex = juce::jmin (radius, last);

    for (int x = 0; x < count; ++x)
    {
        // Writing in place is possible because the original pixels still needed are either in the
        // ring or ahead of x.
        auto* out = pixel (x);

        for (int c = 0; c < channels; ++c)
        {
            out[c] = (uint8_t) ((sum[(size_t) c] * multiplier) >> shift);
            sum[(size_t) c] -= sumOut[(size_t) c];
        }

        // The slot radius places behind the centre, modulo div, is the oldest entry; the incoming
        // pixel takes its place.
        int stackStart = stackPointer + div - radius;

        if (stackStart >= div)
            stackStart -= div;

        auto* s = stack + stackStart * channels;

        // Past the end the last pixel keeps being fed in.
        if (readIndex < last)
            ++readIndex;

        const auto* in = pixel (readIndex);

        for (int c = 0; c < channels; ++c)
        {
            // The oldest pixel has to leave sumOut before its slot is overwritten. In the example
            // sum goes 70 - 20 = 50, sumIn becomes 40 + 70 = 110, and 160 / 4 = 40 is the next
            // output.
            sumOut[(size_t) c] -= s[c];
            s[c] = in[c];
            sumIn[(size_t) c] += in[c];
            sum[(size_t) c] += sumIn[(size_t) c];
        }

        if (++stackPointer >= div)
            stackPointer = 0;

        s = stack + stackPointer * channels;

        // The new centre changes sides: from here on its weight falls.
        for (int c = 0; c < channels; ++c)
        {
            sumOut[(size_t) c] += s[c];
            sumIn[(size_t) c] -= s[c];
        }
    }
}

} // namespace

// A radius outside the tables is clamped; 0 gives 512 and shift 9, which leaves a sample
// unchanged.
juce::uint32 stackBlurMultiplier (int radius) noexcept
{
    return multipliers[(size_t) juce::jlimit (0, maxRadius, radius)];
}

int stackBlurShift (int radius) noexcept
{
    return shifts[(size_t) juce::jlimit (0, maxRadius, radius)];
}

void stackBlur (juce::Image& image, int radius)
{
    radius = juce::jmin (radius, maxRadius);

    if (! image.isValid() || radius < 1)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const int channels = juce::jlimit (1, 4, data.pixelStride);
    // One ring serves every line, since blurLine refills it completely before reading from it.
    std::vector<uint8_t> stack ((size_t) ((2 * radius + 1) * channels));

    for (int y = 0; y < data.height; ++y)
        blurLine (data.getLinePointer (y), data.width, data.pixelStride, channels, radius, stack.data());

    for (int x = 0; x < data.width; ++x)
        blurLine (data.getPixelPointer (x, 0), data.height, data.lineStride, channels, radius, stack.data());
}

} // namespace zolv

/*
 * Blurs a single-channel image in two passes, first every row and then every column. Each line
 * runs through a sliding weighted window kept as running sums, so no step recomputes the whole
 * window. The line and stack buffers are allocated once per image and reused for each line.
 */
#include "QXVStackBlur.h"

#include <vector>

namespace
{
// Blurs one row or column of count pixels spaced stride bytes apart. The line is read from a
// copy, so writing the result in place never feeds back into the window.
void blurLine (uint8_t* pixels, int count, int stride, unsigned int radius, std::vector<uint8_t>& line, std::vector<uint8_t>& stack)
{
    for (int i = 0; i < count; ++i)
        line[(size_t) i] = pixels[(size_t) i * (size_t) stride];

    // The window holds 2r+1 values weighted 1, 2, …, r+1, …, 2, 1; for r = 2 the weights are 1, 2,
    // 3, 2, 1, totalling 9. The weighted sum is scaled by the table entries for this radius.
    const auto r = (int) radius;
    const auto windowSize = 2 * r + 1;
    const auto multiplier = (uint32_t) QXVStackBlur::stackblur_mul[radius];
    const auto shift = QXVStackBlur::stackblur_shr[radius];
    const auto last = count - 1;

    uint32_t sum = 0, sumIn = 0, sumOut = 0;
    // Before the line starts, the left half and the centre are filled with copies of the first
    // pixel, so the edge repeats outward.
    const uint32_t first = line[0];
    for (int i = 0; i <= r; ++i)
    {
        stack[(size_t) i] = (uint8_t) first;
        sum += first * (uint32_t) (i + 1);
        sumOut += first;
    }
    for (int i = 1; i <= r; ++i)
    {
        // Reads past the end clamp to the last pixel, so a line shorter than the radius, even one
        // of a single pixel, repeats its final value.
        const uint32_t incoming = line[(size_t) juce::jmin (i, last)];
        stack[(size_t) (i + r)] = (uint8_t) incoming;
        sum += incoming * (uint32_t) (r + 1 - i);
        sumIn += incoming;
    }

    auto stackPointer = r;
    auto readPosition = juce::jmin (r, last);
    for (int x = 0; x < count; ++x)
    {
        pixels[(size_t) x * (size_t) stride] = (uint8_t) ((sum * multiplier) >> shift);
        // Each step drops the left half's total and puts the incoming pixel in the oldest slot,
        // adding it to the right half. It then moves the new centre pixel from the right half into
        // the left, so the weights shift by one without rebuilding the sum.
        sum -= sumOut;

        auto stackStart = stackPointer + windowSize - r;
        if (stackStart >= windowSize)
            stackStart -= windowSize;
        sumOut -= stack[(size_t) stackStart];

        if (readPosition < last)
            ++readPosition;
        const uint32_t incoming = line[(size_t) readPosition];
        stack[(size_t) stackStart] = (uint8_t) incoming;
        sumIn += incoming;
        sum += sumIn;

        if (++stackPointer >= windowSize)
            stackPointer = 0;
        const uint32_t leaving = stack[(size_t) stackPointer];
        sumOut += leaving;
        sumIn -= leaving;
    }
}
} // namespace

void QXVStackBlur::applyStackBlurBW (juce::Image& image, unsigned int radius)
{
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;

    // The radius is clamped to 2..254, so 1 becomes 2 and 300 becomes 254, and any input picks a
    // table entry from that range.
    radius = juce::jlimit (2u, 254u, radius);
    jassert (image.getFormat() == juce::Image::SingleChannel);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto width = data.width;
    const auto height = data.height;
    // One line buffer sized for the longer side serves both passes.
    std::vector<uint8_t> line ((size_t) juce::jmax (width, height));
    std::vector<uint8_t> stack ((size_t) (2 * radius + 1));

    for (int y = 0; y < height; ++y)
        blurLine (data.getLinePointer (y), width, data.pixelStride, radius, line, stack);
    // Column pixels lie a line stride apart, so the same routine blurs columns by stepping down
    // rows.
    for (int x = 0; x < width; ++x)
        blurLine (data.getPixelPointer (x, 0), height, data.lineStride, radius, line, stack);
}

/*
 * Checks two bitmaps channel by channel and counts the pixels that differ, either with a picture
 * of where they are or as a bare count. Both entry points size the work by the actual picture,
 * flush both bitmaps before reading their memory, and settle once whether alpha takes part. Each
 * row is then walked from the top left, so the first difference noted is the first in reading
 * order.
 */
#include "platform/graphics/image_diff.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The stride is in bytes and may exceed four times the width, so the offset is added before the
// cast to pixels.
const std::uint32_t* row(const Bitmap& bitmap, int y) {
    return reinterpret_cast<const std::uint32_t*>(bitmap.data() +
                                                  static_cast<std::ptrdiff_t>(y) * bitmap.stride());
}

// Pixels without alpha leave its byte undefined, so it is compared only when both have it.
int channelBits(const Bitmap& expected, const Bitmap& actual) {
    return expected.format() == PixelFormat::RGB24 || actual.format() == PixelFormat::RGB24 ? 24 : 32;
}

// The channels become int before the subtraction, which would wrap if unsigned. With levels 2,
// 0x10 and 0x12 match and 0x13 does not; with bits 24 the loop ends before alpha.
bool samePixel(std::uint32_t a, std::uint32_t b, int bits, int levels) {
    for (int shift = 0; shift < bits; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > levels)
            return false;
    return true;
}

void noteDifference(ImageDifference& result, int x, int y) {
    if (result.differing++ == 0) result.firstX = x, result.firstY = y;
}

} // namespace

ImageDifference compareImages(const Bitmap& expected, const Bitmap& actual) {
    ImageDifference result;
    const int width = actual.width(), height = actual.height();
    result.total = static_cast<long>(width) * height;
    result.diff = std::make_shared<Bitmap>(width, height, actual.scale());
    expected.flush();
    actual.flush();
    const int bits = channelBits(expected, actual);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t *a = row(expected, y), *b = row(actual, y);
        auto* d = reinterpret_cast<std::uint32_t*>(result.diff->data() +
                                                   static_cast<std::ptrdiff_t>(y) * result.diff->stride());
        for (int x = 0; x < width; ++x) {
            if (!samePixel(a[x], b[x], bits, kPixelChannelTolerance)) {
                noteDifference(result, x, y);
                d[x] = 0xFFFF0000;
                continue;
            }
            // A quarter of the pixel's grey, so the differences stand out.
            std::uint32_t p = b[x];
            // Dividing the sum by 12 averages three channels and quarters the result: white gives
            // 765 / 12 = 63.
            unsigned grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 12;
            d[x] = 0xFF000000 | grey << 16 | grey << 8 | grey;
        }
    }
    result.diff->markDirty();
    return result;
}

ImageDifference countDifferences(const Bitmap& expected, const Bitmap& actual, int levels) {
    ImageDifference result;
    const int width = actual.width(), height = actual.height();
    result.total = static_cast<long>(width) * height;
    expected.flush();
    actual.flush();
    const int bits = channelBits(expected, actual);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t *a = row(expected, y), *b = row(actual, y);
        // Equal rows are skipped whole. With 24 bits the undefined byte could make matching rows
        // look different, so they go pixel by pixel.
        if (bits == 32 && std::memcmp(a, b, static_cast<std::size_t>(width) * 4) == 0) continue;
        for (int x = 0; x < width; ++x)
            if (!samePixel(a[x], b[x], bits, levels)) noteDifference(result, x, y);
    }
    return result;
}

} // namespace platform

/*
 * Walks two bitmaps row by row, counts the pixels whose channels differ by more than the
 * tolerance, and paints a third bitmap that shows where they are. Loop bounds come from the actual
 * picture alone, so the expected one must cover the same area.
 */
#include "platform/graphics/image_diff.h"

#include <cstdlib>
#include <cstring>

namespace platform {

ImageDifference compareImages(const Bitmap& expected, const Bitmap& actual) {
    ImageDifference result;
    const int width = actual.width(), height = actual.height();
    result.total = static_cast<long>(width) * height;
    result.diff = std::make_shared<Bitmap>(width, height, actual.scale());
    // Pending cairo drawing must reach memory before the pixels are read directly.
    expected.flush();
    actual.flush();
    auto* out = result.diff->data();
    // Pixels without alpha leave its byte undefined, so it is compared only when both have it.
    const int channelBits =
        expected.format() == PixelFormat::RGB24 || actual.format() == PixelFormat::RGB24 ? 24 : 32;
    for (int y = 0; y < height; ++y) {
        auto* a = reinterpret_cast<const std::uint32_t*>(expected.data() +
                                                         static_cast<std::ptrdiff_t>(y) * expected.stride());
        auto* b = reinterpret_cast<const std::uint32_t*>(actual.data() +
                                                         static_cast<std::ptrdiff_t>(y) * actual.stride());
        auto* d =
            reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * result.diff->stride());
        for (int x = 0; x < width; ++x) {
            bool same = true;
            // Goes byte by byte and stops at the first channel beyond the tolerance: 100 against
            // 102 still matches, 100 against 103 does not.
            for (int shift = 0; shift < channelBits && same; shift += 8)
                same = std::abs(static_cast<int>((a[x] >> shift) & 0xFF) -
                                static_cast<int>((b[x] >> shift) & 0xFF)) <= kPixelChannelTolerance;
            if (!same) {
                ++result.differing;
                d[x] = 0xFFFF0000;
                continue;
            }
            // A quarter of the pixel's grey, so the differences stand out.
            std::uint32_t p = b[x];
            // Dividing the sum of three channels by 12 averages and quarters them at once: white
            // gives 765 / 12 = 63.
            unsigned grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 12;
            d[x] = 0xFF000000 | grey << 16 | grey << 8 | grey;
        }
    }
    // Cairo cannot see direct writes to the pixels, so it has to be told.
    result.diff->markDirty();
    return result;
}

} // namespace platform

#pragma once

// Comparing two pictures of the same size pixel by pixel, as reference screenshots are checked:
// a pixel differs when one of its channels differs by more than a small amount, so that the
// rounding of blending (and of a curve clipped at a damaged rectangle's edge) does not count; the
// result says how many differ and shows where.

#include "platform/graphics/Bitmap.h"

#include <memory>

namespace platform {

struct ImageDifference {
    long differing = 0; // pixels
    long total = 0;
    int firstX = -1, firstY = -1; // the first pixel that differs, in reading order
    // The actual picture dimmed, with the differing pixels in red (compareImages only).
    std::shared_ptr<Bitmap> diff;

    double share() const { return total > 0 ? static_cast<double>(differing) / total : 0; }
};

// The largest difference in a channel (0…255) that still counts as the same pixel.
inline constexpr int kPixelChannelTolerance = 2;

// Both bitmaps must have the same size.
ImageDifference compareImages(const Bitmap& expected, const Bitmap& actual);
// Only how many pixels differ and the first, without the picture; levels: the largest difference
// in a channel that counts as the same.
ImageDifference countDifferences(const Bitmap& expected, const Bitmap& actual,
                                 int levels = kPixelChannelTolerance);

} // namespace platform

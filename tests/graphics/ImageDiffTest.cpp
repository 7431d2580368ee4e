/*
 * Makes two equal grey bitmaps, changes one byte of a single pixel in the second and checks what
 * the comparison reports: how many pixels differ, out of how many, and where the first one is.
 * Each case builds its own Pair, so no change carries over to the next. countDifferences is asked
 * at the level the case gives. compareImages takes no level, so it is asked only where that level
 * is the default tolerance.
 */
#include "platform/graphics/image_diff.h"

#include <gtest/gtest.h>

namespace {

using platform::Bitmap;
using platform::PixelFormat;

// Two 8 × 4 pictures of one grey, the second with one word changed by the given amount in one
// byte (0 blue, 1 green, 2 red, 3 alpha) at (5, 2).
struct Pair {
    explicit Pair(PixelFormat format) : expected(8, 4, 1, format), actual(8, 4, 1, format) {
        expected.fill(UIColor(0.5, 0.5, 0.5, 1));
        actual.fill(UIColor(0.5, 0.5, 0.5, 1));
    }
    void change(int byte, int by) {
        actual.flush();
        // Two whole rows down, then five pixels of four bytes: for green the byte is 2 * stride +
        // 21. The sum wraps at 256, so the alpha case subtracts: 255 - 10 is 245, while 255 + 10
        // would become 9.
        std::uint8_t* at = actual.data() + 2 * actual.stride() + 5 * 4 + byte;
        *at = static_cast<std::uint8_t>(*at + by);
        actual.markDirty();
    }
    Bitmap expected, actual;
};

TEST(ImageDiff, APixelDiffersWhenAChannelDiffersByMoreThanTheLevelsAllowed) {
    struct Case {
        const char* what;
        PixelFormat format;
        int byte, by, levels;
        long differing;
    };
    const Case cases[] = {
        {"the same pictures", PixelFormat::ARGB32, 0, 0, platform::kPixelChannelTolerance, 0},
        {"within the tolerance", PixelFormat::ARGB32, 1, platform::kPixelChannelTolerance,
         platform::kPixelChannelTolerance, 0},
        {"just beyond it", PixelFormat::ARGB32, 2, platform::kPixelChannelTolerance + 1,
         platform::kPixelChannelTolerance, 1},
        {"within levels given", PixelFormat::ARGB32, 2, 20, 24, 0},
        {"alpha counts where both have it", PixelFormat::ARGB32, 3, -10, platform::kPixelChannelTolerance, 1},
        {"alpha does not count where one picture has none", PixelFormat::RGB24, 3, 10,
         platform::kPixelChannelTolerance, 0},
    };
    for (const Case& c : cases) {
        Pair pair(c.format);
        pair.change(c.byte, c.by);
        platform::ImageDifference counted = platform::countDifferences(pair.expected, pair.actual, c.levels);
        EXPECT_EQ(counted.differing, c.differing) << c.what;
        EXPECT_EQ(counted.total, 32) << c.what;
        // With nothing differing there is no first pixel to check.
        if (c.differing > 0) {
            EXPECT_EQ(counted.firstX, 5) << c.what;
            EXPECT_EQ(counted.firstY, 2) << c.what;
        }
        if (c.levels != platform::kPixelChannelTolerance) continue;
        // The picture of where, at the tolerance of screenshot checks, tells the same.
        platform::ImageDifference pictured = platform::compareImages(pair.expected, pair.actual);
        EXPECT_EQ(pictured.differing, c.differing) << c.what;
        ASSERT_TRUE(pictured.diff) << c.what;
        EXPECT_EQ(pictured.diff->pixelBytes(5, 2) == (platform::RGBA{255, 0, 0, 255}), c.differing > 0)
            << c.what;
    }
}

} // namespace

#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

double area(const std::vector<CGRect>& rects) {
    double total = 0;
    for (const CGRect& r : rects)
        total += r.width() * r.height();
    return total;
}

// What is left of a rectangle without another: the parts cover exactly the points of the first
// that are not in the second, and do not overlap.
TEST(CGRectTest, SubtractingLeavesExactlyTheRest) {
    const CGRect base{10, 20, 100, 50};
    const CGRect others[] = {
        {0, 0, 5, 5},      // apart
        {0, 0, 200, 200},  // covering
        {40, 30, 20, 10},  // inside: four parts
        {0, 30, 50, 10},   // across the left edge
        {50, 0, 10, 100},  // a band across
        {10, 20, 100, 25}, // the top half
        {100, 60, 50, 50}, // a corner
        {10, 20, 100, 50}, // itself
    };
    for (const CGRect& other : others) {
        std::vector<CGRect> rest = base.subtracting(other);
        EXPECT_DOUBLE_EQ(
            area(rest), base.width() * base.height() -
                            [&] {
                                CGRect both = base.intersection(other);
                                return both.width() * both.height();
                            }())
            << other.minX() << "," << other.minY();
        for (double y = base.minY() + 0.5; y < base.maxY(); y += 1)
            for (double x = base.minX() + 0.5; x < base.maxX(); x += 1) {
                int in = 0;
                for (const CGRect& part : rest)
                    in += part.contains(CGPoint{x, y});
                ASSERT_EQ(in, other.contains(CGPoint{x, y}) ? 0 : 1) << x << "," << y;
            }
    }
    EXPECT_TRUE(CGRect{}.subtracting(base).empty());
}

} // namespace

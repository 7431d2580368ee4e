/*
 * Checks that CanvasPlacement::fit scales a fixed canvas into a window, that canvasPoint takes
 * window events back to canvas points, and that pixelsFor turns canvas areas into whole pixels.
 */
#include "platform/host/canvas_placement.h"

#include <gtest/gtest.h>

namespace {

using platform::CanvasPlacement;

constexpr CGSize kCanvas{390, 844};

// A touch must land on the control drawn under it whatever size the window has been given:
// drawing and touches share one placement.
TEST(CanvasPlacementTest, TouchesLandWhereTheCanvasIsDrawnAfterAResize) {
    struct Case {
        const char* what;
        int pixelWidth, pixelHeight, windowWidth;
        double scale;
        CGPoint event, point;
    };
    // The smaller ratio sets the scale: 1000 by 844 gives min(2.56, 1) = 1. Events count in window
    // units, so on the high-density display 195 becomes 390 pixels (780 / 390 = 2), then 390 / 2 =
    // 195 points.
    const Case cases[] = {
        {"as opened at 1x", 390, 844, 390, 1, {195, 422}, {195, 422}},
        {"as opened at 3x", 1170, 2532, 1170, 3, {585, 1266}, {195, 422}},
        {"made twice as large", 780, 1688, 780, 2, {100, 200}, {50, 100}},
        {"made wider: the height limits", 1000, 844, 1000, 1, {195, 422}, {195, 422}},
        {"made shorter: the height limits", 390, 422, 390, 0.5, {97.5, 211}, {195, 422}},
        {"a high-density display doubles pixels per event unit", 780, 1688, 390, 2, {195, 422}, {195, 422}},
    };
    for (const Case& c : cases) {
        auto placement = CanvasPlacement::fit(kCanvas, c.pixelWidth, c.pixelHeight, c.windowWidth);
        EXPECT_DOUBLE_EQ(placement.scale, c.scale) << c.what;
        CGPoint point = placement.canvasPoint(c.event.x, c.event.y);
        EXPECT_DOUBLE_EQ(point.x, c.point.x) << c.what;
        EXPECT_DOUBLE_EQ(point.y, c.point.y) << c.what;
    }
}

TEST(CanvasPlacementTest, DamagedPointsCoverEveryPixelTheyTouch) {
    auto placement = CanvasPlacement::fit(kCanvas, 585, 1266, 585); // 1.5 pixels per point
    // Edges round outwards: 10 to 11 points is 15 to 16.5 pixels, so 15 to 17. Below, 10.5 to 11.5
    // is 15.75 to 17.25, so 15 to 18.
    EXPECT_EQ(placement.pixelsFor({10, 10, 1, 1}), CGRect(15, 15, 2, 2));
    EXPECT_EQ(placement.pixelsFor({10.5, 0, 1, 2}), CGRect(15, 0, 3, 3));
}

} // namespace

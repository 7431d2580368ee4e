#include "platform/host/canvas_placement.h"

#include <gtest/gtest.h>

namespace {

using platform::CanvasPlacement;

constexpr CGSize kCanvas{390, 844};

// A touch must land on the control drawn under it whatever size the window has been given:
// drawing and touches share one placement, the canvas centred with the surround beside it.
TEST(CanvasPlacementTest, TouchesLandWhereTheCanvasIsDrawnAfterAResize) {
    struct Case {
        const char* what;
        int pixelWidth, pixelHeight, windowWidth;
        double scale;
        int originX, originY;
        CGPoint event, point;
    };
    const Case cases[] = {
        {"as opened at 1x", 390, 844, 390, 1, 0, 0, {195, 422}, {195, 422}},
        {"as opened at 3x", 1170, 2532, 1170, 3, 0, 0, {585, 1266}, {195, 422}},
        {"made twice as large", 780, 1688, 780, 2, 0, 0, {100, 200}, {50, 100}},
        {"wider: the height limits, centred", 1000, 844, 1000, 1, 305, 0, {500, 422}, {195, 422}},
        {"wider: a touch beside the canvas", 1000, 844, 1000, 1, 305, 0, {100, 10}, {-205, 10}},
        {"taller: the width limits", 390, 1000, 390, 1, 0, 78, {0, 78}, {0, 0}},
        {"shorter: the height limits", 390, 422, 390, 0.5, 97, 0, {194.5, 211}, {195, 422}},
        {"high density: 2 pixels per unit", 780, 1688, 390, 2, 0, 0, {195, 422}, {195, 422}},
        {"high density and wider", 1780, 1688, 890, 2, 500, 0, {445, 422}, {195, 422}},
    };
    for (const Case& c : cases) {
        auto placement = CanvasPlacement::fit(kCanvas, c.pixelWidth, c.pixelHeight, c.windowWidth);
        EXPECT_DOUBLE_EQ(placement.scale, c.scale) << c.what;
        EXPECT_EQ(placement.originX, c.originX) << c.what;
        EXPECT_EQ(placement.originY, c.originY) << c.what;
        CGPoint point = placement.canvasPoint(c.event.x, c.event.y);
        EXPECT_DOUBLE_EQ(point.x, c.point.x) << c.what;
        EXPECT_DOUBLE_EQ(point.y, c.point.y) << c.what;
        // And back: the point is drawn where the touch was.
        CGRect back = placement.windowRect({c.point, CGSize{0, 0}});
        EXPECT_DOUBLE_EQ(back.minX(), c.event.x) << c.what;
        EXPECT_DOUBLE_EQ(back.minY(), c.event.y) << c.what;
        EXPECT_LE(placement.originX + placement.pixelWidth, c.pixelWidth) << c.what;
        EXPECT_LE(placement.originY + placement.pixelHeight, c.pixelHeight) << c.what;
    }
}

// Frames are drawn straight into the window's buffer, where the placement says: the canvas's
// pixels must lie within the buffer at every size a window can be given, however the scale
// rounds (61 pixels high makes a scale of 61 / 844, and 844 times that is a hair over 61).
TEST(CanvasPlacementTest, TheCanvasLiesWithinTheWindowsPixelsAtEverySize) {
    int checked = 0;
    for (int width = 1; width <= 1300; ++width)
        for (int height = 1; height <= 1100; ++height) {
            CanvasPlacement placement = CanvasPlacement::fit(kCanvas, width, height, width);
            const bool inside = placement.originX >= 0 && placement.originY >= 0 &&
                                placement.originX + placement.pixelWidth <= width &&
                                placement.originY + placement.pixelHeight <= height;
            // The canvas fills the window across one way.
            const bool fills = placement.pixelWidth == width || placement.pixelHeight == height;
            if (!inside || !fills) {
                ADD_FAILURE() << width << " × " << height << ": the canvas at " << placement.originX << ", "
                              << placement.originY << " is " << placement.pixelWidth << " × "
                              << placement.pixelHeight;
                return;
            }
            ++checked;
        }
    EXPECT_EQ(checked, 1300 * 1100);
}

TEST(CanvasPlacementTest, DamagedPointsCoverEveryPixelTheyTouch) {
    auto placement = CanvasPlacement::fit(kCanvas, 585, 1266, 585); // 1.5 pixels per point
    EXPECT_EQ(placement.pixelsFor({10, 10, 1, 1}), CGRect(15, 15, 2, 2));
    EXPECT_EQ(placement.pixelsFor({10.5, 0, 1, 2}), CGRect(15, 0, 3, 3));
    auto wider = CanvasPlacement::fit(kCanvas, 1000, 844, 1000);
    EXPECT_EQ(wider.pixelsFor({10, 10, 1, 1}), CGRect(315, 10, 1, 1)) << "beside the surround";
}

TEST(WindowScaleTest, TheDesktopsScaleComesFromGdkScaleElseXftDpi) {
    struct Case {
        const char* what;
        const char* gdkScale;
        std::optional<double> xftDpi;
        double scale;
    };
    const Case cases[] = {
        {"neither", nullptr, std::nullopt, 1},
        {"Xft.dpi of 96", nullptr, 96, 1},
        {"Xft.dpi of 192", nullptr, 192, 2},
        {"Xft.dpi of 144", "", 144, 1.5},
        {"GDK_SCALE wins over Xft.dpi", "2", 96, 2},
        {"GDK_SCALE is a whole number, else Xft.dpi holds", "1.5", 120, 1.25},
        {"GDK_SCALE of 0 is not a scale", "0", std::nullopt, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(platform::desktopScale(c.gdkScale, c.xftDpi), c.scale) << c.what;
}

// The window opens at the scale asked for or the desktop's, never larger than the work area
// holds with a title bar (48 pixels at the desktop's scale 1) above it.
TEST(WindowScaleTest, TheWindowFitsTheWorkArea) {
    struct Case {
        const char* what;
        std::optional<double> requested;
        double desktop;
        int workWidth, workHeight;
        double scale;
        bool warns;
    };
    const Case cases[] = {
        {"the desktop's 1 on a large screen", std::nullopt, 1, 1920, 1200, 1, false},
        {"Xft.dpi of 192 on a 4K screen", std::nullopt, 2, 3840, 2160, 2, false},
        {"Xft.dpi of 192 on a 1080-pixel screen: reduced, quietly", std::nullopt, 2, 1920, 1080, 1.16, false},
        {"a screen smaller than the canvas at 1x", std::nullopt, 1, 1024, 600, 0.65, false},
        {"a screen narrower than the canvas at 1x", std::nullopt, 1, 320, 1024, 0.82, false},
        {"--scale 2 on a 1024-pixel-high screen: reduced, with a warning", 2.0, 1, 1280, 1024, 1.15, true},
        {"--scale 1 that fits", 1.0, 2, 3840, 2160, 1, false},
        {"--scale 0.5 that fits", 0.5, 1, 1280, 1024, 0.5, false},
        {"no smaller than the smallest scale", std::nullopt, 1, 50, 50, platform::kMinimumWindowScale, false},
    };
    for (const Case& c : cases) {
        auto chosen = platform::windowScale(c.requested, c.desktop, kCanvas, c.workWidth, c.workHeight);
        EXPECT_DOUBLE_EQ(chosen.scale, c.scale) << c.what;
        EXPECT_EQ(!chosen.warning.empty(), c.warns) << c.what << ": " << chosen.warning;
        if (chosen.scale > platform::kMinimumWindowScale) {
            EXPECT_LE(kCanvas.width * chosen.scale, c.workWidth) << c.what;
            EXPECT_LE(kCanvas.height * chosen.scale + 48 * c.desktop, c.workHeight) << c.what;
        }
    }
    auto reduced = platform::windowScale(2.0, 1, kCanvas, 1280, 1024);
    EXPECT_EQ(reduced.warning,
              "--scale 2 makes a window of 780 × 1688 pixels, larger than the screen's work area "
              "of 1280 × 1024 with a title bar; it opens at 1.15");
}

} // namespace

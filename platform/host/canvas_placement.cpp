#include "platform/host/canvas_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The pixels a window manager's title bar takes above the window at the desktop's scale 1.
constexpr double kTitleBarHeight = 48;
// The X resource Xft.dpi that stands for the desktop's scale 1.
constexpr double kBaseDpi = 96;
// Far less than a pixel, far more than a rounding error of a product of doubles.
constexpr double kHair = 1e-6;

} // namespace

double desktopScale(const char* gdkScale, std::optional<double> xftDpi) {
    if (gdkScale && *gdkScale) {
        char* end = nullptr;
        long whole = std::strtol(gdkScale, &end, 10);
        if (*end == 0 && whole >= 1) return static_cast<double>(whole);
    }
    if (xftDpi && *xftDpi > 0) return *xftDpi / kBaseDpi;
    return 1;
}

WindowScale windowScale(std::optional<double> requested, double desktop, CGSize canvas, int workWidth,
                        int workHeight) {
    WindowScale result;
    double wanted = std::clamp(requested.value_or(desktop), kMinimumWindowScale, kMaximumWindowScale);
    double fits =
        std::min(workWidth / canvas.width, (workHeight - kTitleBarHeight * desktop) / canvas.height);
    // Reduced to whole hundredths, so that the size that fits is the size said.
    double reduced = std::max(kMinimumWindowScale, std::floor(fits * 100) / 100);
    result.scale = std::min(wanted, reduced);
    if (requested && result.scale < wanted) {
        char line[256];
        std::snprintf(
            line, sizeof line,
            "--scale %g makes a window of %.0f × %.0f pixels, larger than the screen's work area of "
            "%d × %d with a title bar; it opens at %g",
            wanted, std::round(canvas.width * wanted), std::round(canvas.height * wanted), workWidth,
            workHeight, result.scale);
        result.warning = line;
    }
    return result;
}

CanvasPlacement CanvasPlacement::fit(CGSize canvas, int pixelWidth, int pixelHeight, int windowWidth) {
    CanvasPlacement placement;
    if (canvas.width > 0 && canvas.height > 0 && pixelWidth > 0 && pixelHeight > 0) {
        placement.scale = std::min(pixelWidth / canvas.width, pixelHeight / canvas.height);
        // The canvas at that scale may come out a hair larger than the pixels the scale was found
        // from (61 / 844 × 844 is a little over 61): whole pixels are found with a hair of
        // tolerance, and the canvas never starts before the window's first pixel.
        auto margin = [](double room) { return std::max(0, static_cast<int>(std::floor(room / 2 + kHair))); };
        auto covered = [](double extent) { return static_cast<int>(std::ceil(extent - kHair)); };
        placement.originX = margin(pixelWidth - canvas.width * placement.scale);
        placement.originY = margin(pixelHeight - canvas.height * placement.scale);
        placement.pixelWidth =
            std::min(pixelWidth - placement.originX, covered(canvas.width * placement.scale));
        placement.pixelHeight =
            std::min(pixelHeight - placement.originY, covered(canvas.height * placement.scale));
    }
    if (windowWidth > 0 && pixelWidth > 0) placement.pixelsPerWindowUnit = double(pixelWidth) / windowWidth;
    return placement;
}

CGPoint CanvasPlacement::canvasPoint(double windowX, double windowY) const {
    return {(windowX * pixelsPerWindowUnit - originX) / scale,
            (windowY * pixelsPerWindowUnit - originY) / scale};
}

CGRect CanvasPlacement::windowRect(const CGRect& rect) const {
    return {(rect.minX() * scale + originX) / pixelsPerWindowUnit,
            (rect.minY() * scale + originY) / pixelsPerWindowUnit, rect.width() * scale / pixelsPerWindowUnit,
            rect.height() * scale / pixelsPerWindowUnit};
}

CGRect CanvasPlacement::pixelsFor(const CGRect& rect) const {
    double x0 = std::floor(rect.minX() * scale), y0 = std::floor(rect.minY() * scale);
    double x1 = std::ceil(rect.maxX() * scale), y1 = std::ceil(rect.maxY() * scale);
    return {x0 + originX, y0 + originY, x1 - x0, y1 - y0};
}

} // namespace platform

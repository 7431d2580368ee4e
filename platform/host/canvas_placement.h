#pragma once

// How large the app's window opens, and where the app's canvas lies in a window of whatever size
// the window has now: scaled evenly to fit inside it, centred, with the background colour around
// it. Drawing and touches both go through the placement, so a touch lands where the control under
// it is drawn after any resize.

#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The scales a window may open at, in screen pixels per point.
constexpr double kMinimumWindowScale = 0.25;
constexpr double kMaximumWindowScale = 8;

// The desktop's own scale: GDK_SCALE where it is set to a whole number, else the X resource
// Xft.dpi over 96, else 1.
double desktopScale(const char* gdkScale, std::optional<double> xftDpi);

struct WindowScale {
    double scale = 1;
    // Set when an asked-for scale had to be reduced: one line that says so.
    std::string warning;
};

// The scale the window opens at: the one asked for, or else the desktop's, reduced where need be
// so that the window and a title bar above it fit in the work area (width × height pixels).
WindowScale windowScale(std::optional<double> requested, double desktop, CGSize canvas, int workWidth,
                        int workHeight);

// The window is drawn a band of rows at a time, through a strip of at most this many bytes: a
// whole window at the default scale, a quarter of it at 3×. Smaller strips cost more CPU for
// less memory: at 3×, a tab switch took about 5.2 ms of the app's CPU with a strip of the whole
// window, 5.8 ms with 4 MB, 6.2 ms with 3 MB and 6.7 ms with 2 MB (bench/perf.sh, "tab switch").
inline constexpr std::size_t kWindowStripBytes = 3 << 20;
// The rows of a band of a window pixelWidth pixels wide (4 bytes a pixel).
constexpr int windowStripRows(int pixelWidth) {
    return std::max(
        1, static_cast<int>(kWindowStripBytes / (4 * static_cast<std::size_t>(std::max(1, pixelWidth)))));
}

struct CanvasPlacement {
    // Screen pixels per point.
    double scale = 1;
    // Screen pixels per unit of the window's event coordinates (above 1 on high-density displays).
    double pixelsPerWindowUnit = 1;
    // Where the canvas's top left corner lies in the window, in whole screen pixels.
    int originX = 0, originY = 0;
    // The canvas's pixels: from the origin, as many as it covers.
    int pixelWidth = 0, pixelHeight = 0;

    // The largest even scale at which canvas fits pixelWidth × pixelHeight pixels, centred in
    // them, for a window that is windowWidth units wide.
    static CanvasPlacement fit(CGSize canvas, int pixelWidth, int pixelHeight, int windowWidth);

    // A point of the canvas for a position in the window's event coordinates.
    CGPoint canvasPoint(double windowX, double windowY) const;
    // A rectangle of the canvas in the window's event coordinates.
    CGRect windowRect(const CGRect& rect) const;
    // A rectangle of the canvas in whole screen pixels of the window, covering every pixel it
    // touches.
    CGRect pixelsFor(const CGRect& rect) const;
};

} // namespace platform

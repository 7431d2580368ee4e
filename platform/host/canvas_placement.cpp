/*
 * Fits a canvas to a window by one scale, then divides event positions down to canvas points and
 * multiplies canvas rectangles up to whole pixels.
 */
#include "platform/host/canvas_placement.h"

#include <algorithm>
#include <cmath>

namespace platform {

CanvasPlacement CanvasPlacement::fit(CGSize canvas, int pixelWidth, int pixelHeight, int windowWidth) {
    CanvasPlacement placement;
    // A zero size leaves scale at 1, so canvasPoint has no zero to divide by.
    if (canvas.width > 0 && canvas.height > 0 && pixelWidth > 0 && pixelHeight > 0)
        placement.scale = std::min(pixelWidth / canvas.width, pixelHeight / canvas.height);
    if (windowWidth > 0 && pixelWidth > 0) placement.pixelsPerWindowUnit = double(pixelWidth) / windowWidth;
    return placement;
}

CGPoint CanvasPlacement::canvasPoint(double windowX, double windowY) const {
    double perPoint = scale / pixelsPerWindowUnit;
    return {windowX / perPoint, windowY / perPoint};
}

CGRect CanvasPlacement::pixelsFor(const CGRect& rect) const {
    // At scale 1.5, x from 1 to 3 gives 1.5 to 4.5, widened to 1 to 5.
    double x0 = std::floor(rect.minX() * scale), y0 = std::floor(rect.minY() * scale);
    double x1 = std::ceil(rect.maxX() * scale), y1 = std::ceil(rect.maxY() * scale);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace platform

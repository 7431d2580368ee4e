#pragma once

// Where the app's canvas lies in a window of whatever size the window has now: scaled evenly to
// fit inside it from the top left corner. Drawing and touches both go through it, so a touch
// lands where the control under it is drawn after any resize.

#include "platform/graphics/Geometry.h"

namespace platform {

struct CanvasPlacement {
    // Screen pixels per point.
    double scale = 1;
    // Screen pixels per unit of the window's event coordinates (above 1 on high-density displays).
    double pixelsPerWindowUnit = 1;

    // The largest even scale at which canvas fits pixelWidth × pixelHeight pixels, for a window
    // that is windowWidth units wide.
    static CanvasPlacement fit(CGSize canvas, int pixelWidth, int pixelHeight, int windowWidth);

    // A point of the canvas for a position in the window's event coordinates.
    CGPoint canvasPoint(double windowX, double windowY) const;
    // A rectangle of the canvas in whole screen pixels, covering every pixel it touches.
    CGRect pixelsFor(const CGRect& rect) const;
};

} // namespace platform

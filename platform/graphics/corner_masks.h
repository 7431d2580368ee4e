#pragma once

// Rounded rectangles on whole device pixels, filled as the boxes between their corners, which
// take no antialiasing, and their four corners through kept masks of their coverage: the pixels
// of the rounded path for a fraction of the cost of rasterising it.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cairo.h>

namespace platform {

// Fills rect (user coordinates of cr, toDevice its transform to device pixels) with rounded
// corners that way, when its edges and corners lie on whole pixels at an even scale and the clip
// is whole pixels too; returns false, having drawn nothing, otherwise.
bool fillRoundedRectThroughCornerMasks(cairo_t* cr, const CGAffineTransform& toDevice, const CGRect& rect,
                                       CGFloat cornerRadius, const UIColor& colour);

} // namespace platform

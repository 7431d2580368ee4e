#pragma once

// Small Cairo helpers that more than one drawing file needs.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cairo.h>

namespace platform {

void setSourceColour(cairo_t* cr, const UIColor& colour);
// Appends a rectangle with corners of the radius (capped at half the shorter side) as a closed
// sub-path.
void appendRoundedRectangle(cairo_t* cr, const CGRect& rect, CGFloat radius);

} // namespace platform

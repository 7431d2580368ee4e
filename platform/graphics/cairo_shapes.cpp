/*
 * Sets a colour as the Cairo source and adds rounded rectangles to the current path, leaving
 * filling or stroking to the caller.
 */
#include "platform/graphics/cairo_shapes.h"

#include <algorithm>

namespace platform {

void setSourceColour(cairo_t* cr, const UIColor& colour) {
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
}

void appendRoundedRectangle(cairo_t* cr, const CGRect& r, CGFloat radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        return;
    }
    CGFloat x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Starting a sub-path keeps the first arc from being joined to an earlier point; each later
    // arc is joined by a straight side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

} // namespace platform

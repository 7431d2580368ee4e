#include "platform/graphics/arc_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

std::pair<CGFloat, CGFloat> arcPartInClip(cairo_t* cr, CGPoint centre, CGFloat radius, CGFloat start,
                                          CGFloat end, CGFloat reach) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    // With a device pixel (in user units) for antialiasing.
    double ux = 1, uy = 0;
    cairo_device_to_user_distance(cr, &ux, &uy);
    reach += std::hypot(ux, uy);
    const CGRect clip(x0, y0, x1 - x0, y1 - y0);
    if (reach >= radius || clip.insetBy(-reach, -reach).contains(centre)) return {start, end};
    // Every pixel of the stroke lies in the ring between these radii. The ring meets the clip
    // between the angles of the clip's corners inside the ring and of the points where the
    // clip's sides cross its two circles, unwrapped around the clip's middle.
    const CGFloat inner = radius - reach, outer = radius + reach;
    const CGFloat middle = std::atan2(clip.midY() - centre.y, clip.midX() - centre.x);
    CGFloat lo = std::numeric_limits<CGFloat>::infinity(), hi = -lo;
    auto take = [&](CGFloat dx, CGFloat dy) {
        CGFloat angle = middle + std::remainder(std::atan2(dy, dx) - middle, 2 * kPi);
        lo = std::min(lo, angle), hi = std::max(hi, angle);
    };
    const CGFloat left = x0 - centre.x, right = x1 - centre.x, top = y0 - centre.y, bottom = y1 - centre.y;
    for (CGFloat dx : {left, right})
        for (CGFloat dy : {top, bottom})
            if (CGFloat d = std::hypot(dx, dy); d >= inner && d <= outer) take(dx, dy);
    for (CGFloat r : {inner, outer}) {
        for (CGFloat dx : {left, right})
            if (CGFloat h = r * r - dx * dx; h >= 0)
                for (CGFloat dy : {-std::sqrt(h), std::sqrt(h)})
                    if (dy >= top && dy <= bottom) take(dx, dy);
        for (CGFloat dy : {top, bottom})
            if (CGFloat h = r * r - dy * dy; h >= 0)
                for (CGFloat dx : {-std::sqrt(h), std::sqrt(h)})
                    if (dx >= left && dx <= right) take(dx, dy);
    }
    if (lo > hi) return {start, start};
    // A point of the ring this far round from a cut end is the reach away from it.
    const CGFloat margin = std::asin(reach / radius);
    lo -= margin, hi += margin;
    // Together less than a turn, the arc and the range meet in one stretch at most.
    if (end - start + hi - lo >= 2 * kPi) return {start, end};
    CGFloat turns = std::floor((start - lo) / (2 * kPi));
    for (CGFloat turn : {turns, turns + 1}) {
        CGFloat from = std::max(start, lo + turn * 2 * kPi), to = std::min(end, hi + turn * 2 * kPi);
        if (from < to) return {from, to};
    }
    return {start, start};
}

} // namespace platform

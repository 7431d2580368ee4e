#pragma once

// Stroking only the part of an arc that can show in a small clip: a spinner's damaged area needs
// a few degrees of its arc, not the whole.

#include "platform/graphics/Geometry.h"

#include <cairo.h>
#include <utility>

namespace platform {

// How far, in levels of a channel, a cut arc's edge pixels may lie from the whole arc's.
inline constexpr int kCutArcLevels = 24;

// The part of a stroked arc that can reach into the clip: the arc's angles from `start` to `end`
// (start < end) narrowed to those at which the ring its pen sweeps meets the clip, with the cut
// ends far enough outside that their caps touch nothing inside. `reach` is how far the pen and
// caps reach from the circle and the ends. The stroke of that part gives the pixels inside the
// clip that the whole arc gives, up to kCutArcLevels at a few antialiased edge pixels, which
// Cairo's flattening of a shorter arc moves. Empty when no part reaches the clip; the whole arc
// when the clip surrounds the centre, or when the arc and the clip's range of angles together make
// a turn.
std::pair<CGFloat, CGFloat> arcPartInClip(cairo_t* cr, CGPoint centre, CGFloat radius, CGFloat start,
                                          CGFloat end, CGFloat reach);

} // namespace platform

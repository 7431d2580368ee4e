#pragma once

// What the renderer's files read alike off a layer: what it fills, where its rounded corners stop
// mattering, and the area its subtree may paint.

#include "platform/animation/CALayer.h"
#include "platform/graphics/Geometry.h"

namespace platform::layer_geometry {

// Antialiased edges reach one point beyond a shape, as visualBounds allows.
inline constexpr CGFloat kEdge = 1;

double opacityAt(const CALayer& layer, double time);
// The part of a layer's bounds that its rounded corners leave square.
CGRect squareInterior(const CALayer& layer);
bool hasShadow(const CALayer& layer);
bool fillsOpaque(const CALayer& layer);
// Whether all the layer paints besides its content is a square of its background colour, if any:
// no rounded corners, shadow, border or contents image.
bool paintsNoMoreThanASquare(const CALayer& layer);
// The area that a layer and everything below it may paint at time t, in root coordinates.
CGRect subtreeArea(const CALayer& layer, double time, const CGAffineTransform& toRoot);

} // namespace platform::layer_geometry

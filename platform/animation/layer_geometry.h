#pragma once

// What the renderer's files read alike off a layer: what it fills, where its rounded corners stop
// mattering, and the area its subtree may paint.

#include "platform/animation/CALayer.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/ShadowMask.h"

namespace platform::layer_geometry {

// Antialiased edges reach one point beyond a shape, as visualBounds allows.
inline constexpr CGFloat kEdge = 1;

double opacityAt(const CALayer& layer, double time);
// The part of a layer's bounds that its rounded corners leave square.
CGRect squareInterior(const CALayer& layer);
bool hasShadow(const CALayer& layer);
bool hasVisibleBackground(const CALayer& layer);
// Whether the layer's shadow is that of its background's shape, kept from frame to frame, rather
// than the silhouette of all it draws.
bool shadowOfShape(const CALayer& layer);
// The shape that casts the layer's shadow; area is what casts it, in the layer's space.
ShadowMask::Shape shadowShape(const CALayer& layer, const CGRect& area);
// The colour that the shadow is drawn in, its opacity included.
UIColor shadowShade(const CALayer& layer);
bool fillsOpaque(const CALayer& layer);
// Whether all the layer paints besides its content is a square of its background colour, if any:
// no rounded corners, shadow, border or contents image.
bool paintsNoMoreThanASquare(const CALayer& layer);
// Whether all the layer paints is its content: no background that shows, rounded corners,
// shadow, border or contents image.
bool paintsOnlyItsContent(const CALayer& layer);
// The area that a layer and everything below it may paint at time t, in root coordinates.
CGRect subtreeArea(const CALayer& layer, double time, const CGAffineTransform& toRoot);

} // namespace platform::layer_geometry

/*
 * Answers questions about how a single layer paints, such as its opacity, shadow, background and
 * corners, and adds up the area that a whole subtree may cover. Nothing is kept between calls. The
 * answers build on one another: what counts as a visible background also decides which shape casts
 * the shadow and whether a layer paints only its content.
 */
#include "platform/animation/layer_geometry.h"

#include <algorithm>

namespace platform::layer_geometry {

namespace {

// How far inside a rounded rectangle its corners stop mattering: a rectangle inset by this share
// of the radius lies within the rounded one (1 - 1/√2 ≈ 0.29).
constexpr CGFloat kCornerInset = 0.3;

} // namespace

double opacityAt(const CALayer& layer, double time) {
    return layer.hasAnimations() ? layer.presentationValue("opacity", time) : layer.opacity();
}

CGRect squareInterior(const CALayer& layer) {
    // A radius of 10 insets each side by 3; without rounding the bounds are returned whole.
    CGFloat inset = layer.cornerRadius() * kCornerInset;
    return inset > 0 ? layer.bounds().insetBy(inset, inset) : layer.bounds();
}

bool hasShadow(const CALayer& layer) {
    return layer.shadowOpacity() > 0 && layer.shadowColor() && layer.shadowColor()->alpha > 0;
}

bool hasVisibleBackground(const CALayer& layer) {
    return layer.backgroundColor() && layer.backgroundColor()->alpha > 0;
}

bool shadowOfShape(const CALayer& layer) {
    return hasVisibleBackground(layer);
}

ShadowMask::Shape shadowShape(const CALayer& layer, const CGRect& area) {
    return {area, layer.shadowOffset(), std::max<CGFloat>(0, layer.shadowRadius()),
            shadowOfShape(layer) ? layer.cornerRadius() : 0};
}

UIColor shadowShade(const CALayer& layer) {
    // The colour is dereferenced unchecked, so call this only where hasShadow is true. An alpha of
    // 0.5 at a shadow opacity of 0.4 gives 0.2.
    const UIColor& colour = *layer.shadowColor();
    return colour.withAlpha(colour.alpha * layer.shadowOpacity());
}

bool fillsOpaque(const CALayer& layer) {
    const auto& background = layer.backgroundColor();
    return background && background->alpha >= 1;
}

bool paintsNoMoreThanASquare(const CALayer& layer) {
    return layer.cornerRadius() == 0 && !hasShadow(layer) && layer.borderWidth() == 0 && !layer.contents();
}

bool paintsOnlyItsContent(const CALayer& layer) {
    return paintsNoMoreThanASquare(layer) && !hasVisibleBackground(layer);
}

CGRect subtreeArea(const CALayer& layer, double time, const CGAffineTransform& toRoot) {
    // Sublayers may paint anywhere inside a layer that masks them.
    if (layer.masksToBounds()) return toRoot.apply(layer.visualBounds());
    CGRect area = layer.paintedArea(toRoot, time);
    for (const auto& sublayer : layer.sublayers()) {
        // Skipping a hidden sublayer leaves out everything below it too; the layer passed in is
        // not tested here.
        if (sublayer->isHidden()) continue;
        CGAffineTransform subToRoot = sublayer->presentationTransformToSuperlayer(time).concat(toRoot);
        area = area.unionWith(subtreeArea(*sublayer, time, subToRoot));
    }
    return area;
}

} // namespace platform::layer_geometry

#include "platform/animation/PaintPass.h"

#include "platform/animation/CALayer.h"
#include "platform/animation/LayerScan.h"
#include "platform/animation/RenderCache.h"
#include "platform/animation/layer_geometry.h"
#include "platform/graphics/ContentRaster.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ShadowMask.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <cmath>

namespace platform {

using namespace layer_geometry;

namespace {

bool sameColour(const UIColor& a, const UIColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

PaintPass::PaintPass(GraphicsContext& context, const LayerScan* scan, RenderCache& cache, double time,
                     bool followsDamage)
    : m_context(context), m_scan(scan), m_cache(cache), m_time(time), m_followsDamage(followsDamage) {}

void PaintPass::draw(CALayer& root, std::optional<CGRect> damage) {
    m_root = &root;
    m_context.save();
    if (damage) {
        // Whole device pixels, so that the edges of the area are not blended twice.
        CGRect area = m_context.roundOutToPixels(*damage);
        m_context.clipToRect(area);
        m_damage = area;
        startAt(root, area);
    }
    m_rootToDevice = m_context.deviceTransform();
    if (!root.isHidden()) drawLayer(root, CGAffineTransform{}, true);
    m_context.restore();
}

void PaintPass::startAt(CALayer& root, const CGRect& area) {
    // Drawing starts at the last opaque layer that covers the whole area; without one, the area
    // is cleared first, or filled at once by the root when its colour covers it all.
    if (m_scan)
        for (auto it = m_scan->covers.rbegin(); it != m_scan->covers.rend(); ++it)
            if (it->area.contains(area)) {
                m_startCover = it->layer;
                break;
            }
    if (m_startCover) {
        m_coverReached = false;
        for (const CALayer* l = m_startCover; l && l != &root; l = l->superlayer())
            m_pathToCover.push_back(l->superlayer());
    } else if (root.backgroundColor() && root.cornerRadius() == 0 && !hasShadow(root) &&
               opacityAt(root, m_time) >= 1 && root.bounds().contains(area)) {
        m_replaceRootFill = true;
    } else {
        clearUncovered(area);
    }
}

void PaintPass::clearUncovered(const CGRect& area) {
    // Where an opaque layer paints whole pixels, it paints over what was there: only the rest of
    // the area is cleared, and nothing is known of the pixels left as they were.
    std::optional<std::vector<CGRect>> pieces;
    if (m_scan && axisAligned(m_context.deviceTransform())) {
        m_rootToDevice = m_context.deviceTransform();
        pieces = uncovered(area, [](const LayerScan::Cover&) { return true; });
    }
    if (!pieces) {
        m_context.clearRect(area);
    } else {
        for (const CGRect& piece : *pieces)
            m_context.clearRect(piece);
    }
    m_known.startUnknown(area);
}

bool PaintPass::enters(const CALayer& layer, bool& passThrough) {
    if (m_coverReached) return true;
    if (&layer == m_startCover) {
        m_coverReached = true;
        return true;
    }
    // Beneath the layer that drawing starts at, only its ancestors are entered, to reach it.
    passThrough = std::find(m_pathToCover.begin(), m_pathToCover.end(), &layer) != m_pathToCover.end();
    return passThrough;
}

void PaintPass::drawLayer(CALayer& layer, const CGAffineTransform& toRoot, bool withShadow) {
    double opacity = opacityAt(layer, m_time);
    if (opacity <= 0) return;
    bool passThrough = false;
    if (!enters(layer, passThrough)) return;
    CGRect rootArea = toRoot.apply(layer.visualBounds());
    // Whether the layer itself (not only its sublayers) is drawn in this pass.
    bool inDamage = (!m_damage || rootArea.intersects(*m_damage)) && !passThrough;
    bool masks = layer.masksToBounds();
    if (masks && !inDamage && !passThrough) return;
    bool group = opacity < 1;
    if (group) {
        m_context.beginTransparencyLayer(opacity);
        ++m_groupDepth;
    }
    if (inDamage) {
        ++m_layersDrawn;
        if (withShadow && hasShadow(layer)) paint(rootArea, [&] { drawShadow(layer, rootArea); });
        if (hasVisibleBackground(layer)) drawBackground(layer, toRoot);
    }
    bool softClip = false;
    // A mask around nothing but kept pixels inside its square part cuts nothing: drawing
    // through a rounded clip costs a mask of its own.
    if (masks && inDamage && maskCutsNothing(layer)) masks = false;
    if (masks) {
        m_context.save();
        m_context.clipToRoundedRect(layer.bounds(), layer.cornerRadius());
        softClip = layer.cornerRadius() > 0 || !onWholePixels(m_context.deviceTransform(), layer.bounds());
        m_softClipDepth += softClip;
    }
    if (inDamage) drawOwnContent(layer, rootArea);
    drawSublayers(layer, toRoot);
    if (masks) {
        m_context.restore();
        m_softClipDepth -= softClip;
    }
    if ((inDamage || passThrough) && layer.borderWidth() > 0 && layer.borderColor() &&
        (!m_damage || rootArea.intersects(*m_damage)))
        drawBorder(layer, rootArea);
    if (group) {
        paint(rootArea, [&] { m_context.endTransparencyLayer(); });
        --m_groupDepth;
    }
}

void PaintPass::drawBackground(CALayer& layer, const CGAffineTransform& toRoot) {
    CGRect filled = toRoot.apply(layer.bounds());
    if (&layer == m_startCover) {
        paint(filled, [&] { fillUncovered(layer, toRoot, false); });
        // What is left out is painted over before anything else is drawn there.
        m_known.start(*m_damage, *layer.backgroundColor());
    } else if (m_replaceRootFill && &layer == m_root) {
        // Nothing lies beneath the root: its colour replaces the area's old pixels.
        paint(filled, [&] { fillUncovered(layer, toRoot, true); });
        m_known.start(*m_damage, *layer.backgroundColor());
    } else if (!fillIsRedundant(layer, filled)) {
        paint(filled, [&] { fillUncovered(layer, toRoot, false); });
        // Content drawn over the fill may then be copied, flattened over its colour.
        if (m_damage) learnFill(layer, toRoot);
    }
}

void PaintPass::drawBorder(CALayer& layer, const CGRect& rootArea) {
    CGFloat width = layer.borderWidth();
    paint(rootArea, [&] {
        m_context.strokeRoundedRect(layer.bounds().insetBy(width / 2, width / 2),
                                    std::max<CGFloat>(0, layer.cornerRadius() - width / 2),
                                    *layer.borderColor(), width);
    });
}

void PaintPass::drawSublayers(CALayer& layer, const CGAffineTransform& toRoot) {
    // Indexed: a delegate's drawing must not change the tree, but if it does this stays safe.
    for (std::size_t i = 0; i < layer.sublayers().size(); ++i) {
        std::shared_ptr<CALayer> sublayer = layer.sublayers()[i];
        if (sublayer->isHidden()) continue;
        CGAffineTransform transform = sublayer->presentationTransformToSuperlayer(m_time);
        // A layer that only moves is shown whole device pixels away from where it rests, so that
        // everything in it keeps its place within a pixel, and its kept pixels stay valid.
        CGAffineTransform device = m_context.deviceTransform();
        if (sublayer->hasAnimations() && sublayer->animationsOnlyMove() && axisAligned(device) &&
            device.a > 0 && device.d > 0) {
            CGAffineTransform rest = sublayer->transformToSuperlayer();
            transform.tx = rest.tx + roundedToPixels(transform.tx - rest.tx, device.a);
            transform.ty = rest.ty + roundedToPixels(transform.ty - rest.ty, device.d);
        }
        if (m_followsDamage) {
            auto& shownMoved = m_cache.of(*sublayer).shownMoved;
            if (sublayer->hasAnimations() && transform != sublayer->transformToSuperlayer())
                shownMoved = transform;
            else
                shownMoved.reset();
        }
        m_context.save();
        m_context.concatTransform(transform);
        drawLayer(*sublayer, transform.concat(toRoot), true);
        m_context.restore();
    }
}

void PaintPass::drawOwnContent(CALayer& layer, const CGRect& rootArea) {
    if (auto& contents = layer.contents())
        paint(rootArea, [&] { contents->draw(m_context, layer.bounds()); });
    if (!layer.contentIsStill() || !ContentRaster::canRetain(m_context)) {
        paint(rootArea, [&] { layer.drawContent(m_context, m_time); });
        return;
    }
    auto& kept = keptContent(layer);
    if (kept->byteCount() == 0) return kept->draw(m_context);
    CGRect pixels = kept->deviceArea(m_context);
    auto beneath = colourBeneath(pixels);
    // A raster kept flattened over another colour is recorded again, and this time stays
    // translucent, so that a layer shown over changing backgrounds is recorded at most twice.
    if (!kept->canShowOver(beneath)) kept = recordContent(layer, true);
    // Glyphs may reach a little beyond the layer's bounds.
    paint(rootArea.unionWith(m_rootToDevice.inverted().apply(pixels)), [&] {
        if (beneath)
            kept->drawOver(m_context, *beneath);
        else
            kept->draw(m_context);
    });
}

void PaintPass::whereDrawn(const CALayer& root, const CALayer& layer, const std::function<void()>& body) {
    m_root = &root;
    m_context.save();
    m_context.concatTransform(layer.transformToRoot());
    body();
    m_context.restore();
}

void PaintPass::learn(const CALayer& root, CALayer& layer) {
    whereDrawn(root, layer, [&] {
        if (paintsNoMoreThanASquare(layer) && layer.contentIsStill() && ContentRaster::canRetain(m_context))
            keptContent(layer);
        if (hasShadow(layer) && shadowOfShape(layer)) keptShadow(layer);
    });
}

std::optional<CGRect> PaintPass::changedContentArea(const CALayer& root, CALayer& layer,
                                                    const ContentRaster& before) {
    CGAffineTransform rootToDevice = m_context.deviceTransform();
    std::optional<CGRect> area;
    whereDrawn(root, layer, [&] {
        if (!ContentRaster::canRetain(m_context) || !before.matches(m_context)) return;
        CGRect was = before.deviceArea(m_context), now = keptContent(layer)->deviceArea(m_context);
        CGRect both = was.isEmpty() ? now : now.isEmpty() ? was : was.unionWith(now);
        area = both.isEmpty() ? CGRect() : rootToDevice.inverted().apply(both);
    });
    return area;
}

const std::shared_ptr<ShadowMask>& PaintPass::keptShadow(CALayer& layer) {
    ShadowMask::Shape shape = shadowShape(layer, layer.bounds());
    auto& kept = m_cache.of(layer).shadow;
    if (!kept || !kept->fits(m_context, shape)) kept = ShadowMask::makeRoundedRect(m_context, shape);
    return kept;
}

std::shared_ptr<ContentRaster>& PaintPass::keptContent(CALayer& layer) {
    auto& kept = m_cache.of(layer).content;
    if (!kept || !kept->matches(m_context)) kept = recordContent(layer, false);
    return kept;
}

std::shared_ptr<ContentRaster> PaintPass::recordContent(CALayer& layer, bool keepsTranslucent) {
    // Content is kept as far from the layer's bounds as the root is wide and tall: further out it
    // shows only while the layer itself is wholly off the root, and unbounded it could be wider
    // than any surface (a line of a megabyte of text).
    CGSize reach = m_root ? m_root->bounds().size : layer.bounds().size;
    CGRect limit = layer.bounds().insetBy(-reach.width, -reach.height);
    return ContentRaster::record(
        m_context, [&](GraphicsContext& recorder) { layer.drawContent(recorder, m_time); }, limit,
        keepsTranslucent);
}

bool PaintPass::maskCutsNothing(CALayer& layer) {
    if (layer.contents() || !layer.contentIsStill() || !ContentRaster::canRetain(m_context)) return false;
    if (std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                    [](const auto& sublayer) { return !sublayer->isHidden(); }))
        return false;
    CGRect inside = wholePixelsInside(m_context.deviceTransform().apply(squareInterior(layer)));
    CGRect pixels = keptContent(layer)->deviceArea(m_context);
    return pixels.isEmpty() || inside.contains(pixels);
}

void PaintPass::drawShadow(CALayer& layer, const CGRect&) {
    UIColor shade = shadowShade(layer);
    bool fromShape = shadowOfShape(layer);
    ShadowMask::Shape shape = shadowShape(layer, fromShape ? layer.bounds() : subtreeArea(layer, m_time, {}));
    if (!fromShape) {
        // The silhouette of everything the layer draws, by a pass of its own: made afresh each
        // frame, as any part of it may change, and kept for the frame's other bands.
        std::shared_ptr<ShadowMask> unkept;
        auto& mask = m_scan ? m_scan->silhouettes[&layer] : unkept;
        if (!mask || !mask->fits(m_context, shape))
            mask = ShadowMask::make(m_context, shape, [&](GraphicsContext& maskContext) {
                PaintPass silhouette(maskContext, nullptr, m_cache, m_time, m_followsDamage);
                silhouette.m_rootToDevice = maskContext.deviceTransform();
                silhouette.m_root = m_root;
                silhouette.drawLayer(layer, CGAffineTransform{}, false);
            });
        if (mask) mask->draw(m_context, shade);
        return;
    }
    const auto& kept = keptShadow(layer);
    if (!kept) return;
    // Under an opaque fill the shadow is painted over at once: only its rim is composited.
    CGRect hole;
    CGAffineTransform device = m_context.deviceTransform();
    if (fillsOpaque(layer) && axisAligned(device))
        hole = wholePixelsInside(device.apply(squareInterior(layer)));
    if (auto beneath = colourBeneath(kept->deviceArea()))
        kept->drawOver(m_context, shade, *beneath, hole);
    else
        kept->draw(m_context, shade, hole);
}

bool PaintPass::fillIsRedundant(const CALayer& layer, const CGRect& rootArea) const {
    if (m_groupDepth > 0) return false;
    auto known = m_known.colourOf(rootArea);
    return known && sameColour(*layer.backgroundColor(), *known);
}

std::optional<UIColor> PaintPass::colourBeneath(const CGRect& deviceArea) const {
    if (m_groupDepth > 0 || m_softClipDepth > 0 || deviceArea.isEmpty() || !axisAligned(m_rootToDevice))
        return std::nullopt;
    return m_known.colourOf(m_rootToDevice.inverted().apply(deviceArea));
}

void PaintPass::learnFill(const CALayer& layer, const CGAffineTransform& toRoot) {
    if (!m_known.any() || m_groupDepth > 0 || m_softClipDepth > 0 || !fillsOpaque(layer) ||
        !axisAligned(toRoot) || !axisAligned(m_rootToDevice))
        return;
    CGRect pixels = wholePixelsInside(m_rootToDevice.apply(toRoot.apply(squareInterior(layer))));
    if (pixels.isEmpty()) return;
    CGRect area = m_rootToDevice.inverted()
                      .apply(pixels)
                      .intersection(toRoot.apply(m_context.clipBoundingBox()))
                      .intersection(m_known.damage());
    m_known.filled(area, *layer.backgroundColor());
}

std::optional<std::vector<CGRect>>
PaintPass::uncovered(const CGRect& area, const std::function<bool(const LayerScan::Cover&)>& counts) const {
    std::vector<CGRect> pieces{area}, rest;
    // Each cover may split every piece in four; one that would make too many is painted over.
    constexpr std::size_t kMostPieces = 64;
    const CGAffineTransform toDevice = m_rootToDevice, fromDevice = m_rootToDevice.inverted();
    bool cut = false;
    for (const LayerScan::Cover& cover : m_scan->covers) {
        if (!cover.area.intersects(area) || !counts(cover)) continue;
        // Only whole pixels: the cover's antialiased edges blend with what lies beneath them.
        CGRect pixels = wholePixelsInside(toDevice.apply(cover.area));
        // A small hole saves less than the pieces it makes cost.
        constexpr CGFloat kSmallestHole = 32 * 32;
        if (pixels.isEmpty() || pixels.width() * pixels.height() < kSmallestHole) continue;
        CGRect hole = fromDevice.apply(pixels);
        rest.clear();
        for (const CGRect& piece : pieces)
            for (const CGRect& left : piece.subtracting(hole))
                rest.push_back(left);
        if (rest.size() > kMostPieces) continue;
        pieces.swap(rest);
        cut = true;
    }
    if (!cut) return std::nullopt;
    return pieces;
}

void PaintPass::fillUncovered(const CALayer& layer, const CGAffineTransform& toRoot, bool replace) {
    const CGRect& bounds = layer.bounds();
    const UIColor& colour = *layer.backgroundColor();
    auto fillWhole = [&] {
        if (replace)
            m_context.clearRect(bounds, colour);
        else
            m_context.fillRoundedRect(bounds, layer.cornerRadius(), colour);
    };
    if (!m_scan || !m_damage || !axisAligned(m_rootToDevice)) return fillWhole();
    auto order = m_scan->fillOrder.find(&layer);
    if (order == m_scan->fillOrder.end()) return fillWhole();
    // Where a later cover of another colour paints over the fill anyway, it is left out.
    auto pieces = uncovered(toRoot.apply(bounds).intersection(*m_damage), [&](const LayerScan::Cover& cover) {
        return cover.order > order->second && cover.layer->backgroundColor() != layer.backgroundColor();
    });
    if (!pieces) return fillWhole();
    CGAffineTransform fromRoot = toRoot.inverted();
    for (CGRect& piece : *pieces)
        piece = fromRoot.apply(piece);
    if (replace)
        for (const CGRect& piece : *pieces)
            m_context.clearRect(piece, colour);
    else
        m_context.fillRects(*pieces, colour);
}

} // namespace platform

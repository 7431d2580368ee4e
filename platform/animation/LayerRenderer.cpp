#include "platform/animation/LayerRenderer.h"

#include "platform/animation/CALayer.h"
#include "platform/animation/CAShapeLayer.h"
#include "platform/animation/DamageTracker.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/ContentRaster.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ShadowMask.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace platform {

namespace {

// How far inside a rounded rectangle its corners stop mattering: a rectangle inset by this share
// of the radius lies within the rounded one (1 - 1/√2 ≈ 0.29).
constexpr CGFloat kCornerInset = 0.3;
// Antialiased edges reach one point beyond a shape, as visualBounds allows.
constexpr CGFloat kEdge = 1;

double opacityAt(const CALayer& layer, double time) {
    return layer.hasAnimations() ? layer.presentationValue("opacity", time) : layer.opacity();
}

// The part of a layer's bounds that its rounded corners leave square.
CGRect squareInterior(const CALayer& layer) {
    CGFloat inset = layer.cornerRadius() * kCornerInset;
    return inset > 0 ? layer.bounds().insetBy(inset, inset) : layer.bounds();
}

bool hasShadow(const CALayer& layer) {
    return layer.shadowOpacity() > 0 && layer.shadowColor() && layer.shadowColor()->alpha > 0;
}

bool fillsOpaque(const CALayer& layer) {
    const auto& background = layer.backgroundColor();
    return background && background->alpha >= 1;
}

// The area that a layer and everything below it may paint, in root coordinates.
CGRect subtreeArea(const CALayer& layer, double time, const CGAffineTransform& toRoot) {
    // Sublayers may paint anywhere inside a layer that masks them.
    if (layer.masksToBounds()) return toRoot.apply(layer.visualBounds());
    CGRect area = layer.paintedArea(toRoot, time);
    for (const auto& sublayer : layer.sublayers()) {
        if (sublayer->isHidden()) continue;
        CGAffineTransform subToRoot = sublayer->presentationTransformToSuperlayer(time).concat(toRoot);
        area = area.unionWith(subtreeArea(*sublayer, time, subToRoot));
    }
    return area;
}

// The earliest change that any layer of the subtree presents from t on.
double subtreeNextChange(const CALayer& layer, double time) {
    if (layer.isHidden()) return std::numeric_limits<double>::infinity();
    double next = layer.nextPresentationChange(time);
    for (const auto& sublayer : layer.sublayers())
        next = std::min(next, subtreeNextChange(*sublayer, time));
    return next;
}

// Adds a minus b to out, as up to four rectangles.
void subtract(const CGRect& a, const CGRect& b, std::vector<CGRect>& out) {
    CGRect cut = a.intersection(b);
    if (cut.isEmpty()) {
        out.push_back(a);
        return;
    }
    if (cut.minY() > a.minY()) out.push_back({a.minX(), a.minY(), a.width(), cut.minY() - a.minY()});
    if (cut.maxY() < a.maxY()) out.push_back({a.minX(), cut.maxY(), a.width(), a.maxY() - cut.maxY()});
    if (cut.minX() > a.minX()) out.push_back({a.minX(), cut.minY(), cut.minX() - a.minX(), cut.height()});
    if (cut.maxX() < a.maxX()) out.push_back({cut.maxX(), cut.minY(), a.maxX() - cut.maxX(), cut.height()});
}

// The box around the part of a stroked arc's circle from angle a to b, pen and caps included.
CGRect arcPieceArea(const StrokedArc& arc, CGFloat a, CGFloat b) {
    CGFloat reach = arc.reach + kEdge;
    return CGPath::arc(arc.centre, arc.radius, std::min(a, b), std::max(a, b), true)
        .boundingBox()
        .insetBy(-reach, -reach);
}

// What the layer paints at time t under toRoot, in root coordinates, when that is nothing but a
// stroke along part of a circle (a spinner's arc): a turning arc then changes only around its two
// ends from one moment to the next.
std::optional<StrokedArc> strokedArcOf(const CALayer& layer, const CGAffineTransform& toRoot, double time) {
    const auto* shape = dynamic_cast<const CAShapeLayer*>(&layer);
    if (!shape || shape->path().isEmpty() || shape->fillColor() || !shape->strokeColor() || layer.backgroundColor() ||
        layer.borderWidth() > 0 || layer.shadowOpacity() > 0 || layer.delegate() || !layer.sublayers().empty())
        return std::nullopt;
    // Turned and scaled alike in both directions, without a mirror: a circle stays a circle and
    // its angles only shift.
    CGFloat det = toRoot.a * toRoot.d - toRoot.b * toRoot.c;
    CGFloat scale = std::sqrt(std::abs(det));
    if (det <= 0 || std::abs(toRoot.a - toRoot.d) > 1e-9 * scale || std::abs(toRoot.b + toRoot.c) > 1e-9 * scale)
        return std::nullopt;
    double from = std::clamp(layer.presentationValue("strokeStart", time), 0.0, 1.0);
    double to = std::clamp(layer.presentationValue("strokeEnd", time), 0.0, 1.0);
    double width = layer.presentationValue("lineWidth", time);
    if (!(from < to) || !(width > 0)) return std::nullopt;
    CGPath stroked = from <= 0 && to >= 1 ? shape->path() : shape->path().trimmed(from, to);
    const CGPath::Element* arc = stroked.loneArc();
    if (!arc) return std::nullopt;
    CGFloat turn = std::atan2(toRoot.b, toRoot.a);
    CGFloat start = std::min(arc->startAngle, arc->endAngle), end = std::max(arc->startAngle, arc->endAngle);
    // A whole circle or more has no ends to follow.
    if (end - start >= 2 * kPi) return std::nullopt;
    return StrokedArc{toRoot.apply(arc->point), arc->radius * scale, start + turn, end + turn,
                      smoothStrokeReach(width * scale, shape->lineCap())};
}

// Damages what changes between two strokes of one arc: where the circle, pen or overlap differ,
// both whole; else the two stretches that the ends swept, each with the caps at both of its ends.
void addArcDamage(const StrokedArc& was, StrokedArc is, const CGRect& wasArea, const CGRect& isArea,
                  DamageTracker& tracker) {
    constexpr CGFloat kSame = 1e-6;
    // The same angles a whole turn on.
    CGFloat turns = std::round((was.from - is.from) / (2 * kPi)) * 2 * kPi;
    is.from += turns, is.to += turns;
    bool sameCircle = std::abs(was.centre.x - is.centre.x) <= kSame &&
                      std::abs(was.centre.y - is.centre.y) <= kSame &&
                      std::abs(was.radius - is.radius) <= kSame && std::abs(was.reach - is.reach) <= kSame;
    if (!sameCircle || is.from >= was.to || was.from >= is.to) {
        tracker.add(wasArea);
        tracker.add(isArea);
        return;
    }
    if (was.from != is.from) tracker.add(arcPieceArea(is, was.from, is.from));
    if (was.to != is.to) tracker.add(arcPieceArea(is, was.to, is.to));
}

} // namespace

void LayerRenderer::render(CALayer& layer, GraphicsContext& context, double time,
                           std::optional<CGRect> damage) {
    if (damage) return render(layer, context, time, std::vector<CGRect>{*damage});
    m_layersDrawn = 0;
    m_cache.forgetGone();
    layer.pruneFinishedAnimations(time);
    // Drawn whole, nothing needs to be known of what covers what.
    m_found = {};
    renderArea(layer, context, time, std::nullopt);
}

void LayerRenderer::render(CALayer& layer, GraphicsContext& context, double time,
                           const std::vector<CGRect>& damage) {
    m_layersDrawn = 0;
    m_cache.forgetGone();
    if (damage.empty()) return;
    layer.pruneFinishedAnimations(time);
    // What covers what is the same for every rectangle of one moment.
    findCovers(layer, time);
    for (const CGRect& rect : damage)
        renderArea(layer, context, time, rect);
}

void LayerRenderer::findCovers(CALayer& layer, double time) {
    m_found.covers.clear();
    m_found.animated.clear();
    m_found.fillOrder.clear();
    int order = 0;
    if (!layer.isHidden()) walk(layer, time, {}, CGRect(-1e9, -1e9, 2e9, 2e9), false, false, order, m_found);
}

void LayerRenderer::renderArea(CALayer& layer, GraphicsContext& context, double time,
                               std::optional<CGRect> damage) {
    m_root = &layer;
    m_start = nullptr;
    m_startPath.clear();
    m_started = true;
    m_replaceRootFill = false;
    m_groupDepth = 0;
    m_softClipDepth = 0;
    m_uniform.clear();
    context.save();
    if (damage) {
        // Whole device pixels, so that the edges of the area are not blended twice.
        CGRect area = context.roundOutToPixels(*damage);
        context.clipToRect(area);
        damage = area;
        // Drawing starts at the last opaque layer that covers the whole area; without one, the
        // area is cleared first, or filled at once by the root when its colour covers it all.
        for (auto it = m_found.covers.rbegin(); it != m_found.covers.rend(); ++it)
            if (it->area.contains(area)) {
                m_start = it->layer;
                break;
            }
        if (m_start) {
            m_started = false;
            for (const CALayer* l = m_start; l && l != &layer; l = l->superlayer())
                m_startPath.push_back(l->superlayer());
        } else if (layer.backgroundColor() && layer.cornerRadius() == 0 && !hasShadow(layer) &&
                   opacityAt(layer, time) >= 1 && layer.bounds().contains(area)) {
            m_replaceRootFill = true;
        } else {
            context.clearRect(area);
        }
    }
    m_rootToDevice = context.deviceTransform();
    if (!layer.isHidden()) drawLayer(layer, context, time, CGAffineTransform{}, damage, true);
    context.restore();
}

std::shared_ptr<Bitmap> LayerRenderer::renderToBitmap(CALayer& layer, double scale, double time) {
    auto bitmap = Bitmap::create(layer.bounds().size, scale);
    GraphicsContext context(*bitmap);
    context.translate(-layer.bounds().origin.x, -layer.bounds().origin.y);
    LayerRenderer().render(layer, context, time);
    return bitmap;
}

const LayerRenderer::Uniform* LayerRenderer::uniformAt(const CGRect& rootArea) const {
    if (m_uniform.empty()) return nullptr;
    // Only what the damaged rectangle (the first area) lets through is drawn.
    CGRect area = rootArea.intersection(m_uniform.front().area);
    for (const Uniform& uniform : m_uniform)
        if (uniform.area.contains(area) &&
            std::none_of(uniform.spoiled.begin(), uniform.spoiled.end(),
                         [&](const CGRect& r) { return r.intersects(area); }))
            return &uniform;
    return nullptr;
}

bool LayerRenderer::fillIsRedundant(const CALayer& layer, const CGRect& rootArea) const {
    if (m_groupDepth > 0) return false;
    const Uniform* uniform = uniformAt(rootArea);
    const auto& background = *layer.backgroundColor();
    return uniform && background.red == uniform->colour.red && background.green == uniform->colour.green &&
           background.blue == uniform->colour.blue;
}

std::optional<UIColor> LayerRenderer::uniformBeneath(const CGRect& deviceArea) const {
    if (m_groupDepth > 0 || m_softClipDepth > 0 || deviceArea.isEmpty() || !axisAligned(m_rootToDevice))
        return std::nullopt;
    const Uniform* uniform = uniformAt(m_rootToDevice.inverted().apply(deviceArea));
    return uniform ? std::optional(uniform->colour) : std::nullopt;
}

void LayerRenderer::addUniform(const CALayer& layer, GraphicsContext& context, const CGAffineTransform& toRoot) {
    if (m_uniform.empty() || m_groupDepth > 0 || m_softClipDepth > 0 || !fillsOpaque(layer) ||
        !axisAligned(toRoot) || !axisAligned(m_rootToDevice))
        return;
    // The whole pixels inside the square part of the fill, as far as the clip lets it reach.
    CGRect pixels = wholePixelsInside(m_rootToDevice.apply(toRoot.apply(squareInterior(layer))));
    if (pixels.isEmpty()) return;
    CGRect area = m_rootToDevice.inverted()
                      .apply(pixels)
                      .intersection(toRoot.apply(context.clipBoundingBox()))
                      .intersection(m_uniform.front().area);
    if (area.isEmpty()) return;
    // The oldest areas after the damaged rectangle's own are the likeliest to be spoiled by now.
    constexpr std::size_t kMostAreas = 16;
    if (m_uniform.size() == kMostAreas) m_uniform.erase(m_uniform.begin() + 1);
    m_uniform.push_back({area, *layer.backgroundColor(), {}});
}

void LayerRenderer::fillUncovered(const CALayer& layer, GraphicsContext& context,
                                  const CGAffineTransform& toRoot, const std::optional<CGRect>& damage,
                                  bool replace) {
    const CGRect& bounds = layer.bounds();
    const UIColor& colour = *layer.backgroundColor();
    auto fillWhole = [&] {
        if (replace)
            context.clearRect(bounds, colour);
        else
            context.fillRoundedRect(bounds, layer.cornerRadius(), colour);
    };
    auto order = m_found.fillOrder.find(&layer);
    if (order == m_found.fillOrder.end() || !damage || !axisAligned(m_rootToDevice)) return fillWhole();
    CGRect area = toRoot.apply(bounds).intersection(*damage);
    std::vector<CGRect> pieces{area}, rest;
    // Each cover may split every piece in four; one that would make too many is painted over.
    constexpr std::size_t kMostPieces = 64;
    const CGAffineTransform toDevice = m_rootToDevice, fromDevice = m_rootToDevice.inverted();
    bool cut = false;
    for (const Cover& cover : m_found.covers) {
        if (cover.order <= order->second || !cover.area.intersects(area) ||
            cover.layer->backgroundColor() == layer.backgroundColor())
            continue;
        // Only whole pixels: the cover's antialiased edges blend with what lies beneath them.
        CGRect pixels = wholePixelsInside(toDevice.apply(cover.area));
        // A small hole saves less than the pieces it makes cost.
        constexpr CGFloat kSmallestHole = 32 * 32;
        if (pixels.isEmpty() || pixels.width() * pixels.height() < kSmallestHole) continue;
        CGRect hole = fromDevice.apply(pixels);
        rest.clear();
        for (const CGRect& piece : pieces)
            subtract(piece, hole, rest);
        if (rest.size() > kMostPieces) continue;
        pieces.swap(rest);
        cut = true;
    }
    if (!cut) return fillWhole();
    CGAffineTransform fromRoot = toRoot.inverted();
    for (CGRect& piece : pieces)
        piece = fromRoot.apply(piece);
    if (replace)
        for (const CGRect& piece : pieces)
            context.clearRect(piece, colour);
    else
        context.fillRects(pieces, colour);
}

void LayerRenderer::spoil(const CGRect& rootArea) {
    for (std::size_t i = 0; i < m_uniform.size();) {
        Uniform& uniform = m_uniform[i];
        CGRect painted = rootArea.intersection(uniform.area);
        if (painted.isEmpty()) {
            ++i;
            continue;
        }
        // A long list costs more to search than the fills it saves.
        constexpr std::size_t kMostSpoiled = 64;
        bool whole = rootArea.contains(uniform.area) || uniform.spoiled.size() >= kMostSpoiled;
        if (whole && i > 0) {
            // Known nowhere any more: an area after the damaged rectangle's own is forgotten.
            m_uniform.erase(m_uniform.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (whole)
            uniform.spoiled.assign(1, uniform.area);
        else
            uniform.spoiled.push_back(painted);
        ++i;
    }
}

void LayerRenderer::drawLayer(CALayer& layer, GraphicsContext& context, double time,
                              const CGAffineTransform& toRoot, const std::optional<CGRect>& damage,
                              bool withShadow) {
    double opacity = opacityAt(layer, time);
    if (opacity <= 0) return;
    // Beneath the layer that drawing starts at, only its ancestors are entered, to reach it.
    bool passThrough = false;
    if (!m_started) {
        if (&layer == m_start)
            m_started = true;
        else if (std::find(m_startPath.begin(), m_startPath.end(), &layer) != m_startPath.end())
            passThrough = true;
        else
            return;
    }
    const CGRect& bounds = layer.bounds();
    CGRect rootArea = toRoot.apply(layer.visualBounds());
    bool own = (!damage || rootArea.intersects(*damage)) && !passThrough;
    bool masks = layer.masksToBounds();
    if (masks && !own && !passThrough) return;
    bool group = opacity < 1;
    if (group) {
        context.beginTransparencyLayer(opacity);
        ++m_groupDepth;
    }
    if (own) {
        ++m_layersDrawn;
        if (withShadow && hasShadow(layer)) {
            drawShadow(layer, context, time);
            spoil(rootArea);
        }
        if (auto& background = layer.backgroundColor(); background && background->alpha > 0) {
            if (&layer == m_start) {
                fillUncovered(layer, context, toRoot, damage, false);
                // What is left out is painted over before anything else is drawn there.
                m_uniform.assign(1, {*damage, *background, {}});
            } else if (m_replaceRootFill && &layer == m_root) {
                // Nothing lies beneath the root: its colour replaces the area's old pixels.
                fillUncovered(layer, context, toRoot, damage, true);
            } else if (!fillIsRedundant(layer, toRoot.apply(bounds))) {
                fillUncovered(layer, context, toRoot, damage, false);
                spoil(toRoot.apply(bounds));
                // Content drawn over the fill may then be copied, flattened over its colour.
                if (damage) addUniform(layer, context, toRoot);
            }
        }
    }
    bool softClip = false;
    // A mask around nothing but kept pixels inside its square part cuts nothing: drawing
    // through a rounded clip costs a mask of its own.
    if (masks && own && maskCutsNothing(layer, context, time)) masks = false;
    if (masks) {
        context.save();
        context.clipToRoundedRect(bounds, layer.cornerRadius());
        softClip = layer.cornerRadius() > 0 || !onWholePixels(context.deviceTransform(), bounds);
        m_softClipDepth += softClip;
    }
    if (own) drawOwnContent(layer, context, time, rootArea);
    drawSublayers(layer, context, time, toRoot, damage);
    if (masks) {
        context.restore();
        m_softClipDepth -= softClip;
    }
    if ((own || passThrough) && layer.borderWidth() > 0 && layer.borderColor() &&
        (!damage || rootArea.intersects(*damage))) {
        CGFloat width = layer.borderWidth();
        context.strokeRoundedRect(bounds.insetBy(width / 2, width / 2),
                                  std::max<CGFloat>(0, layer.cornerRadius() - width / 2),
                                  *layer.borderColor(), width);
        spoil(rootArea);
    }
    if (group) {
        context.endTransparencyLayer();
        --m_groupDepth;
        spoil(rootArea);
    }
}

void LayerRenderer::drawOwnContent(CALayer& layer, GraphicsContext& context, double time,
                                   const CGRect& rootArea) {
    if (auto& contents = layer.contents()) {
        contents->draw(context, layer.bounds());
        spoil(rootArea);
    }
    if (!layer.contentIsStill() || !ContentRaster::canRetain(context)) {
        layer.drawContent(context, time);
        spoil(rootArea);
        return;
    }
    auto& kept = keptContent(layer, context, time);
    if (kept->byteCount() == 0) return kept->draw(context);
    CGRect pixels = kept->deviceArea(context);
    auto beneath = uniformBeneath(pixels);
    // A raster kept flattened over another colour is recorded again, and this time stays
    // translucent, so that a layer shown over changing backgrounds is recorded at most twice.
    if (!kept->canShowOver(beneath)) kept = recordContent(layer, context, time, true);
    if (beneath)
        kept->drawOver(context, *beneath);
    else
        kept->draw(context);
    // Glyphs may reach a little beyond the layer's bounds.
    spoil(rootArea.unionWith(m_rootToDevice.inverted().apply(pixels)));
}

std::shared_ptr<ContentRaster>& LayerRenderer::keptContent(CALayer& layer, GraphicsContext& context, double time) {
    auto& kept = m_cache.of(layer).content;
    if (!kept || !kept->matches(context)) kept = recordContent(layer, context, time, false);
    return kept;
}

std::shared_ptr<ContentRaster> LayerRenderer::recordContent(CALayer& layer, GraphicsContext& context, double time,
                                                            bool keepsTranslucent) {
    return ContentRaster::record(
        context, [&](GraphicsContext& recorder) { layer.drawContent(recorder, time); }, keepsTranslucent);
}

bool LayerRenderer::maskCutsNothing(CALayer& layer, GraphicsContext& context, double time) {
    if (layer.contents() || !layer.contentIsStill() || !ContentRaster::canRetain(context)) return false;
    if (std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                    [](const auto& sublayer) { return !sublayer->isHidden(); }))
        return false;
    CGRect inside = wholePixelsInside(context.deviceTransform().apply(squareInterior(layer)));
    CGRect pixels = keptContent(layer, context, time)->deviceArea(context);
    return pixels.isEmpty() || inside.contains(pixels);
}

void LayerRenderer::drawSublayers(CALayer& layer, GraphicsContext& context, double time,
                                  const CGAffineTransform& toRoot, const std::optional<CGRect>& damage) {
    // Indexed: a delegate's drawing must not change the tree, but if it does this stays safe.
    for (std::size_t i = 0; i < layer.sublayers().size(); ++i) {
        std::shared_ptr<CALayer> sublayer = layer.sublayers()[i];
        if (sublayer->isHidden()) continue;
        sublayer->pruneFinishedAnimations(time);
        CGAffineTransform transform = sublayer->presentationTransformToSuperlayer(time);
        // A layer that only moves is shown whole device pixels away from where it rests, so that
        // everything in it keeps its place within a pixel, and its kept pixels stay valid.
        CGAffineTransform device = context.deviceTransform();
        if (sublayer->hasAnimations() && sublayer->animationsOnlyMove() && axisAligned(device) &&
            device.a > 0 && device.d > 0) {
            CGAffineTransform rest = sublayer->transformToSuperlayer();
            transform.tx = rest.tx + std::round((transform.tx - rest.tx) * device.a) / device.a;
            transform.ty = rest.ty + std::round((transform.ty - rest.ty) * device.d) / device.d;
        }
        if (m_followsDamage) {
            auto& shownMoved = m_cache.of(*sublayer).shownMoved;
            if (sublayer->hasAnimations() && transform != sublayer->transformToSuperlayer())
                shownMoved = transform;
            else
                shownMoved.reset();
        }
        context.save();
        context.concatTransform(transform);
        drawLayer(*sublayer, context, time, transform.concat(toRoot), damage, true);
        context.restore();
    }
}

void LayerRenderer::drawShadow(CALayer& layer, GraphicsContext& context, double time) {
    const UIColor& colour = *layer.shadowColor();
    UIColor shade = colour.withAlpha(colour.alpha * layer.shadowOpacity());
    bool fromShape = layer.backgroundColor() && layer.backgroundColor()->alpha > 0;
    ShadowMask::Shape shape{fromShape ? layer.bounds() : subtreeArea(layer, time, {}), layer.shadowOffset(),
                            std::max<CGFloat>(0, layer.shadowRadius()), fromShape ? layer.cornerRadius() : 0};
    if (fromShape) {
        auto& kept = m_cache.of(layer).shadow;
        if (!kept || !kept->fits(context, shape)) kept = ShadowMask::makeRoundedRect(context, shape);
        if (!kept) return;
        // Under an opaque fill the shadow is painted over at once: only its rim is composited.
        CGRect hole;
        CGAffineTransform device = context.deviceTransform();
        if (fillsOpaque(layer) && axisAligned(device)) hole = wholePixelsInside(device.apply(squareInterior(layer)));
        if (auto beneath = uniformBeneath(kept->deviceArea()))
            kept->drawOver(context, shade, *beneath, hole);
        else
            kept->draw(context, shade, hole);
        return;
    }
    // The silhouette of everything the layer draws: made afresh, as any part of it may change.
    auto mask = ShadowMask::make(context, shape, [&](GraphicsContext& maskContext) {
        int drawn = m_layersDrawn;
        bool started = m_started, replace = m_replaceRootFill;
        auto uniform = std::move(m_uniform);
        m_started = true, m_replaceRootFill = false, m_uniform.clear();
        drawLayer(layer, maskContext, time, {}, std::nullopt, false);
        m_layersDrawn = drawn, m_started = started, m_replaceRootFill = replace, m_uniform = std::move(uniform);
    });
    if (mask) mask->draw(context, shade);
}

void LayerRenderer::walk(CALayer& layer, double time, const CGAffineTransform& toRoot, CGRect clip,
                         bool translucent, bool insideAnimated, int& order, Walk& out) const {
    if (layer.isHidden()) return;
    const int index = order++;
    translucent = translucent || opacityAt(layer, time) < 1;
    bool aligned = axisAligned(toRoot);
    if (aligned && layer.backgroundColor() && layer.cornerRadius() == 0) out.fillOrder.emplace(&layer, index);
    if (!translucent && aligned && fillsOpaque(layer)) {
        CGRect area = toRoot.apply(squareInterior(layer)).intersection(clip);
        // Moving layers are drawn up to half a pixel from where they are computed to be.
        if (insideAnimated || layer.hasAnimations()) area = area.insetBy(kEdge, kEdge);
        if (!area.isEmpty()) out.covers.push_back({&layer, area, index});
    }
    if (layer.masksToBounds())
        clip = aligned ? clip.intersection(toRoot.apply(squareInterior(layer))) : CGRect{};

    // An animated layer damages its whole subtree, unless it only moves and draws nothing but a
    // square of colour: then that square is followed on its own and each sublayer as a subtree.
    std::size_t first = out.animated.size();
    bool solid = false;
    if (!insideAnimated && layer.hasAnimations()) {
        const RenderCache::Kept* kept = m_cache.find(layer);
        solid = aligned && layer.animationsOnlyMove() && layer.cornerRadius() == 0 && !hasShadow(layer) &&
                layer.borderWidth() == 0 && !layer.contents() && kept && kept->content &&
                kept->content->byteCount() == 0;
        out.animated.push_back({layer.weak_from_this(),
                                solid ? toRoot.apply(layer.bounds()) : subtreeArea(layer, time, toRoot),
                                solid, 0, solid ? std::nullopt : strokedArcOf(layer, toRoot, time),
                                layer.weak_from_this(), layer.animationsOnlyMove()});
        insideAnimated = true;
    }
    for (const auto& sublayer : layer.sublayers()) {
        if (sublayer->isHidden()) continue;
        CGAffineTransform subToRoot = sublayer->presentationTransformToSuperlayer(time).concat(toRoot);
        std::size_t mine = out.animated.size();
        if (solid)
            out.animated.push_back({sublayer->weak_from_this(), subtreeArea(*sublayer, time, subToRoot),
                                    false, 0, std::nullopt, layer.weak_from_this(), true});
        walk(*sublayer, time, subToRoot, clip, translucent, insideAnimated, order, out);
        if (solid) out.animated[mine].end = order;
    }
    for (std::size_t i = first; i < out.animated.size(); ++i)
        if (out.animated[i].end == 0) out.animated[i].end = order;
}

std::vector<LayerRenderer::Animated> LayerRenderer::uncoveredAnimations(CALayer& root, double time) const {
    Walk found;
    int order = 0;
    walk(root, time, {}, CGRect(-1e9, -1e9, 2e9, 2e9), false, false, order, found);
    std::vector<Animated> uncovered;
    for (auto& animated : found.animated) {
        CGRect reach = animated.area.insetBy(-kEdge, -kEdge);
        bool covered = std::any_of(found.covers.begin(), found.covers.end(), [&](const Cover& cover) {
            return cover.order >= animated.end && cover.area.contains(reach);
        });
        if (!covered) uncovered.push_back(animated);
    }
    return uncovered;
}

bool LayerRenderer::cameToRest(const Animated& animated) const {
    auto mover = animated.mover.lock();
    return animated.onlyMoves && mover && !mover->hasAnimations() && !m_cache.shownMoved(*mover);
}

void LayerRenderer::addAnimationDamage(CALayer& root, double time, DamageTracker& tracker) {
    m_followsDamage = true;
    std::vector<Animated> now = uncoveredAnimations(root, time);
    // A square of one colour that moved changed only where it and its old place differ, and an
    // arc that turned or grew on the same circle only around its ends.
    std::vector<std::optional<std::size_t>> before(now.size());
    std::vector<bool> matched(m_lastAnimated.size(), false);
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (!now[i].solid && !now[i].arc) continue;
        auto layer = now[i].layer.lock();
        for (std::size_t j = 0; j < m_lastAnimated.size() && !before[i]; ++j)
            if (m_lastAnimated[j].solid == now[i].solid && !matched[j] &&
                m_lastAnimated[j].layer.lock() == layer && (now[i].solid || m_lastAnimated[j].arc))
                before[i] = j, matched[j] = true;
    }
    for (std::size_t j = 0; j < m_lastAnimated.size(); ++j)
        if (!matched[j] && !cameToRest(m_lastAnimated[j]))
            tracker.add(m_lastAnimated[j].solid ? m_lastAnimated[j].area.insetBy(-kEdge, -kEdge)
                                                : m_lastAnimated[j].area);
    std::vector<CGRect> changed;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (!before[i]) {
            tracker.add(now[i].solid ? now[i].area.insetBy(-kEdge, -kEdge) : now[i].area);
            continue;
        }
        if (now[i].arc) {
            addArcDamage(*m_lastAnimated[*before[i]].arc, *now[i].arc, m_lastAnimated[*before[i]].area,
                         now[i].area, tracker);
            continue;
        }
        const CGRect& old = m_lastAnimated[*before[i]].area;
        changed.clear();
        subtract(old, now[i].area, changed);
        subtract(now[i].area, old, changed);
        for (const CGRect& strip : changed)
            tracker.add(strip.insetBy(-kEdge, -kEdge));
    }
    m_lastAnimated = std::move(now);
}

std::optional<CGRect> LayerRenderer::damageOfMovedLayer(const CALayer::MovedLayer& moved) const {
    auto shown = m_cache.shownMoved(*moved.layer);
    switch (moved.change) {
    case CALayer::MovedLayer::Change::Leaving:
        // Where it was last shown, which is not where it rests when an animation moved it.
        if (const CALayer* parent = moved.layer->superlayer(); shown && parent)
            return parent->convertRectToRoot(shown->apply(moved.layer->visualBounds()));
        return moved.restingArea;
    case CALayer::MovedLayer::Change::StoppedMoving:
        // It comes back to where it rests from where it was shown, if that was elsewhere.
        if (shown) return moved.restingArea;
        return std::nullopt;
    }
    return std::nullopt;
}

double LayerRenderer::nextChange(CALayer& root, double time) {
    double next = std::numeric_limits<double>::infinity();
    for (const Animated& animated : uncoveredAnimations(root, time))
        if (auto layer = animated.layer.lock()) next = std::min(next, subtreeNextChange(*layer, time));
    return next;
}

} // namespace platform

#include "platform/animation/LayerRenderer.h"

#include "platform/animation/CALayer.h"
#include "platform/animation/DamageTracker.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// One pass of a box blur of radius r along a line of n samples step bytes apart; samples
// beyond the ends count as transparent.
void boxBlurLine(std::uint8_t* line, int n, int step, int r, std::vector<std::uint8_t>& scratch) {
    scratch.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        scratch[static_cast<std::size_t>(i)] = line[i * step];
    int window = 2 * r + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(r, n - 1); ++i)
        sum += scratch[static_cast<std::size_t>(i)];
    for (int i = 0; i < n; ++i) {
        line[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
        if (i + r + 1 < n) sum += scratch[static_cast<std::size_t>(i + r + 1)];
        if (i - r >= 0) sum -= scratch[static_cast<std::size_t>(i - r)];
    }
}

// Three box blurs in each direction approximate a Gaussian of standard deviation sigma.
void gaussianBlur(cairo_surface_t* surface, double sigma) {
    if (sigma < 0.5) return;
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    constexpr int passes = 3;
    double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    int upper = lower + 2;
    int useLower = static_cast<int>(
        std::lround((12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
                    (-4.0 * lower - 4)));
    std::vector<std::uint8_t> scratch;
    for (int pass = 0; pass < passes; ++pass) {
        int r = ((pass < useLower ? lower : upper) - 1) / 2;
        for (int y = 0; y < height; ++y)
            boxBlurLine(data + y * stride, width, 1, r, scratch);
        for (int x = 0; x < width; ++x)
            boxBlurLine(data + x, height, stride, r, scratch);
    }
    cairo_surface_mark_dirty(surface);
}

CGRect deviceBounds(cairo_t* cr, const CGRect& rect) {
    double xs[4] = {rect.minX(), rect.maxX(), rect.minX(), rect.maxX()};
    double ys[4] = {rect.minY(), rect.minY(), rect.maxY(), rect.maxY()};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]), x1 = std::max(x1, xs[i]),
        y1 = std::max(y1, ys[i]);
    }
    return {std::floor(x0), std::floor(y0), std::ceil(x1) - std::floor(x0), std::ceil(y1) - std::floor(y0)};
}

double opacityAt(const CALayer& layer, double time) {
    return layer.hasAnimations() ? layer.presentationValue("opacity", time) : layer.opacity();
}

// The area that a layer and everything below it may paint, in root coordinates.
CGRect subtreeArea(const CALayer& layer, double time, const CGAffineTransform& toRoot) {
    CGRect area = toRoot.apply(layer.visualBounds());
    if (layer.masksToBounds()) return area;
    for (const auto& sublayer : layer.sublayers()) {
        if (sublayer->isHidden()) continue;
        CGAffineTransform subToRoot = sublayer->presentationTransformToSuperlayer(time).concat(toRoot);
        area = area.unionWith(subtreeArea(*sublayer, time, subToRoot));
    }
    return area;
}

} // namespace

void LayerRenderer::render(CALayer& layer, GraphicsContext& context, double time,
                           std::optional<CGRect> damage) {
    m_layersDrawn = 0;
    context.save();
    if (damage) {
        // Whole device pixels, so that the edges of the area are not blended twice.
        CGRect area = context.roundOutToPixels(*damage);
        context.clipToRect(area);
        context.clearRect(area);
        damage = area;
    }
    layer.pruneFinishedAnimations(time);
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

void LayerRenderer::drawLayer(CALayer& layer, GraphicsContext& context, double time,
                              const CGAffineTransform& toRoot, const std::optional<CGRect>& damage,
                              bool withShadow) {
    double opacity = opacityAt(layer, time);
    if (opacity <= 0) return;
    const CGRect& bounds = layer.bounds();
    bool own = !damage || toRoot.apply(layer.visualBounds()).intersects(*damage);
    bool masks = layer.masksToBounds();
    if (masks && !own) return;
    bool group = opacity < 1;
    if (group) context.beginTransparencyLayer(opacity);
    if (own) {
        ++m_layersDrawn;
        if (withShadow) drawShadow(layer, context, time);
        if (auto& background = layer.backgroundColor(); background && background->alpha > 0)
            context.fillRoundedRect(bounds, layer.cornerRadius(), *background);
    }
    if (masks) {
        context.save();
        context.clipToRoundedRect(bounds, layer.cornerRadius());
    }
    if (own) {
        if (auto& contents = layer.contents()) contents->draw(context, bounds);
        layer.drawContent(context, time);
    }
    drawSublayers(layer, context, time, toRoot, damage);
    if (masks) context.restore();
    if (own && layer.borderWidth() > 0 && layer.borderColor()) {
        CGFloat width = layer.borderWidth();
        context.strokeRoundedRect(bounds.insetBy(width / 2, width / 2),
                                  std::max<CGFloat>(0, layer.cornerRadius() - width / 2),
                                  *layer.borderColor(), width);
    }
    if (group) context.endTransparencyLayer();
}

void LayerRenderer::drawSublayers(CALayer& layer, GraphicsContext& context, double time,
                                  const CGAffineTransform& toRoot, const std::optional<CGRect>& damage) {
    // Indexed: a delegate's drawing must not change the tree, but if it does this stays safe.
    for (std::size_t i = 0; i < layer.sublayers().size(); ++i) {
        std::shared_ptr<CALayer> sublayer = layer.sublayers()[i];
        if (sublayer->isHidden()) continue;
        sublayer->pruneFinishedAnimations(time);
        CGAffineTransform transform = sublayer->presentationTransformToSuperlayer(time);
        context.save();
        context.concatTransform(transform);
        drawLayer(*sublayer, context, time, transform.concat(toRoot), damage, true);
        context.restore();
    }
}

void LayerRenderer::drawShadow(CALayer& layer, GraphicsContext& context, double time) {
    const auto& colour = layer.shadowColor();
    double alpha = colour ? colour->alpha * layer.shadowOpacity() : 0;
    if (alpha <= 0) return;
    const CGRect& bounds = layer.bounds();
    const auto& background = layer.backgroundColor();
    bool fromShape = background && background->alpha > 0;
    CGFloat radius = std::max<CGFloat>(0, layer.shadowRadius());
    CGSize offset = layer.shadowOffset();
    CGRect shape = fromShape ? bounds : subtreeArea(layer, time, {});
    CGFloat margin = radius * 1.5 + 1;
    cairo_t* cr = context.cairo();

    CGRect area = deviceBounds(cr, shape.offsetBy(offset.width, offset.height).insetBy(-margin, -margin));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    area = area.intersection(CGRect(std::floor(cx0), std::floor(cy0), std::ceil(cx1) - std::floor(cx0),
                                    std::ceil(cy1) - std::floor(cy0)));
    if (area.isEmpty()) return;

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(area.width()),
                                                       static_cast<int>(area.height()));
    cairo_t* maskCr = cairo_create(mask);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_translate(maskCr, -area.minX(), -area.minY());
    cairo_transform(maskCr, &ctm);
    cairo_translate(maskCr, offset.width, offset.height);
    {
        GraphicsContext maskContext(maskCr, context.scale());
        if (fromShape) {
            maskContext.fillRoundedRect(bounds, layer.cornerRadius(), UIColor::blackColor());
        } else {
            int drawn = m_layersDrawn;
            drawLayer(layer, maskContext, time, {}, std::nullopt, false);
            m_layersDrawn = drawn;
        }
    }
    cairo_destroy(maskCr);
    double deviceScale = std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    gaussianBlur(mask, radius / 2 * deviceScale);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, colour->red, colour->green, colour->blue, alpha);
    cairo_mask_surface(cr, mask, area.minX(), area.minY());
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

void LayerRenderer::addAnimationDamage(CALayer& root, double time, DamageTracker& tracker) {
    m_scratch.clear();
    collectAnimated(root, time, CGAffineTransform{}, m_scratch);
    for (const CGRect& rect : m_lastAnimated)
        tracker.add(rect);
    for (const CGRect& rect : m_scratch)
        tracker.add(rect);
    std::swap(m_lastAnimated, m_scratch);
}

void LayerRenderer::collectAnimated(CALayer& layer, double time, const CGAffineTransform& toRoot,
                                    std::vector<CGRect>& out) {
    if (layer.isHidden()) return;
    if (layer.hasAnimations()) {
        out.push_back(subtreeArea(layer, time, toRoot));
        return;
    }
    for (const auto& sublayer : layer.sublayers())
        collectAnimated(*sublayer, time, sublayer->presentationTransformToSuperlayer(time).concat(toRoot),
                        out);
}

} // namespace platform

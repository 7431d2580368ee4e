#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

namespace {

void setColour(cairo_t* cr, const UIColor& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void roundedRectangle(cairo_t* cr, const CGRect& r, CGFloat radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        return;
    }
    CGFloat x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The coverage of a rounded square of 2 × `side` pixels whose corners have `radius` pixels,
// drawn once and kept, as four quarters: each is the corner of every rounded rectangle with that
// radius whose corners lie on whole pixels, since the curve stays within `side` of its corner.
// The few radii of one screen (its buttons, fields and round avatars) stay in a short list.
class CornerMasks {
public:
    struct Release {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    using Surface = std::unique_ptr<cairo_surface_t, Release>;
    // Views of the square: its four quarters (top left, top right, bottom right, bottom left),
    // its left and right halves, its top and bottom halves, and the whole. Corners that touch
    // (in a pill or a circle) are composited through one view, as each composite costs more to
    // set up than to run over so few pixels.
    struct Views {
        std::array<Surface, 4> quarters;
        std::array<Surface, 2> sides, ends;
        Surface whole;
    };

    const Views* find(double radius, int side, cairo_antialias_t antialias, double tolerance) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->radius == radius && it->side == side && it->antialias == antialias &&
                it->tolerance == tolerance) {
                std::rotate(it, it + 1, m_entries.end());
                return &m_entries.back().views;
            }
        Entry entry{radius, side, antialias, tolerance, draw(radius, side, antialias, tolerance)};
        if (!entry.views.whole) return nullptr;
        constexpr std::size_t kMostRadii = 16;
        if (m_entries.size() == kMostRadii) m_entries.erase(m_entries.begin());
        m_entries.push_back(std::move(entry));
        return &m_entries.back().views;
    }

private:
    struct Entry {
        double radius;
        int side;
        cairo_antialias_t antialias;
        double tolerance;
        Views views;
    };

    static Views draw(double radius, int side, cairo_antialias_t antialias, double tolerance) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 2 * side, 2 * side);
        cairo_t* cr = cairo_create(mask);
        cairo_set_antialias(cr, antialias);
        cairo_set_tolerance(cr, tolerance);
        roundedRectangle(cr, CGRect(0, 0, 2 * side, 2 * side), radius);
        cairo_fill(cr);
        cairo_destroy(cr);
        Views views;
        if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(mask);
            return views;
        }
        auto view = [&](int x, int y, int width, int height) {
            return Surface(cairo_surface_create_for_rectangle(mask, x, y, width, height));
        };
        const int at[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        // Each view keeps the mask alive.
        for (int i = 0; i < 4; ++i)
            views.quarters[i] = view(at[i][0], at[i][1], side, side);
        views.sides = {view(0, 0, side, 2 * side), view(side, 0, side, 2 * side)};
        views.ends = {view(0, 0, 2 * side, side), view(0, side, 2 * side, side)};
        views.whole.reset(mask);
        return views;
    }

    std::vector<Entry> m_entries; // the most recently used last
};

// Whether the clip is a set of rectangles on whole pixels of the current user space.
bool clipOnWholePixels(cairo_t* cr) {
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    bool whole = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        whole = onWholePixels(CGAffineTransform{}, CGRect(r.x, r.y, r.width, r.height));
    }
    cairo_rectangle_list_destroy(list);
    return whole;
}

CornerMasks& cornerMasks() {
    static CornerMasks masks;
    return masks;
}

// The part of a stroked arc that can reach into the clip: the arc's angles from `start` to `end`
// (start < end) narrowed to those at which the ring its pen sweeps meets the clip, with the cut
// ends far enough outside that their caps touch nothing inside. `reach` is how far the pen and
// caps reach from the circle and the ends. The stroke of that part gives the pixels inside the
// clip that the whole arc gives, up to the few levels that Cairo's flattening of a shorter arc
// moves its edges. Empty when no part reaches the clip; the whole arc when the clip surrounds the
// centre, or when the arc and the clip's range of angles together make a turn.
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

cairo_line_cap_t cairoCap(CGLineCap cap) {
    switch (cap) {
    case CGLineCap::Round:
        return CAIRO_LINE_CAP_ROUND;
    case CGLineCap::Square:
        return CAIRO_LINE_CAP_SQUARE;
    case CGLineCap::Butt:
        break;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairoJoin(CGLineJoin join) {
    switch (join) {
    case CGLineJoin::Round:
        return CAIRO_LINE_JOIN_ROUND;
    case CGLineJoin::Bevel:
        return CAIRO_LINE_JOIN_BEVEL;
    case CGLineJoin::Miter:
        break;
    }
    return CAIRO_LINE_JOIN_MITER;
}

} // namespace

GraphicsContext::GraphicsContext(Bitmap& bitmap)
    : m_cr(cairo_create(bitmap.surface())), m_scale(bitmap.scale()) {
    cairo_scale(m_cr, m_scale, m_scale);
}

GraphicsContext::GraphicsContext(cairo_t* cr, double scale) : m_cr(cairo_reference(cr)), m_scale(scale) {}

GraphicsContext::~GraphicsContext() {
    // An unbalanced transparency layer would leave the group unpainted.
    while (!m_groupAlphas.empty())
        endTransparencyLayer();
    cairo_destroy(m_cr);
}

void GraphicsContext::save() {
    cairo_save(m_cr);
}
void GraphicsContext::restore() {
    cairo_restore(m_cr);
}
void GraphicsContext::translate(CGFloat dx, CGFloat dy) {
    cairo_translate(m_cr, dx, dy);
}
void GraphicsContext::scaleBy(CGFloat sx, CGFloat sy) {
    cairo_scale(m_cr, sx, sy);
}
void GraphicsContext::rotate(CGFloat angle) {
    cairo_rotate(m_cr, angle);
}

void GraphicsContext::concatTransform(const CGAffineTransform& t) {
    if (t.isIdentity()) return;
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(m_cr, &m);
}

CGAffineTransform GraphicsContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    double s = m_scale;
    return {m.xx / s, m.yx / s, m.xy / s, m.yy / s, m.x0 / s, m.y0 / s};
}

void GraphicsContext::clipToRect(const CGRect& rect) {
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(m_cr);
}

void GraphicsContext::clipToRoundedRect(const CGRect& rect, CGFloat cornerRadius) {
    cairo_new_path(m_cr);
    roundedRectangle(m_cr, rect, cornerRadius);
    cairo_clip(m_cr);
}

CGRect GraphicsContext::clipBoundingBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(m_cr, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

CGAffineTransform GraphicsContext::deviceTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

CGRect GraphicsContext::surfaceBounds() const {
    cairo_surface_t* target = cairo_get_target(m_cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return {-1e9, -1e9, 2e9, 2e9};
    return {0, 0, static_cast<CGFloat>(cairo_image_surface_get_width(target)),
            static_cast<CGFloat>(cairo_image_surface_get_height(target))};
}

bool GraphicsContext::clipIntersects(const CGRect& rect) const {
    double x0, y0, x1, y1;
    cairo_clip_extents(m_cr, &x0, &y0, &x1, &y1);
    return CGRect(x0, y0, x1 - x0, y1 - y0).intersects(rect);
}

void GraphicsContext::drawBitmap(const Bitmap& bitmap, int x, int y) {
    bitmap.flush();
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_set_source_surface(m_cr, bitmap.surface(), x, y);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, x, y, bitmap.width(), bitmap.height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::copyBitmap(const Bitmap& bitmap, int x, int y) {
    bitmap.flush();
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(m_cr, bitmap.surface(), x, y);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, x, y, bitmap.width(), bitmap.height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::fillThroughMask(const Bitmap& mask, int x, int y, const UIColor& colour) {
    mask.flush();
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    setColour(m_cr, colour);
    cairo_mask_surface(m_cr, mask.surface(), x, y);
    cairo_restore(m_cr);
}

CGRect GraphicsContext::roundOutToPixels(const CGRect& rect) const {
    double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
    cairo_user_to_device(m_cr, &x0, &y0);
    cairo_user_to_device(m_cr, &x1, &y1);
    double dx0 = std::floor(std::min(x0, x1)), dy0 = std::floor(std::min(y0, y1));
    double dx1 = std::ceil(std::max(x0, x1)), dy1 = std::ceil(std::max(y0, y1));
    cairo_device_to_user(m_cr, &dx0, &dy0);
    cairo_device_to_user(m_cr, &dx1, &dy1);
    return CGRect(dx0, dy0, dx1 - dx0, dy1 - dy0);
}

void GraphicsContext::fillRect(const CGRect& rect, const UIColor& colour) {
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    setColour(m_cr, colour);
    cairo_fill(m_cr);
}

void GraphicsContext::fillRects(const std::vector<CGRect>& rects, const UIColor& colour) {
    cairo_new_path(m_cr);
    for (const CGRect& rect : rects)
        cairo_rectangle(m_cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    setColour(m_cr, colour);
    cairo_fill(m_cr);
}

void GraphicsContext::fillRoundedRect(const CGRect& rect, CGFloat cornerRadius, const UIColor& colour) {
    if (fillRoundedRectInPieces(rect, cornerRadius, colour)) return;
    cairo_new_path(m_cr);
    roundedRectangle(m_cr, rect, cornerRadius);
    setColour(m_cr, colour);
    cairo_fill(m_cr);
}

// A rounded rectangle whose edges and corners lie on whole device pixels is filled as the boxes
// between its corners, which take no antialiasing, and its four corners through kept masks of
// their coverage: the pixels of the rounded path for a fraction of the cost of rasterising it.
bool GraphicsContext::fillRoundedRectInPieces(const CGRect& rect, CGFloat cornerRadius,
                                              const UIColor& colour) {
    const CGFloat radius = std::min({cornerRadius, rect.width() / 2, rect.height() / 2});
    const CGAffineTransform toDevice = deviceTransform();
    // The corners' masks are kept for an even scale that mirrors nothing.
    if (radius <= 0 || toDevice.a <= 0 || toDevice.a != toDevice.d || !onWholePixels(toDevice, rect))
        return false;
    const CGRect pixels = toDevice.apply(rect);
    const double pixelRadius = radius * toDevice.a;
    const int left = static_cast<int>(std::lround(pixels.minX())),
              top = static_cast<int>(std::lround(pixels.minY()));
    const int width = static_cast<int>(std::lround(pixels.maxX())) - left,
              height = static_cast<int>(std::lround(pixels.maxY())) - top;
    const int side = static_cast<int>(std::ceil(pixelRadius - 1e-9));
    if (width < 2 * side || height < 2 * side) return false;
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    // A clip with antialiased edges cuts the path before its coverage is found, not after.
    const CornerMasks::Views* views =
        clipOnWholePixels(m_cr)
            ? cornerMasks().find(pixelRadius, side, cairo_get_antialias(m_cr), cairo_get_tolerance(m_cr))
            : nullptr;
    if (!views) {
        cairo_restore(m_cr);
        return false;
    }
    setColour(m_cr, colour);
    cairo_new_path(m_cr);
    if (width > 2 * side) {
        cairo_rectangle(m_cr, left + side, top, width - 2 * side, side);
        cairo_rectangle(m_cr, left + side, top + height - side, width - 2 * side, side);
    }
    if (height > 2 * side) cairo_rectangle(m_cr, left, top + side, width, height - 2 * side);
    cairo_fill(m_cr);
    const int at[4][2] = {{left, top},
                          {left + width - side, top},
                          {left + width - side, top + height - side},
                          {left, top + height - side}};
    if (width == 2 * side && height == 2 * side) {
        cairo_mask_surface(m_cr, views->whole.get(), left, top);
    } else if (height == 2 * side) {
        cairo_mask_surface(m_cr, views->sides[0].get(), left, top);
        cairo_mask_surface(m_cr, views->sides[1].get(), left + width - side, top);
    } else if (width == 2 * side) {
        cairo_mask_surface(m_cr, views->ends[0].get(), left, top);
        cairo_mask_surface(m_cr, views->ends[1].get(), left, top + height - side);
    } else {
        for (int i = 0; i < 4; ++i)
            cairo_mask_surface(m_cr, views->quarters[i].get(), at[i][0], at[i][1]);
    }
    cairo_restore(m_cr);
    return true;
}

void GraphicsContext::clearRect(const CGRect& rect, const UIColor& colour) {
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    fillRect(rect, colour);
    cairo_restore(m_cr);
}

void GraphicsContext::strokeRect(const CGRect& rect, const UIColor& colour, CGFloat lineWidth) {
    strokeRoundedRect(rect, 0, colour, lineWidth);
}

void GraphicsContext::strokeRoundedRect(const CGRect& rect, CGFloat cornerRadius, const UIColor& colour,
                                        CGFloat lineWidth) {
    if (lineWidth <= 0) return;
    cairo_new_path(m_cr);
    roundedRectangle(m_cr, rect, cornerRadius);
    setColour(m_cr, colour);
    cairo_set_line_width(m_cr, lineWidth);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(m_cr);
}

void GraphicsContext::fillPath(const CGPath& path, const UIColor& colour, bool evenOdd) {
    if (path.isEmpty()) return;
    cairo_new_path(m_cr);
    appendPath(path);
    setColour(m_cr, colour);
    cairo_set_fill_rule(m_cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(m_cr);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
}

void GraphicsContext::strokePath(const CGPath& path, const UIColor& colour, const StrokeStyle& style,
                                 CGFloat from, CGFloat to) {
    if (path.isEmpty() || style.lineWidth <= 0 || from >= to) return;
    cairo_new_path(m_cr);
    CGPath stroked = from <= 0 && to >= 1 ? path : path.trimmed(from, to);
    if (const CGPath::Element* arc = stroked.loneArc()) {
        // A lone arc (a spinner's) is stroked only where it can reach the clip, which is what a
        // small damaged area needs of it.
        CGFloat start = std::min(arc->startAngle, arc->endAngle),
                end = std::max(arc->startAngle, arc->endAngle);
        auto [partFrom, partTo] = arcPartInClip(m_cr, arc->point, arc->radius, start, end,
                                                smoothStrokeReach(style.lineWidth, style.lineCap));
        if (partFrom >= partTo) return;
        if (partFrom != start || partTo != end) {
            bool forward = arc->endAngle >= arc->startAngle;
            stroked = CGPath::arc(arc->point, arc->radius, forward ? partFrom : partTo,
                                  forward ? partTo : partFrom, forward);
        }
    }
    appendPath(stroked);
    setColour(m_cr, colour);
    cairo_set_line_width(m_cr, style.lineWidth);
    cairo_set_line_cap(m_cr, cairoCap(style.lineCap));
    cairo_set_line_join(m_cr, cairoJoin(style.lineJoin));
    cairo_stroke(m_cr);
}

void GraphicsContext::appendPath(const CGPath& path) {
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case CGPath::ElementType::MoveTo:
            cairo_move_to(m_cr, e.point.x, e.point.y);
            break;
        case CGPath::ElementType::LineTo:
            cairo_line_to(m_cr, e.point.x, e.point.y);
            break;
        case CGPath::ElementType::Arc:
            if (e.endAngle >= e.startAngle)
                cairo_arc(m_cr, e.point.x, e.point.y, e.radius, e.startAngle, e.endAngle);
            else
                cairo_arc_negative(m_cr, e.point.x, e.point.y, e.radius, e.startAngle, e.endAngle);
            break;
        case CGPath::ElementType::Close:
            cairo_close_path(m_cr);
            break;
        }
    }
}

void GraphicsContext::beginTransparencyLayer(double alpha) {
    cairo_push_group(m_cr);
    m_groupAlphas.push_back(alpha);
}

void GraphicsContext::endTransparencyLayer() {
    if (m_groupAlphas.empty()) return;
    double alpha = m_groupAlphas.back();
    m_groupAlphas.pop_back();
    cairo_pop_group_to_source(m_cr);
    cairo_paint_with_alpha(m_cr, std::clamp(alpha, 0.0, 1.0));
}

void GraphicsContext::drawImage(const UIImage& image, const CGRect& rect, std::optional<UIColor> tint) {
    image.draw(*this, rect, tint);
}

void GraphicsContext::drawText(const TextLayout& layout, const CGRect& rect) {
    layout.draw(*this, rect);
}

void GraphicsContext::recordDrawnText(std::string text) {
    m_drawnTexts.push_back(std::move(text));
}

void GraphicsContext::recordDrawnTexts(const std::vector<std::string>& texts) {
    m_drawnTexts.insert(m_drawnTexts.end(), texts.begin(), texts.end());
}

} // namespace platform

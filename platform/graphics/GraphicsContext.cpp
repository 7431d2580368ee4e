/*
 * Draws shapes, bitmaps, images and text through a Cairo context. Shapes are given in user space
 * and follow the current transform and clip, while bitmaps and masks are placed in device pixels
 * with the transform set aside. Each shape method starts a new path and sets its own colour, so
 * nothing depends on the path or source left by an earlier call. Transparency layers are Cairo
 * groups whose alphas wait on a stack until the layer ends. The texts drawn are gathered in a
 * list, which a recording can read and replay into another context.
 */
#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/arc_cut.h"
#include "platform/graphics/cairo_shapes.h"
#include "platform/graphics/corner_masks.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Butt leaves the switch for the final return, so there is a result whatever the value.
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
    // From here on one unit of user space is one point.
    cairo_scale(m_cr, m_scale, m_scale);
}

GraphicsContext::GraphicsContext(Bitmap& band, int firstRow, CGSize picture)
    : m_scale(band.scale()), m_picture(CGRect(CGPoint{}, picture)), m_offset(band.surface()) {
    // Shifts the picture up so that its row firstRow falls on the band's first row: with firstRow
    // 100, row 130 is written to the band's row 30. Cairo keeps this offset outside the current
    // matrix, so deviceTransform() still speaks of the whole picture.
    cairo_surface_set_device_offset(m_offset, 0, -firstRow);
    m_cr = cairo_create(band.surface());
    cairo_scale(m_cr, m_scale, m_scale);
}

// Takes a reference of its own, which the destructor gives back, and leaves the caller's matrix
// alone. The scale is only stored, not applied.
GraphicsContext::GraphicsContext(cairo_t* cr, double scale) : m_cr(cairo_reference(cr)), m_scale(scale) {}

GraphicsContext::~GraphicsContext() {
    // An unbalanced transparency layer would leave the group unpainted.
    while (!m_groupAlphas.empty())
        endTransparencyLayer();
    cairo_destroy(m_cr);
    // The offset belongs to the surface and would outlive this context, shifting later drawing
    // into the same bitmap.
    if (m_offset) cairo_surface_set_device_offset(m_offset, 0, 0);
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
void GraphicsContext::rotate(CGFloat angle) {
    cairo_rotate(m_cr, angle);
}

void GraphicsContext::concatTransform(const CGAffineTransform& t) {
    if (t.isIdentity()) return;
    // Cairo's fields run xx, yx, xy, yy, x0, y0, which is the order a, b, c, d, tx, ty. The new
    // transform acts on coordinates before the one already set.
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(m_cr, &m);
}

// Cairo intersects the new clip with the current one, so a clip can only shrink until restore()
// brings back the saved one.
void GraphicsContext::clipToRect(const CGRect& rect) {
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(m_cr);
}

void GraphicsContext::clipToRoundedRect(const CGRect& rect, CGFloat cornerRadius) {
    cairo_new_path(m_cr);
    appendRoundedRectangle(m_cr, rect, cornerRadius);
    cairo_clip(m_cr);
}

// The box is in user space; under a rotation it can hold more than the clip itself.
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

// In device pixels. A target that is not an image, such as a recording surface, has no size to ask
// for and gets bounds wide enough to exclude nothing in practice. A band answers with the whole
// picture, matching the coordinates of deviceTransform().
CGRect GraphicsContext::surfaceBounds() const {
    if (m_picture) return *m_picture;
    cairo_surface_t* target = cairo_get_target(m_cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return {-1e9, -1e9, 2e9, 2e9};
    return {0, 0, static_cast<CGFloat>(cairo_image_surface_get_width(target)),
            static_cast<CGFloat>(cairo_image_surface_get_height(target))};
}

// With the identity matrix and whole-number positions each bitmap pixel meets exactly one device
// pixel, so nothing is resampled. Blending follows the current operator and clip.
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
    // SOURCE replaces what is there, alpha included, instead of blending with it. The clip still
    // holds, and the restore below brings back the former operator.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(m_cr, bitmap.surface(), x, y);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, x, y, bitmap.width(), bitmap.height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

// The mask's alpha scales the colour's at each pixel, so one mask serves any colour.
void GraphicsContext::fillThroughMask(const Bitmap& mask, int x, int y, const UIColor& colour) {
    mask.flush();
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    setSourceColour(m_cr, colour);
    cairo_mask_surface(m_cr, mask.surface(), x, y);
    cairo_restore(m_cr);
}

// At scale 2, x from 1.3 to 4.1 is 2.6 to 8.2 in pixels, which rounds out to 2 to 9 and returns as
// 1 to 4.5. Taking the minimum and maximum keeps the rounding outward when an axis is mirrored.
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

// Leaves the operator as it finds it, which clearRect() relies on to replace pixels through this
// method.
void GraphicsContext::fillRect(const CGRect& rect, const UIColor& colour) {
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    setSourceColour(m_cr, colour);
    cairo_fill(m_cr);
}

// All rectangles go into one path and one fill, so where they overlap a translucent colour is laid
// down once, not twice. They wind the same way, since their sizes are made positive, and so cannot
// cancel out under the winding rule.
void GraphicsContext::fillRects(const std::vector<CGRect>& rects, const UIColor& colour) {
    cairo_new_path(m_cr);
    for (const CGRect& rect : rects)
        cairo_rectangle(m_cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    setSourceColour(m_cr, colour);
    cairo_fill(m_cr);
}

void GraphicsContext::fillRoundedRect(const CGRect& rect, CGFloat cornerRadius, const UIColor& colour) {
    // A true result means the rectangle has already been painted; otherwise it is filled as an
    // ordinary path.
    if (fillRoundedRectThroughCornerMasks(m_cr, deviceTransform(), rect, cornerRadius, colour)) return;
    cairo_new_path(m_cr);
    appendRoundedRectangle(m_cr, rect, cornerRadius);
    setSourceColour(m_cr, colour);
    cairo_fill(m_cr);
}

// Replaces pixels rather than blending: a fully transparent colour empties the rectangle, where
// fillRect() would change nothing.
void GraphicsContext::clearRect(const CGRect& rect, const UIColor& colour) {
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    fillRect(rect, colour);
    cairo_restore(m_cr);
}

void GraphicsContext::strokeRect(const CGRect& rect, const UIColor& colour, CGFloat lineWidth) {
    strokeRoundedRect(rect, 0, colour, lineWidth);
}

// The line is centred on the outline, so a width of 2 reaches 1 point to either side of it.
void GraphicsContext::strokeRoundedRect(const CGRect& rect, CGFloat cornerRadius, const UIColor& colour,
                                        CGFloat lineWidth) {
    if (lineWidth <= 0) return;
    cairo_new_path(m_cr);
    appendRoundedRectangle(m_cr, rect, cornerRadius);
    setSourceColour(m_cr, colour);
    cairo_set_line_width(m_cr, lineWidth);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(m_cr);
}

void GraphicsContext::fillPath(const CGPath& path, const UIColor& colour, bool evenOdd) {
    if (path.isEmpty()) return;
    cairo_new_path(m_cr);
    appendPath(path);
    setSourceColour(m_cr, colour);
    cairo_set_fill_rule(m_cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(m_cr);
    // The other fills never set a rule and count on winding, so it is put back.
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
}

void GraphicsContext::strokePath(const CGPath& path, const UIColor& colour, const StrokeStyle& style,
                                 CGFloat from, CGFloat to) {
    if (path.isEmpty() || style.lineWidth <= 0 || from >= to) return;
    cairo_new_path(m_cr);
    // The full range keeps the path as it is; only a partial one is cut by length.
    CGPath stroked = from <= 0 && to >= 1 ? path : path.trimmed(from, to);
    if (const CGPath::Element* arc = stroked.loneArc()) {
        // A lone arc (a spinner's) is stroked only where it can reach the clip, which is what a
        // small damaged area needs of it.
        CGFloat start = std::min(arc->startAngle, arc->endAngle),
                end = std::max(arc->startAngle, arc->endAngle);
        // The angles go in ascending order, whichever way the arc sweeps, with the reach of pen
        // and caps so that ink beside the curve counts too.
        auto [partFrom, partTo] = arcPartInClip(m_cr, arc->point, arc->radius, start, end,
                                                smoothStrokeReach(style.lineWidth, style.lineCap));
        if (partFrom >= partTo) return;
        if (partFrom != start || partTo != end) {
            // Restores the sweep's direction: an arc from 3 down to 1 of which 1.5 to 2.5 is
            // needed is rebuilt from 2.5 down to 1.5.
            bool forward = arc->endAngle >= arc->startAngle;
            stroked = CGPath::arc(arc->point, arc->radius, forward ? partFrom : partTo,
                                  forward ? partTo : partFrom, forward);
        }
    }
    appendPath(stroked);
    setSourceColour(m_cr, colour);
    cairo_set_line_width(m_cr, style.lineWidth);
    cairo_set_line_cap(m_cr, cairoCap(style.lineCap));
    cairo_set_line_join(m_cr, cairoJoin(style.lineJoin));
    cairo_stroke(m_cr);
}

// Adds to Cairo's current path without clearing it, so callers start a new one first.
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
            // cairo_arc raises the end angle by full turns until it passes the start, so a sweep
            // from 3 down to 1 would run on to about 7.28. Falling angles need the negative form.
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

// Pushing a group also saves Cairo's state. Each save() made inside the layer has to be restored
// before the layer ends.
void GraphicsContext::beginTransparencyLayer(double alpha) {
    cairo_push_group(m_cr);
    m_groupAlphas.push_back(alpha);
}

void GraphicsContext::endTransparencyLayer() {
    if (m_groupAlphas.empty()) return;
    double alpha = m_groupAlphas.back();
    m_groupAlphas.pop_back();
    // Popping restores the state from before the layer and makes its content the source. Painting
    // it once fades the layer as a whole: at alpha 0.5, overlapping opaque shapes do not show
    // through each other.
    cairo_pop_group_to_source(m_cr);
    cairo_paint_with_alpha(m_cr, std::clamp(alpha, 0.0, 1.0));
}

// The image paints itself through this context, as the layout does in drawText().
void GraphicsContext::drawImage(const UIImage& image, const CGRect& rect, std::optional<UIColor> tint) {
    image.draw(*this, rect, tint);
}

void GraphicsContext::drawText(const TextLayout& layout, const CGRect& rect) {
    layout.draw(*this, rect);
}

void GraphicsContext::recordDrawnText(std::string text) {
    m_drawnTexts.push_back(std::move(text));
}

// Appends after the texts already listed, keeping their order; ContentRaster uses this to report a
// recording's texts each time it is shown.
void GraphicsContext::recordDrawnTexts(const std::vector<std::string>& texts) {
    m_drawnTexts.insert(m_drawnTexts.end(), texts.begin(), texts.end());
}

} // namespace platform

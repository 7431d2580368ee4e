#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/Bitmap.h"

#include <cairo.h>

namespace platform {

GraphicsContext::GraphicsContext(Bitmap& bitmap)
    : m_cr(cairo_create(bitmap.surface())), m_scale(bitmap.scale()) {
    cairo_scale(m_cr, m_scale, m_scale);
}
GraphicsContext::GraphicsContext(cairo_t* cr, double scale) : m_cr(cairo_reference(cr)), m_scale(scale) {}
GraphicsContext::~GraphicsContext() {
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
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(m_cr, &m);
}
CGAffineTransform GraphicsContext::currentTransform() const {
    return {};
}
void GraphicsContext::clipToRect(const CGRect&) {}
void GraphicsContext::clipToRoundedRect(const CGRect&, CGFloat) {}
CGRect GraphicsContext::clipBoundingBox() const {
    return {};
}
CGRect GraphicsContext::roundOutToPixels(const CGRect& rect) const {
    return rect;
}
void GraphicsContext::fillRect(const CGRect&, const UIColor&) {}
void GraphicsContext::fillRoundedRect(const CGRect&, CGFloat, const UIColor&) {}
void GraphicsContext::clearRect(const CGRect&, const UIColor&) {}
void GraphicsContext::strokeRect(const CGRect&, const UIColor&, CGFloat) {}
void GraphicsContext::strokeRoundedRect(const CGRect&, CGFloat, const UIColor&, CGFloat) {}
void GraphicsContext::fillPath(const CGPath&, const UIColor&, bool) {}
void GraphicsContext::strokePath(const CGPath&, const UIColor&, const StrokeStyle&, CGFloat, CGFloat) {}
void GraphicsContext::beginTransparencyLayer(double) {
    cairo_push_group(m_cr);
}
void GraphicsContext::endTransparencyLayer() {
    cairo_pop_group_to_source(m_cr);
    cairo_paint(m_cr);
}
void GraphicsContext::drawImage(const UIImage&, const CGRect&, std::optional<UIColor>) {}
void GraphicsContext::drawText(const TextLayout&, const CGRect&) {}
void GraphicsContext::recordDrawnText(std::string text) {
    m_drawnTexts.push_back(std::move(text));
}
void GraphicsContext::recordDrawnTexts(const std::vector<std::string>& texts) {
    m_drawnTexts.insert(m_drawnTexts.end(), texts.begin(), texts.end());
}
void GraphicsContext::appendPath(const CGPath&) {}

} // namespace platform

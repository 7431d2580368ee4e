#include "platform/graphics/Bitmap.h"

#include <cairo.h>
#include <cmath>

namespace platform {

Bitmap::Bitmap(int pixelWidth, int pixelHeight, double scale)
    : m_width(pixelWidth < 1 ? 1 : pixelWidth), m_height(pixelHeight < 1 ? 1 : pixelHeight),
      m_scale(scale > 0 ? scale : 1),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height)) {}

std::shared_ptr<Bitmap> Bitmap::create(CGSize size, double scale) {
    return std::make_shared<Bitmap>(static_cast<int>(std::ceil(size.width * scale - 1e-9)),
                                    static_cast<int>(std::ceil(size.height * scale - 1e-9)), scale);
}

Bitmap::~Bitmap() {
    cairo_surface_destroy(m_surface);
}

std::uint8_t* Bitmap::data() const {
    return cairo_image_surface_get_data(m_surface);
}
int Bitmap::stride() const {
    return cairo_image_surface_get_stride(m_surface);
}
void Bitmap::flush() const {
    cairo_surface_flush(m_surface);
}
void Bitmap::markDirty() const {
    cairo_surface_mark_dirty(m_surface);
}

RGBA Bitmap::pixelBytes(int, int) const {
    return {};
}
UIColor Bitmap::pixel(int x, int y) const {
    RGBA p = pixelBytes(x, y);
    return {p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0};
}
void Bitmap::fill(const UIColor&) {}
std::shared_ptr<Bitmap> Bitmap::copy() const {
    return std::make_shared<Bitmap>(m_width, m_height, m_scale);
}
bool Bitmap::writePNG(const std::string&, std::string* error) const {
    if (error) *error = "not implemented";
    return false;
}

} // namespace platform

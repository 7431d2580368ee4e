/*
 * Wraps one Cairo image surface per bitmap and holds the reference that the destructor drops.
 * Pixels come from a new surface, a caller's buffer or a PNG file; after that, drawing goes
 * through short-lived Cairo contexts, while single pixels are read straight from memory. Cairo may
 * hold back drawing, so the code that reads memory or writes a file flushes first.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace platform {

namespace {

cairo_format_t cairoFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGB24:
        return CAIRO_FORMAT_RGB24;
    case PixelFormat::A8:
        return CAIRO_FORMAT_A8;
    case PixelFormat::ARGB32:
        break;
    }
    return CAIRO_FORMAT_ARGB32;
}

} // namespace

// The surface is created from m_width and m_height, not from the arguments, so it gets the raised
// sizes; this relies on m_surface being declared after them. A scale that is zero, negative or NaN
// fails the test and becomes 1, which keeps pointSize() from dividing by zero.
Bitmap::Bitmap(int pixelWidth, int pixelHeight, double scale, PixelFormat format)
    : m_width(std::max(pixelWidth, 1)), m_height(std::max(pixelHeight, 1)), m_scale(scale > 0 ? scale : 1),
      m_format(format), m_surface(cairo_image_surface_create(cairoFormat(format), m_width, m_height)) {}

Bitmap::Bitmap(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride, double scale,
               PixelFormat format)
    : m_width(pixelWidth), m_height(pixelHeight), m_scale(scale > 0 ? scale : 1), m_format(format),
      m_surface(cairo_image_surface_create_for_data(pixels, cairoFormat(format), pixelWidth, pixelHeight,
                                                    stride)) {}

// Takes over the caller's reference to surface. m_format stays at its default here, so readPNG
// sets it afterwards.
Bitmap::Bitmap(cairo_surface_t* surface, double scale)
    : m_width(cairo_image_surface_get_width(surface)), m_height(cairo_image_surface_get_height(surface)),
      m_scale(scale > 0 ? scale : 1), m_surface(surface) {}

// 33.5 points at scale 3 are 100.5 pixels and give 101. An empty size gives 0, which the
// constructor raises to 1.
std::shared_ptr<Bitmap> Bitmap::create(CGSize size, double scale) {
    // A hair of tolerance so that 100.00000001 × 3 does not become 301 pixels.
    auto pixels = [scale](CGFloat points) { return static_cast<int>(std::ceil(points * scale - 1e-6)); };
    return std::make_shared<Bitmap>(pixels(size.width), pixels(size.height), scale);
}

// For a bitmap over someone else's buffer this frees the surface but not the pixels.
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

RGBA Bitmap::pixelBytes(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    flush();
    // Rows are stride() bytes apart, which can be more than the width needs. Reading a whole
    // 32-bit word lets the shifts below find the channels on either byte order.
    auto word = *reinterpret_cast<const std::uint32_t*>(data() + y * stride() + x * 4);
    unsigned a = word >> 24;
    if (a == 0) return {};
    // Undoes the premultiplication, with a / 2 added to round to nearest: c = 64 at a = 128 gives
    // (16320 + 64) / 128 = 128. A channel larger than its alpha would exceed 255, so the result is
    // capped. Zero alpha has returned above, before the division.
    auto straight = [a](unsigned c) {
        return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
    };
    return {straight((word >> 16) & 0xFF), straight((word >> 8) & 0xFF), straight(word & 0xFF),
            static_cast<std::uint8_t>(a)};
}

UIColor Bitmap::pixel(int x, int y) const {
    RGBA p = pixelBytes(x, y);
    return {p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0};
}

void Bitmap::fill(const UIColor& colour) {
    cairo_t* cr = cairo_create(m_surface);
    // SOURCE replaces what is there. The default operator would blend, and filling with a clear
    // colour would change nothing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// Painting with SOURCE carries alpha over unchanged. The copy has the constructor's default
// format, ARGB32, whatever this bitmap's format is.
std::shared_ptr<Bitmap> Bitmap::copy() const {
    auto other = std::make_shared<Bitmap>(m_width, m_height, m_scale);
    cairo_t* cr = cairo_create(other->m_surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return other;
}

bool Bitmap::writePNG(const std::string& path, std::string* error) const {
    flush();
    cairo_status_t status = cairo_surface_write_to_png(m_surface, path.c_str());
    if (status == CAIRO_STATUS_SUCCESS) return true;
    if (error) *error = path + ": " + cairo_status_to_string(status);
    return false;
}

std::shared_ptr<Bitmap> Bitmap::readPNG(const std::string& path, double scale, std::string* error) {
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed read through the status of the surface it returns, not through null,
    // and that surface has to be destroyed too.
    cairo_status_t status = cairo_surface_status(read);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = path + ": " + cairo_status_to_string(status);
        cairo_surface_destroy(read);
        return nullptr;
    }
    // Colour with or without alpha is kept as read; any other format (grey) becomes ARGB32.
    cairo_format_t format = cairo_image_surface_get_format(read);
    if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
        // The bitmap now owns read, so it is not destroyed on this path. make_shared cannot reach
        // the private constructor, hence new.
        auto bitmap = std::shared_ptr<Bitmap>(new Bitmap(read, scale));
        bitmap->m_format = format == CAIRO_FORMAT_RGB24 ? PixelFormat::RGB24 : PixelFormat::ARGB32;
        return bitmap;
    }
    // Here the pixels are redrawn into a new bitmap, so read stays ours and is destroyed below.
    auto bitmap = std::make_shared<Bitmap>(cairo_image_surface_get_width(read),
                                           cairo_image_surface_get_height(read), scale);
    cairo_t* cr = cairo_create(bitmap->m_surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, read, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(read);
    return bitmap;
}

} // namespace platform

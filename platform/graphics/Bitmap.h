#pragma once

// A pixel buffer in Cairo's ARGB32 format (premultiplied alpha, native-endian 32-bit words),
// W × H device pixels at a scale of device pixels per point. Frames, rendered images and
// screenshots are bitmaps.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// One pixel with straight (not premultiplied) alpha, each channel 0…255.
struct RGBA {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const RGBA&, const RGBA&) = default;
};

// ARGB32 holds colour and coverage; RGB24 is opaque (a window's buffer, where drawing goes
// over black); A8 holds coverage only (masks).
enum class PixelFormat { ARGB32, RGB24, A8 };

class Bitmap {
public:
    // Transparent black. Sizes below one pixel are raised to one.
    Bitmap(int pixelWidth, int pixelHeight, double scale = 1, PixelFormat format = PixelFormat::ARGB32);
    // Draws into pixels that belong to someone else (a window's buffer), which must outlive it.
    Bitmap(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride, double scale,
           PixelFormat format);
    // Enough pixels to cover size points at scale (rounded up).
    static std::shared_ptr<Bitmap> create(CGSize size, double scale);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    double scale() const { return m_scale; }
    CGSize pointSize() const { return {m_width / m_scale, m_height / m_scale}; }

    cairo_surface_t* surface() const { return m_surface; }
    // Raw rows for uploading; call flush() after drawing with Cairo and markDirty() after
    // writing the bytes directly.
    std::uint8_t* data() const;
    int stride() const;
    void flush() const;
    void markDirty() const;

    // Out-of-range coordinates read as transparent.
    RGBA pixelBytes(int x, int y) const;
    UIColor pixel(int x, int y) const;
    void fill(const UIColor& colour);
    std::shared_ptr<Bitmap> copy() const;

    PixelFormat format() const { return m_format; }
    std::size_t byteCount() const {
        return static_cast<std::size_t>(stride()) * static_cast<std::size_t>(m_height);
    }

    // On failure returns false and, if error is given, says why.
    bool writePNG(const std::string& path, std::string* error = nullptr) const;
    // A PNG file's pixels at scale (RGB24 when it has no alpha, else ARGB32); nothing, with the
    // reason in error, when it cannot be read.
    static std::shared_ptr<Bitmap> readPNG(const std::string& path, double scale = 1,
                                           std::string* error = nullptr);

private:
    Bitmap(cairo_surface_t* surface, double scale);

    int m_width, m_height;
    double m_scale;
    PixelFormat m_format = PixelFormat::ARGB32;
    cairo_surface_t* m_surface;
};

}

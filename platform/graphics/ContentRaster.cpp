/*
 * Plays a drawing into an unbounded Cairo recording surface, measures its ink and paints that part
 * into a bitmap, which is then trimmed to the pixels that hold something. Positions are kept
 * relative to the whole pixel under user space's origin, so one raster serves any whole-pixel
 * offset with the same scale and phase. Showing it either blends the translucent pixels or copies
 * a version flattened over one colour, and making the flat version gives up the translucent one.
 * Callers therefore check matches() and canShowOver() before showing it. The recorded texts are
 * passed on even when there are no pixels.
 */
#include "platform/graphics/ContentRaster.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

// Where user space's origin falls in device pixels (pixelPlace).
struct ContentRaster::Placement {
    double scaleX, scaleY;
    // The whole part is rounded down, so the phase stays at or above 0 and below 1: an origin at
    // -0.25 gives whole -1 and phase 0.75.
    double wholeX, wholeY;
    double phaseX, phaseY;
};

ContentRaster::Placement ContentRaster::placementOf(const GraphicsContext& context) {
    CGAffineTransform t = context.deviceTransform();
    PixelPlace x = pixelPlace(t.tx), y = pixelPlace(t.ty);
    return {t.a, t.d, x.whole, y.whole, x.phase, y.phase};
}

// Both scales must be positive, so mirrored transforms are refused as well.
bool ContentRaster::canRetain(const GraphicsContext& context) {
    CGAffineTransform t = context.deviceTransform();
    return t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
}

std::shared_ptr<ContentRaster> ContentRaster::record(const GraphicsContext& context,
                                                     const std::function<void(GraphicsContext&)>& draw,
                                                     const CGRect& limit, bool keepsTranslucent) {
    auto raster = std::make_shared<ContentRaster>();
    raster->m_keepsTranslucent = keepsTranslucent;
    Placement at = placementOf(context);
    raster->m_scaleX = at.scaleX, raster->m_scaleY = at.scaleY;
    raster->m_phaseX = at.phaseX, raster->m_phaseY = at.phaseY;

    // What is drawn beyond the limit, however far (text a megabyte long), is not kept, so that the
    // pixels stay within what a surface can be. (A clip while recording would do the same, but
    // it changes how rounded shapes are drawn into the recording.)
    double areaLeft = std::floor(limit.minX() * at.scaleX + at.phaseX);
    double areaTop = std::floor(limit.minY() * at.scaleY + at.phaseY);
    // The edges round outwards to whole pixels: a limit from 0 to 10.5 at scale 2 and phase 0.25
    // runs from 0.25 to 21.25 and gives 0 to 22.
    CGRect area(areaLeft, areaTop, std::ceil(limit.maxX() * at.scaleX + at.phaseX) - areaLeft,
                std::ceil(limit.maxY() * at.scaleY + at.phaseY) - areaTop);
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(recording);
    // Only the phase goes into the matrix, not the whole pixels, which makes every recorded
    // coordinate relative to the pixel under the origin.
    cairo_matrix_t matrix{at.scaleX, 0, 0, at.scaleY, at.phaseX, at.phaseY};
    cairo_set_matrix(cr, &matrix);
    {
        // The block ends the recorder before the ink is measured, because its destructor paints
        // any layer still open. Its texts have to be read before that.
        GraphicsContext recorder(cr, context.scale());
        draw(recorder);
        raster->m_texts = recorder.drawnTexts();
    }
    cairo_destroy(cr);
    double x, y, width, height;
    cairo_recording_surface_ink_extents(recording, &x, &y, &width, &height);
    // Ink wholly outside the area gives an empty rectangle, so the raster has texts but no pixels.
    CGRect ink = CGRect(x, y, width, height).intersection(area);
    x = ink.minX(), y = ink.minY(), width = ink.width(), height = ink.height();
    if (width > 0 && height > 0) {
        // Glyph ink is measured from the fonts' boxes, which some glyphs overstep by a point or so.
        const int kSlack = 2 + 2 * static_cast<int>(std::ceil(context.scale()));
        // At scale 2 the slack is 6 pixels: ink from 3.4 to 13.4 gives left 3 - 6 = -3 and right
        // 14 + 6 = 20, a bitmap 23 wide.
        int left = static_cast<int>(std::floor(x)) - kSlack, top = static_cast<int>(std::floor(y)) - kSlack;
        int right = static_cast<int>(std::ceil(x + width)) + kSlack;
        int bottom = static_cast<int>(std::ceil(y + height)) + kSlack;
        raster->m_left = left, raster->m_top = top;
        raster->m_pixels = std::make_shared<Bitmap>(right - left, bottom - top, context.scale());
        if (raster->m_pixels->data()) {
            cairo_t* paint = cairo_create(raster->m_pixels->surface());
            // Moves the recording so that its pixel (left, top) lands on the bitmap's (0, 0).
            cairo_set_source_surface(paint, recording, -left, -top);
            cairo_paint(paint);
            cairo_destroy(paint);
            raster->trimToInk();
        } else {
            // A surface Cairo cannot make (past its size limit, or out of memory) keeps nothing.
            raster->m_pixels.reset();
        }
    }
    cairo_surface_destroy(recording);
    return raster;
}

void ContentRaster::trimToInk() {
    Bitmap& pixels = *m_pixels;
    pixels.flush();
    const int width = pixels.width(), height = pixels.height(), stride = pixels.stride();
    const std::uint8_t* data = pixels.data();
    // Bounds are half-open and start inverted, so a bitmap without ink leaves x1 at or below x0.
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            if (row[x] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = y + 1;
            }
    }
    if (x1 <= x0) {
        m_pixels.reset();
        return;
    }
    if (x0 == 0 && y0 == 0 && x1 == width && y1 == height) return;
    // The new bitmap may have another stride, so rows are copied one by one, at four bytes a
    // pixel.
    auto trimmed = std::make_shared<Bitmap>(x1 - x0, y1 - y0, pixels.scale());
    for (int y = y0; y < y1; ++y)
        std::memcpy(trimmed->data() + static_cast<std::ptrdiff_t>(y - y0) * trimmed->stride(),
                    data + static_cast<std::ptrdiff_t>(y) * stride + x0 * 4,
                    static_cast<std::size_t>(x1 - x0) * 4);
    trimmed->markDirty();
    m_pixels = std::move(trimmed);
    // Keeps the remaining pixels where they were: left -3 with 5 empty columns cut becomes 2.
    m_left += x0, m_top += y0;
}

// Exact comparison works for the phases because pixelPlace() has rounded them to 1/256. The whole
// pixels are left out, as they may differ.
bool ContentRaster::matches(const GraphicsContext& context) const {
    if (!canRetain(context)) return false;
    Placement at = placementOf(context);
    return at.scaleX == m_scaleX && at.scaleY == m_scaleY && at.phaseX == m_phaseX && at.phaseY == m_phaseY;
}

// With neither bitmap there is nothing to paint, so any background will do.
bool ContentRaster::canShowOver(const std::optional<UIColor>& beneath) const {
    return m_pixels || !m_flat || (beneath && *beneath == m_flatBeneath);
}

void ContentRaster::draw(GraphicsContext& context) const {
    context.recordDrawnTexts(m_texts);
    if (!m_pixels) return;
    Placement at = placementOf(context);
    context.drawBitmap(*m_pixels, static_cast<int>(at.wholeX) + m_left, static_cast<int>(at.wholeY) + m_top);
}

void ContentRaster::drawOver(GraphicsContext& context, const UIColor& beneath) const {
    // Shown over more than one background: blended each time rather than kept twice.
    if (m_keepsTranslucent) return draw(context);
    context.recordDrawnTexts(m_texts);
    // A new flat copy needs the translucent pixels, which the first flattening drops. A later call
    // with another colour returns below without painting, hence canShowOver().
    if (!m_flat || m_flatBeneath != beneath) {
        if (!m_pixels) return;
        m_flat = std::make_shared<Bitmap>(m_pixels->width(), m_pixels->height(), m_pixels->scale());
        GraphicsContext flat(*m_flat);
        // The same operations as on the frame, so that copying gives the pixels blending would.
        cairo_identity_matrix(flat.cairo());
        flat.fillRect(CGRect(0, 0, m_flat->width(), m_flat->height()), beneath);
        flat.drawBitmap(*m_pixels, 0, 0);
        m_flatBeneath = beneath;
        m_pixels.reset();
    }
    Placement at = placementOf(context);
    context.copyBitmap(*m_flat, static_cast<int>(at.wholeX) + m_left, static_cast<int>(at.wholeY) + m_top);
}

CGRect ContentRaster::deviceArea(const GraphicsContext& context) const {
    // Both bitmaps have the same size and offset, so whichever is held gives the area.
    const Bitmap* pixels = m_pixels ? m_pixels.get() : m_flat.get();
    if (!pixels) return {};
    Placement at = placementOf(context);
    return CGRect(at.wholeX + m_left, at.wholeY + m_top, pixels->width(), pixels->height());
}

std::size_t ContentRaster::byteCount() const {
    return (m_pixels ? m_pixels->byteCount() : 0) + (m_flat ? m_flat->byteCount() : 0);
}

} // namespace platform

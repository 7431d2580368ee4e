#include "platform/graphics/corner_masks.h"

#include "platform/graphics/cairo_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace platform {

namespace {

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
        appendRoundedRectangle(cr, CGRect(0, 0, 2 * side, 2 * side), radius);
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

} // namespace

bool fillRoundedRectThroughCornerMasks(cairo_t* cr, const CGAffineTransform& toDevice, const CGRect& rect,
                                       CGFloat cornerRadius, const UIColor& colour) {
    const CGFloat radius = std::min({cornerRadius, rect.width() / 2, rect.height() / 2});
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
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // A clip with antialiased edges cuts the path before its coverage is found, not after.
    const CornerMasks::Views* views =
        clipOnWholePixels(cr)
            ? cornerMasks().find(pixelRadius, side, cairo_get_antialias(cr), cairo_get_tolerance(cr))
            : nullptr;
    if (!views) {
        cairo_restore(cr);
        return false;
    }
    setSourceColour(cr, colour);
    cairo_new_path(cr);
    if (width > 2 * side) {
        cairo_rectangle(cr, left + side, top, width - 2 * side, side);
        cairo_rectangle(cr, left + side, top + height - side, width - 2 * side, side);
    }
    if (height > 2 * side) cairo_rectangle(cr, left, top + side, width, height - 2 * side);
    cairo_fill(cr);
    const int at[4][2] = {{left, top},
                          {left + width - side, top},
                          {left + width - side, top + height - side},
                          {left, top + height - side}};
    if (width == 2 * side && height == 2 * side) {
        cairo_mask_surface(cr, views->whole.get(), left, top);
    } else if (height == 2 * side) {
        cairo_mask_surface(cr, views->sides[0].get(), left, top);
        cairo_mask_surface(cr, views->sides[1].get(), left + width - side, top);
    } else if (width == 2 * side) {
        cairo_mask_surface(cr, views->ends[0].get(), left, top);
        cairo_mask_surface(cr, views->ends[1].get(), left, top + height - side);
    } else {
        for (int i = 0; i < 4; ++i)
            cairo_mask_surface(cr, views->quarters[i].get(), at[i][0], at[i][1]);
    }
    cairo_restore(cr);
    return true;
}

} // namespace platform

/*
 * Paints a shape's coverage into an eight-bit mask at the shadow's offset, blurs it and later lays
 * a colour through it. A mask is tied to the transform and surface it was made for, so fits should
 * be asked before one is used again. Drawing splits the mask's area into bands around a hole; draw
 * blends them each time, while drawOver copies bands it flattened earlier. Areas and holes are in
 * device pixels, and the const methods visibleArea and drawOver update cached results.
 */
#include "platform/graphics/ShadowMask.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// One pass of a box blur of radius r along a line of n samples step bytes apart; samples
// beyond the ends count as transparent.
void boxBlurLine(std::uint8_t* line, int n, int step, int r, std::vector<std::uint8_t>& scratch) {
    scratch.resize(static_cast<std::size_t>(n));
    // The line is overwritten as it goes, but the window still needs the old values to its left,
    // so they are read from a copy.
    for (int i = 0; i < n; ++i)
        scratch[static_cast<std::size_t>(i)] = line[i * step];
    int window = 2 * r + 1;
    int sum = 0;
    // The window of sample 0 reaches from -r to r; the half before the line adds nothing.
    for (int i = 0; i <= std::min(r, n - 1); ++i)
        sum += scratch[static_cast<std::size_t>(i)];
    for (int i = 0; i < n; ++i) {
        line[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
        // Moves the window to i + 1: one sample enters, one leaves, so the cost per sample does
        // not grow with r.
        if (i + r + 1 < n) sum += scratch[static_cast<std::size_t>(i + r + 1)];
        if (i - r >= 0) sum -= scratch[static_cast<std::size_t>(i - r)];
    }
}

// rect under the transform, grown to whole pixels.
CGRect devicePixels(const CGAffineTransform& t, const CGRect& rect) {
    CGRect r = t.apply(rect);
    // The size is measured from the floored origin, so that the far edge is covered too: 1.2 to
    // 3.5 becomes x = 1, width 3.
    return {std::floor(r.minX()), std::floor(r.minY()), std::ceil(r.maxX()) - std::floor(r.minX()),
            std::ceil(r.maxY()) - std::floor(r.minY())};
}

} // namespace

void blurCoverage(Bitmap& mask, double sigma) {
    if (sigma < 0.5) return;
    // The pixels are changed directly in memory, so pending drawing has to land first, and
    // markDirty must follow the last write.
    mask.flush();
    std::uint8_t* data = mask.data();
    int width = mask.width(), height = mask.height(), stride = mask.stride();
    constexpr int passes = 3;
    // Box blurs add their variances, (w² - 1) / 12 for width w; this is the width at which three
    // equal boxes reach sigma². It is seldom a whole odd number, so two neighbouring odd widths
    // are mixed. For sigma 2 it is 4.12: lower is 3, upper 5, and useLower comes to 1.5, rounded
    // to 2, giving widths 3, 3 and 5.
    double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Only an odd width has a centre sample; an even one would shift the shadow by half a pixel.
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
    mask.markDirty();
}

std::shared_ptr<ShadowMask> ShadowMask::make(const GraphicsContext& context, const Shape& shape,
                                             const std::function<void(GraphicsContext&)>& drawShape) {
    CGAffineTransform transform = context.deviceTransform();
    CGRect surface = context.surfaceBounds();
    // The blur's sigma is half the radius, so this reaches three sigma, where a Gaussian has all
    // but faded, plus one point. Radius 8 gives 13.
    CGFloat margin = shape.radius * 1.5 + 1;
    CGRect area =
        devicePixels(transform,
                     shape.area.offsetBy(shape.offset.width, shape.offset.height).insetBy(-margin, -margin))
            .intersection(surface);
    if (area.isEmpty()) return nullptr;
    auto shadow = std::make_shared<ShadowMask>();
    shadow->m_shape = shape;
    shadow->m_transform = transform;
    shadow->m_surface = surface;
    shadow->m_x = static_cast<int>(area.minX()), shadow->m_y = static_cast<int>(area.minY());
    shadow->m_mask = std::make_shared<Bitmap>(static_cast<int>(area.width()), static_cast<int>(area.height()),
                                              context.scale(), PixelFormat::A8);
    {
        // This context lives only in the inner block, so it is gone before blurCoverage works on
        // the pixels.
        GraphicsContext maskContext(*shadow->m_mask);
        cairo_t* cr = maskContext.cairo();
        // Drops the bitmap's own scale, as the transform already leads to device pixels. Cairo
        // applies the last added step first: a point is offset in user space, transformed to
        // device pixels, then moved so that the area's corner falls on the mask's pixel 0, 0.
        cairo_identity_matrix(cr);
        cairo_translate(cr, -area.minX(), -area.minY());
        cairo_matrix_t m{transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty};
        cairo_transform(cr, &m);
        cairo_translate(cr, shape.offset.width, shape.offset.height);
        drawShape(maskContext);
    }
    // The root of the determinant is the transform's mean scale, which rotation does not alter. At
    // scale 2, a radius of 8 points blurs with sigma 8 / 2 * 2 = 8 pixels.
    double deviceScale = std::sqrt(std::abs(transform.a * transform.d - transform.b * transform.c));
    blurCoverage(*shadow->m_mask, shape.radius / 2 * deviceScale);
    return shadow;
}

std::shared_ptr<ShadowMask> ShadowMask::makeRoundedRect(const GraphicsContext& context, const Shape& shape) {
    return make(context, shape, [&](GraphicsContext& mask) {
        // Any opaque colour would do: the mask holds only alpha, and the shadow's colour comes in
        // when it is drawn.
        mask.fillRoundedRect(shape.area, shape.cornerRadius, UIColor::blackColor());
    });
}

bool ShadowMask::fits(const GraphicsContext& context, const Shape& shape) const {
    // Compared exactly: even a plain translation makes the mask unfit, since its position in
    // device pixels is fixed.
    return shape == m_shape && context.deviceTransform() == m_transform &&
           context.surfaceBounds() == m_surface;
}

CGRect ShadowMask::deviceArea() const {
    return CGRect(m_x, m_y, m_mask->width(), m_mask->height());
}

CGRect ShadowMask::visibleArea(const UIColor& colour) const {
    // The eight-bit alpha that compositing gives the colour, rounded up to be sure.
    int alpha = static_cast<int>(std::ceil(std::clamp<double>(colour.alpha, 0, 1) * 255));
    // Only alpha decides the result, so colours of equal alpha share it. The initial -1 matches no
    // alpha.
    if (alpha == m_visibleAlpha) return m_visible;
    // The least coverage whose product with alpha, rounded to eight bits, is not zero.
    int least = 1;
    // The shifts divide by 255 with rounding. At alpha 51, coverage 2 gives 0.4 and vanishes while
    // 3 gives 0.6 and shows, so least is 3. At alpha 0 the loop ends at 256, which no pixel
    // reaches, and the area is empty.
    while (least <= 255 && (least * alpha + 128 + ((least * alpha + 128) >> 8)) >> 8 == 0)
        ++least;
    int left = m_mask->width(), top = m_mask->height(), right = -1, bottom = -1;
    for (int y = 0; y < m_mask->height(); ++y) {
        const std::uint8_t* row = m_mask->data() + static_cast<std::ptrdiff_t>(y) * m_mask->stride();
        for (int x = 0; x < m_mask->width(); ++x)
            if (row[x] >= least) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = y;
            }
    }
    m_visibleAlpha = alpha;
    m_visible = right < 0 ? CGRect() : CGRect(m_x + left, m_y + top, right - left + 1, bottom - top + 1);
    return m_visible;
}

// The side bands span only the hole's height, so no pixel lies in two bands and is blended twice.
// An area of 10 × 10 with a 6 × 6 hole at 2, 2 gives two bands of 10 × 2 and two of 2 × 6. Where
// the hole reaches an edge, the empty band is dropped.
std::vector<CGRect> ShadowMask::bandsAround(const CGRect& hole) const {
    CGRect area = deviceArea();
    CGRect skipped = hole.intersection(area);
    if (skipped.isEmpty()) return {area};
    // Above, below, and either side of the hole.
    const CGRect bands[] = {
        {area.minX(), area.minY(), area.width(), skipped.minY() - area.minY()},
        {area.minX(), skipped.maxY(), area.width(), area.maxY() - skipped.maxY()},
        {area.minX(), skipped.minY(), skipped.minX() - area.minX(), skipped.height()},
        {skipped.maxX(), skipped.minY(), area.maxX() - skipped.maxX(), skipped.height()},
    };
    std::vector<CGRect> around;
    for (const CGRect& band : bands)
        if (!band.isEmpty()) around.push_back(band);
    return around;
}

void ShadowMask::draw(GraphicsContext& context, const UIColor& colour, const CGRect& hole) const {
    cairo_t* cr = context.cairo();
    for (const CGRect& band : bandsAround(hole)) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // cairo_save does not cover the current path, so one left over would otherwise become part
        // of the clip.
        cairo_new_path(cr);
        cairo_rectangle(cr, band.minX(), band.minY(), band.width(), band.height());
        cairo_clip(cr);
        context.fillThroughMask(*m_mask, m_x, m_y, colour);
        cairo_restore(cr);
    }
}

void ShadowMask::drawOver(GraphicsContext& context, const UIColor& colour, const UIColor& beneath,
                          const CGRect& hole) const {
    // The mask does not change after make, so the two colours and the hole are all that the kept
    // bands depend on.
    if (m_flat.empty() || m_flatColour != colour || m_flatBeneath != beneath || m_flatHole != hole) {
        // Only the bands are kept: the shadow's middle lies under what casts it.
        m_flat.clear();
        for (const CGRect& band : bandsAround(hole)) {
            auto pixels = std::make_shared<Bitmap>(static_cast<int>(band.width()),
                                                   static_cast<int>(band.height()), m_mask->scale());
            GraphicsContext flat(*pixels);
            // The same operations as on the frame, so that copying gives the pixels blending would.
            cairo_identity_matrix(flat.cairo());
            flat.fillRect(CGRect(0, 0, band.width(), band.height()), beneath);
            // The mask's place relative to this band: with m_x 10 and a band starting at 30 it is
            // drawn at -20, so its column 20 falls on the band's first.
            flat.fillThroughMask(*m_mask, m_x - static_cast<int>(band.minX()),
                                 m_y - static_cast<int>(band.minY()), colour);
            m_flat.push_back({band, std::move(pixels)});
        }
        m_flatColour = colour, m_flatBeneath = beneath, m_flatHole = hole;
    }
    for (const auto& [band, pixels] : m_flat)
        context.copyBitmap(*pixels, static_cast<int>(band.minX()), static_cast<int>(band.minY()));
}

} // namespace platform

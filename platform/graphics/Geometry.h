#pragma once

// Points, sizes, rectangles and affine transforms in points, with y growing downwards.

#include <algorithm>
#include <cmath>
#include <vector>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    // Exact, without tolerance: coordinates computed by different routes may differ in the last
    // bit and compare unequal.
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0, height = 0;
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    CGRect() = default;
    constexpr CGRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) : origin{x, y}, size{w, h} {}
    constexpr CGRect(CGPoint o, CGSize s) : origin(o), size(s) {}

    CGFloat minX() const { return std::min(origin.x, origin.x + size.width); }
    CGFloat minY() const { return std::min(origin.y, origin.y + size.height); }
    CGFloat maxX() const { return std::max(origin.x, origin.x + size.width); }
    CGFloat maxY() const { return std::max(origin.y, origin.y + size.height); }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat midY() const { return origin.y + size.height / 2; }
    CGFloat width() const { return std::abs(size.width); }
    CGFloat height() const { return std::abs(size.height); }
    CGPoint center() const { return {midX(), midY()}; }
    // Only a zero size counts as empty; a negative one still covers an area.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open, as on the phone: a point on the right or bottom edge is outside.
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool contains(const CGRect& r) const {
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    bool intersects(const CGRect& r) const {
        return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() &&
               minY() < r.maxY();
    }
    CGRect intersection(const CGRect& r) const {
        if (!intersects(r)) return {};
        CGFloat x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        return {x0, y0, std::min(maxX(), r.maxX()) - x0, std::min(maxY(), r.maxY()) - y0};
    }
    CGRect unionWith(const CGRect& r) const {
        if (isEmpty()) return r;
        if (r.isEmpty()) return *this;
        CGFloat x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
    }
    // What is left of this rectangle without r: at most four rectangles (the bands above and
    // below r, then the parts beside it), none when r covers it.
    std::vector<CGRect> subtracting(const CGRect& r) const {
        if (!intersects(r)) return isEmpty() ? std::vector<CGRect>{} : std::vector<CGRect>{*this};
        CGRect inner = intersection(r);
        std::vector<CGRect> left;
        auto keep = [&](CGFloat x0, CGFloat y0, CGFloat x1, CGFloat y1) {
            if (x1 > x0 && y1 > y0) left.push_back({x0, y0, x1 - x0, y1 - y0});
        };
        keep(minX(), minY(), maxX(), inner.minY());
        keep(minX(), inner.maxY(), maxX(), maxY());
        keep(minX(), inner.minY(), inner.minX(), inner.maxY());
        keep(inner.maxX(), inner.minY(), maxX(), inner.maxY());
        return left;
    }
    CGRect offsetBy(CGFloat dx, CGFloat dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    CGRect insetBy(CGFloat dx, CGFloat dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    friend bool operator==(const CGRect&, const CGRect&) = default;
};

inline constexpr CGFloat kPi = 3.14159265358979323846;

struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;
};

inline CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& i) {
    // Each side moves by its own amount, and as with insetBy() the size can go below zero.
    return {r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right,
            r.size.height - i.top - i.bottom};
}

// x' = a·x + c·y + tx, y' = b·x + d·y + ty
struct CGAffineTransform {
    // In the order of cairo_matrix_t's fields, which GraphicsContext relies on when it fills one
    // from the other by position.
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static CGAffineTransform translation(CGFloat x, CGFloat y) { return {1, 0, 0, 1, x, y}; }
    static CGAffineTransform scale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
    static CGAffineTransform rotation(CGFloat angle) {
        CGFloat s = std::sin(angle), co = std::cos(angle);
        return {co, s, -s, co, 0, 0};
    }
    bool isIdentity() const { return *this == CGAffineTransform{}; }
    // this, then t
    CGAffineTransform concat(const CGAffineTransform& t) const {
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    CGAffineTransform inverted() const {
        CGFloat det = a * d - b * c;
        if (det == 0) return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    CGPoint apply(CGPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    CGRect apply(const CGRect& r) const {
        CGPoint p[4] = {apply(CGPoint{r.minX(), r.minY()}), apply(CGPoint{r.maxX(), r.minY()}),
                        apply(CGPoint{r.minX(), r.maxY()}), apply(CGPoint{r.maxX(), r.maxY()})};
        CGFloat x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p)
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;
};

// Whether the transform keeps horizontal edges horizontal and vertical ones vertical.
inline bool axisAligned(const CGAffineTransform& t) {
    // Mirroring passes; a quarter turn does not, as it swaps the two directions.
    return t.b == 0 && t.c == 0;
}

// Whether rect under the transform has its edges between device pixels, so that filling or
// clipping to it blends nothing at its edges.
inline bool onWholePixels(const CGAffineTransform& t, const CGRect& rect) {
    // Checked first because a turned rectangle's box could have whole edges while its own sides
    // slant.
    if (!axisAligned(t)) return false;
    CGRect r = t.apply(rect);
    // The tolerance absorbs rounding in the products. An edge at 10.5 is whole at scale 2 (21) but
    // not at scale 1.
    auto whole = [](CGFloat v) { return std::abs(v - std::round(v)) < 1e-6; };
    return whole(r.minX()) && whole(r.minY()) && whole(r.maxX()) && whole(r.maxY());
}

// A distance in points made whole device pixels at scale pixels per point, to the nearest.
inline CGFloat roundedToPixels(CGFloat points, CGFloat scale) {
    return std::round(points * scale) / scale;
}

// Where a device coordinate falls: the whole pixel and the fraction beyond it, in Cairo's own
// precision (1/256 of a pixel), so that a place computed two ways still matches.
struct PixelPlace {
    double whole, phase;
};
inline PixelPlace pixelPlace(double device) {
    double at = std::round(device * 256) / 256;
    double whole = std::floor(at);
    return {whole, at - whole};
}

// The whole device pixels that a rectangle in device coordinates covers entirely; an edge within a
// millionth of a pixel of a pixel's edge counts as on it. Empty when it covers none.
inline CGRect wholePixelsInside(const CGRect& r) {
    constexpr CGFloat kOnEdge = 1e-6;
    CGFloat x0 = std::ceil(r.minX() - kOnEdge), y0 = std::ceil(r.minY() - kOnEdge);
    CGFloat x1 = std::floor(r.maxX() + kOnEdge), y1 = std::floor(r.maxY() + kOnEdge);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// A stroke along part of a circle: the angles it sweeps from `from` up to `to`, and how far its
// pen and caps reach from the circle and its ends.
struct StrokedArc {
    CGPoint centre;
    // By default `from` equals `to`, an arc that sweeps nothing.
    CGFloat radius = 0, from = 0, to = 0, reach = 0;
};

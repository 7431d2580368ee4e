/*
 * Builds paths as a flat list of elements and measures, bounds and cuts them without flattening
 * arcs. The add methods keep the current point and subpath start up to date and make sure that a
 * path begins with a MoveTo. length, pointAtFraction and trimmed share one walk, forEachSegment,
 * which turns the elements into lines and arcs with explicit ends, so they agree on what counts
 * towards the length. boundingBox and hasCorners read the elements directly.
 */
#include "platform/graphics/CGPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// A square cap's corner lies half the width along and half the width across from the end, so the
// diagonal counts: width 4 reaches about 2.83, against 2 for the other caps.
CGFloat smoothStrokeReach(CGFloat lineWidth, CGLineCap cap) {
    return lineWidth * (cap == CGLineCap::Square ? std::numbers::sqrt2 / 2 : 0.5);
}

namespace {

constexpr CGFloat kTwoPi = 2 * kPi;

CGPoint pointOnCircle(CGPoint center, CGFloat radius, CGFloat angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

CGFloat distance(CGPoint a, CGPoint b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

CGPoint lerp(CGPoint a, CGPoint b, CGFloat t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// A drawable piece of a path: a line (closing lines included) or an arc.
struct Segment {
    bool isArc;
    bool closes;       // the line that closes a subpath
    bool subpathStart; // first segment after a move
    CGPoint from, to;
    CGPoint center;
    CGFloat radius, startAngle, endAngle;

    CGFloat length() const { return isArc ? radius * std::abs(endAngle - startAngle) : distance(from, to); }
    // t is a fraction of the segment's length. Length along an arc grows evenly with its angle, so
    // interpolating the angle is exact.
    CGPoint pointAt(CGFloat t) const {
        return isArc ? pointOnCircle(center, radius, startAngle + (endAngle - startAngle) * t)
                     : lerp(from, to, t);
    }
};

// Calls visit(segment) for each segment in order; returns early when visit returns false.
template <typename Visit> void forEachSegment(const std::vector<CGPath::Element>& elements, Visit visit) {
    using Type = CGPath::ElementType;
    CGPoint current{}, start{};
    // True until a segment has been visited since the last move or close. Close sets it again,
    // since drawing may go on from the subpath's start without a new MoveTo.
    bool fresh = true;
    for (const auto& e : elements) {
        switch (e.type) {
        case Type::MoveTo:
            current = start = e.point;
            fresh = true;
            break;
        case Type::LineTo:
            if (!visit(Segment{false, false, fresh, current, e.point, {}, 0, 0, 0})) return;
            current = e.point;
            fresh = false;
            break;
        case Type::Arc: {
            CGPoint arcStart = pointOnCircle(e.point, e.radius, e.startAngle);
            // Arc ends are computed with cos and sin, so points meant to be equal can differ by
            // rounding. The tolerance keeps such gaps from becoming segments of their own.
            if (distance(current, arcStart) > 1e-9) {
                if (!visit(Segment{false, false, fresh, current, arcStart, {}, 0, 0, 0})) return;
                fresh = false;
            }
            CGPoint arcEnd = pointOnCircle(e.point, e.radius, e.endAngle);
            if (!visit(Segment{true, false, fresh, arcStart, arcEnd, e.point, e.radius, e.startAngle,
                               e.endAngle}))
                return;
            current = arcEnd;
            fresh = false;
            break;
        }
        case Type::Close:
            if (!visit(Segment{false, true, fresh, current, start, {}, 0, 0, 0})) return;
            current = start;
            fresh = true;
            break;
        }
    }
}

} // namespace

void CGPath::moveTo(CGPoint point) {
    m_elements.push_back({ElementType::MoveTo, point});
    m_hasCurrentPoint = true;
    m_current = m_subpathStart = point;
}

void CGPath::addLineTo(CGPoint point) {
    if (!m_hasCurrentPoint) return moveTo(point);
    m_elements.push_back({ElementType::LineTo, point});
    m_current = point;
}

void CGPath::addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    // Brings the sweep into 0…2π clockwise or -2π…0 anticlockwise by adding or removing whole
    // turns. Clockwise from 0 to -π/2 starts as -π/2; floor(-0.25) is -1, so one turn is added and
    // the sweep is 3π/2. Clockwise from 0 to 3π is cut to one full turn.
    CGFloat sweep = endAngle - startAngle;
    if (clockwise) {
        if (sweep > kTwoPi)
            sweep = kTwoPi;
        else if (sweep < 0)
            sweep -= kTwoPi * std::floor(sweep / kTwoPi);
    } else {
        if (sweep < -kTwoPi)
            sweep = -kTwoPi;
        else if (sweep > 0)
            sweep -= kTwoPi * std::ceil(sweep / kTwoPi);
    }
    CGPoint start = pointOnCircle(center, radius, startAngle);
    if (m_hasCurrentPoint) {
        if (start != m_current) addLineTo(start);
    } else {
        moveTo(start);
    }
    Element arc{ElementType::Arc, center, radius, startAngle, startAngle + sweep};
    m_elements.push_back(arc);
    // The element was pushed directly, so the current point has to be moved here, to the end of
    // the normalised sweep.
    m_current = pointOnCircle(center, radius, arc.endAngle);
}

void CGPath::addRect(const CGRect& r) {
    moveTo({r.minX(), r.minY()});
    addLineTo({r.maxX(), r.minY()});
    addLineTo({r.maxX(), r.maxY()});
    addLineTo({r.minX(), r.maxY()});
    closeSubpath();
}

void CGPath::addRoundedRect(const CGRect& r, CGFloat cornerRadius) {
    // Larger radii would make the corners overlap: a 100 × 40 rectangle with radius 30 gets 20,
    // and its short sides become half circles.
    CGFloat radius = std::min({cornerRadius, r.width() / 2, r.height() / 2});
    if (radius <= 0) return addRect(r);
    CGFloat x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Only the corners are added below. The straight sides are the lines with which addArc joins
    // the current point to each arc's start.
    moveTo({x0 + radius, y0});
    addArc({x1 - radius, y0 + radius}, radius, -kPi / 2, 0, true);
    addArc({x1 - radius, y1 - radius}, radius, 0, kPi / 2, true);
    addArc({x0 + radius, y1 - radius}, radius, kPi / 2, kPi, true);
    addArc({x0 + radius, y0 + radius}, radius, kPi, 3 * kPi / 2, true);
    closeSubpath();
}

void CGPath::closeSubpath() {
    // Skips a second Close in a row, so calling this twice adds nothing.
    if (!m_hasCurrentPoint || m_elements.empty() || m_elements.back().type == ElementType::Close) return;
    m_elements.push_back({ElementType::Close, m_subpathStart});
    m_current = m_subpathStart;
}

CGPath CGPath::arc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    CGPath path;
    path.addArc(center, radius, startAngle, endAngle, clockwise);
    return path;
}

CGPath CGPath::rect(const CGRect& r) {
    CGPath path;
    path.addRect(r);
    return path;
}

CGPath CGPath::roundedRect(const CGRect& r, CGFloat cornerRadius) {
    CGPath path;
    path.addRoundedRect(r, cornerRadius);
    return path;
}

CGRect CGPath::boundingBox() const {
    return boundingBox(CGAffineTransform{});
}

CGRect CGPath::boundingBox(const CGAffineTransform& t) const {
    // Without any point the limits below would stay infinite.
    if (m_elements.empty()) return {};
    // A turn with uniform scale has a = d and b = -c. For a mirroring transform the determinant is
    // negative and scale is NaN, but the test for a positive determinant comes first and stops
    // there.
    CGFloat scale = std::sqrt(t.a * t.d - t.b * t.c);
    bool similar = t.a * t.d - t.b * t.c > 0 && std::abs(t.a - t.d) <= 1e-9 * scale &&
                   std::abs(t.b + t.c) <= 1e-9 * scale;
    // boundingBox() comes back here with a default transform, which must pass the test above, or
    // the two would call each other forever.
    if (!similar) return t.apply(boundingBox());
    CGFloat turn = std::atan2(t.b, t.a);
    CGFloat x0 = std::numeric_limits<CGFloat>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    auto include = [&](CGPoint p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    for (const auto& e : m_elements) {
        if (e.type != ElementType::Arc) {
            include(t.apply(e.point));
            continue;
        }
        CGPoint centre = t.apply(e.point);
        CGFloat radius = e.radius * scale;
        // A turn moves an arc's angles by the same amount, so the extremes are sought in the
        // turned range. From -π/4 to π/4, k starts at ceil(-0.5) = 0 and adds the rightmost point,
        // which neither end reaches; k = 1 is already past the end.
        CGFloat lo = std::min(e.startAngle, e.endAngle) + turn,
                hi = std::max(e.startAngle, e.endAngle) + turn;
        include(pointOnCircle(centre, radius, lo));
        include(pointOnCircle(centre, radius, hi));
        // The axis extremes that the sweep passes.
        for (CGFloat k = std::ceil(lo / (kPi / 2)); k * (kPi / 2) <= hi; ++k)
            include(pointOnCircle(centre, radius, k * (kPi / 2)));
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// A Close counts as a piece, since its line joins the one before it: a lone arc has no corners,
// but a closed arc does.
bool CGPath::hasCorners() const {
    int pieces = 0;
    for (const auto& e : m_elements) {
        if (e.type == ElementType::MoveTo)
            pieces = 0;
        else if (++pieces > 1)
            return true;
    }
    return false;
}

CGFloat CGPath::length() const {
    CGFloat total = 0;
    forEachSegment(m_elements, [&](const Segment& s) {
        total += s.length();
        return true;
    });
    return total;
}

CGPoint CGPath::pointAtFraction(CGFloat fraction) const {
    CGFloat target = std::clamp(fraction, CGFloat(0), CGFloat(1)) * length();
    // Used as it is when the path has no segments, for example after a single moveTo.
    CGPoint result = m_elements.empty() ? CGPoint{} : m_elements.front().point;
    CGFloat walked = 0;
    bool found = false;
    forEachSegment(m_elements, [&](const Segment& s) {
        CGFloat len = s.length();
        result = s.to;
        // With lines of 30 and 10, fraction 0.9 gives target 36: the first line is passed, and the
        // second is taken at (36 - 30) / 10 = 0.6. If rounding puts the target beyond the last
        // segment, result keeps that segment's end.
        if (walked + len >= target && !found) {
            result = s.pointAt(len > 0 ? (target - walked) / len : 0);
            found = true;
            return false;
        }
        walked += len;
        return true;
    });
    return result;
}

// Walks the segments with the length covered so far and emits the part of each that falls between
// a and b. For a square with side 10 cut from 0.125 to 0.5, a is 5 and b is 20: the first side
// gives its second half, the next is emitted whole, and the third starts at b and ends the walk.
CGPath CGPath::trimmed(CGFloat from, CGFloat to) const {
    from = std::clamp(from, CGFloat(0), CGFloat(1));
    to = std::clamp(to, CGFloat(0), CGFloat(1));
    if (from >= to) return {};
    if (from == 0 && to == 1) return *this;
    CGFloat total = length();
    CGFloat a = from * total, b = to * total;
    CGPath out;
    CGFloat walked = 0;
    bool connected = false; // the last emitted piece ends where the next segment begins
    bool whole = false;     // everything of the current subpath so far has been emitted
    forEachSegment(m_elements, [&](const Segment& s) {
        CGFloat len = s.length();
        CGFloat s0 = walked, s1 = walked + len;
        walked = s1;
        if (s.subpathStart) connected = false, whole = true;
        if (len == 0) {
            // Nothing to draw, but a degenerate closing line still closes a whole subpath.
            if (s.closes && whole && connected) out.closeSubpath(), connected = false;
            return true;
        }
        // Outside the range: segments before a are passed over, and the first one at or after b
        // stops the walk.
        if (s1 <= a || s0 >= b) {
            connected = whole = false;
            return s0 < b;
        }
        CGFloat t0 = len > 0 ? std::max(CGFloat(0), (a - s0) / len) : 0;
        CGFloat t1 = len > 0 ? std::min(CGFloat(1), (b - s0) / len) : 1;
        // A subpath that has lost its beginning must stay open, so its closing line is later drawn
        // as an ordinary line.
        if (t0 > 0) whole = false;
        if (s.closes && whole && connected && t1 >= 1) {
            out.closeSubpath(); // keeps the join where the subpath meets its start
            connected = false;
            return true;
        }
        // Starts a new subpath after a gap or a cut. This also gives out its current point before
        // an arc is pushed below.
        if (!connected || t0 > 0) out.moveTo(s.pointAt(t0));
        if (s.isArc) {
            CGFloat sweep = s.endAngle - s.startAngle;
            // Cuts the signed sweep directly, keeping its direction. addArc could insert a tiny
            // joining line where rounding makes the ends differ. Bypassing it means m_current must
            // be set by hand.
            out.m_elements.push_back(
                {ElementType::Arc, s.center, s.radius, s.startAngle + sweep * t0, s.startAngle + sweep * t1});
            out.m_current = s.pointAt(t1);
        } else {
            out.addLineTo(s.pointAt(t1));
        }
        // A segment cut short at b leaves a gap before whatever follows it.
        connected = t1 >= 1;
        return true;
    });
    return out;
}

#pragma once

// Paths in points, y growing downwards: lines, circular arcs and rectangles, kept exactly
// (arcs stay arcs) so that lengths and partial strokes are exact. A value type.
//
// Angles are in radians from the positive x axis; because y grows downwards, increasing
// angles run clockwise on screen, and "clockwise" means clockwise as seen on screen. An arc
// from 0 to 2π clockwise starts at the point right of its centre.

#include "platform/graphics/Geometry.h"

#include <vector>

enum class CGLineCap { Butt, Round, Square };
enum class CGLineJoin { Miter, Round, Bevel };

// How far the stroke of a path without corners (an arc) reaches from it: half the width beside it
// and beyond a round cap's end, and half the width times √2 to a square cap's corner.
CGFloat smoothStrokeReach(CGFloat lineWidth, CGLineCap cap);

class CGPath {
public:
    enum class ElementType { MoveTo, LineTo, Arc, Close };
    struct Element {
        ElementType type;
        CGPoint point;          // MoveTo, LineTo: the point; Arc: the centre
        CGFloat radius = 0;     // Arc
        CGFloat startAngle = 0; // Arc: angles as swept, so endAngle - startAngle is the signed sweep
        CGFloat endAngle = 0;
        friend bool operator==(const Element&, const Element&) = default;
    };

    void moveTo(CGPoint point);
    // Without a current point, behaves as moveTo.
    void addLineTo(CGPoint point);
    // Joins the current point (if any) to the arc's start with a line. Sweeps from startAngle
    // to endAngle in the given sense, less than a full turn unless the angles are a full turn
    // or more apart in that sense; equal angles (mod 2π) in the "wrong" sense add no sweep.
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void addRect(const CGRect& rect);
    void addRoundedRect(const CGRect& rect, CGFloat cornerRadius);
    void closeSubpath();

    static CGPath arc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    static CGPath rect(const CGRect& rect);
    static CGPath roundedRect(const CGRect& rect, CGFloat cornerRadius);

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    // The arc, when the path is one arc and nothing else (a spinner's).
    const Element* loneArc() const {
        return m_elements.size() == 2 && m_elements[0].type == ElementType::MoveTo &&
                       m_elements[1].type == ElementType::Arc
                   ? &m_elements[1]
                   : nullptr;
    }
    // The smallest rectangle holding every point the path passes through (not control points).
    CGRect boundingBox() const;
    // The smallest rectangle holding the path under t when t keeps circles circles (a turn, a
    // uniform scale and a move); under any other transform, the transformed boundingBox().
    CGRect boundingBox(const CGAffineTransform& t) const;
    // Whether a stroke of the path has joins: a subpath of more than one line or arc.
    bool hasCorners() const;
    // Length of everything a stroke would draw, closing segments included.
    CGFloat length() const;
    // The point at a fraction (0…1) of the length.
    CGPoint pointAtFraction(CGFloat fraction) const;
    // The part of the path from fraction `from` to fraction `to` of its length, as open
    // subpaths (a whole closed subpath stays closed). Empty when from >= to.
    CGPath trimmed(CGFloat from, CGFloat to) const;

    friend bool operator==(const CGPath&, const CGPath&) = default;

private:
    bool m_hasCurrentPoint = false;
    CGPoint m_current;
    CGPoint m_subpathStart;
    std::vector<Element> m_elements;
};

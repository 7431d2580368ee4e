#pragma once

// Drop shadows: the coverage of a shape, offset and blurred (three box blurs in each direction
// approximate a Gaussian), kept as an alpha mask in device pixels. A mask is made for one placement
// on one surface and answers whether it still fits, so a layer keeps its shadow's mask until its
// shape, shadow or place changes.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Bitmap;
class GraphicsContext;

// Blurs an A8 bitmap in place; coverage beyond its edges counts as none.
void blurCoverage(Bitmap& mask, double sigma);

class ShadowMask {
public:
    struct Shape {
        CGRect area;        // what the shape may cover, in user space
        CGSize offset;      // of the shadow, in user space
        CGFloat radius = 0; // of the blur, in points
        CGFloat cornerRadius = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    // The shadow of what drawShape paints (in the context's user space, offset by the shadow's
    // offset), within the surface's pixels. nullptr when none of it falls on the surface.
    static std::shared_ptr<ShadowMask> make(const GraphicsContext& context, const Shape& shape,
                                            const std::function<void(GraphicsContext&)>& drawShape);
    // The shadow of a rounded rectangle, area with shape.cornerRadius.
    static std::shared_ptr<ShadowMask> makeRoundedRect(const GraphicsContext& context, const Shape& shape);

    // Whether it is the shadow of shape under the context's transform on the same surface.
    bool fits(const GraphicsContext& context, const Shape& shape) const;
    // Leaves out hole (device pixels), where what casts the shadow paints over it anyway.
    void draw(GraphicsContext& context, const UIColor& colour, const CGRect& hole = {}) const;
    // As draw(), onto pixels that all hold the opaque colour beneath: the shadow flattened once
    // over that colour is copied instead of blended, which gives the same result.
    void drawOver(GraphicsContext& context, const UIColor& colour, const UIColor& beneath,
                  const CGRect& hole = {}) const;
    // The device pixels the shadow may darken.
    CGRect deviceArea() const;
    // The device pixels that drawing the shadow in colour changes at all: where the mask's
    // coverage times the colour's alpha, in eight bits as they are composited, is more than none.
    CGRect visibleArea(const UIColor& colour) const;
    const Shape& shape() const { return m_shape; }
    // From the user space of the shape to device pixels.
    const CGAffineTransform& transform() const { return m_transform; }

private:
    // The bands of the mask's area around hole, or the whole area when they do not meet.
    std::vector<CGRect> bandsAround(const CGRect& hole) const;

    std::shared_ptr<Bitmap> m_mask;
    int m_x = 0, m_y = 0;
    Shape m_shape;
    CGAffineTransform m_transform;
    CGRect m_surface;
    // visibleArea for one alpha, kept.
    mutable int m_visibleAlpha = -1;
    mutable CGRect m_visible;
    // The bands of the shadow flattened over one colour, made on first use and kept until
    // another colour or hole is asked.
    struct FlatBand {
        CGRect area;
        std::shared_ptr<Bitmap> pixels;
    };
    mutable std::vector<FlatBand> m_flat;
    mutable UIColor m_flatColour, m_flatBeneath;
    mutable CGRect m_flatHole;
};

} // namespace platform

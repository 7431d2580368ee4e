#pragma once

// The drawing canvas: a Cairo context whose user space is in points, at a scale of device
// pixels per point. Views, layers and images draw through it; it also keeps the list of texts
// drawn into it, which the image renderer hands on to its image so that tests and the flow
// runner can read what a drawn image says.

#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class UIImage;

namespace platform {

class Bitmap;
class TextLayout;

struct StrokeStyle {
    CGFloat lineWidth = 1;
    CGLineCap lineCap = CGLineCap::Butt;
    CGLineJoin lineJoin = CGLineJoin::Miter;
};

class GraphicsContext {
public:
    // Draws into bitmap with user space in points (the bitmap's scale).
    explicit GraphicsContext(Bitmap& bitmap);
    // Draws into bitmap as a band of a larger picture of picture's device pixels, whose row
    // firstRow is the bitmap's first: for a host that draws a frame a band at a time. Device
    // pixels, and everything placed by them, are the picture's, while the context lives.
    GraphicsContext(Bitmap& band, int firstRow, CGSize picture);
    // Draws through cr, whose current matrix maps points to device pixels at scale. The
    // context takes a reference on cr.
    GraphicsContext(cairo_t* cr, double scale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    cairo_t* cairo() const { return m_cr; }
    double scale() const { return m_scale; }

    void save();
    void restore();
    void translate(CGFloat dx, CGFloat dy);
    void rotate(CGFloat angle);
    void concatTransform(const CGAffineTransform& transform);

    void clipToRect(const CGRect& rect);
    void clipToRoundedRect(const CGRect& rect, CGFloat cornerRadius);
    // The current clip in user space (everything when unclipped).
    CGRect clipBoundingBox() const;
    // The transform from current user space to device pixels.
    CGAffineTransform deviceTransform() const;
    // The device pixels of the surface being drawn into (of the whole picture, for a band).
    CGRect surfaceBounds() const;
    // rect grown outwards to whole device pixels, in user space, for an unrotated context.
    CGRect roundOutToPixels(const CGRect& rect) const;

    void fillRect(const CGRect& rect, const UIColor& colour);
    void fillRoundedRect(const CGRect& rect, CGFloat cornerRadius, const UIColor& colour);
    // Rectangles that do not overlap, filled at once.
    void fillRects(const std::vector<CGRect>& rects, const UIColor& colour);
    // Replaces the pixels of rect with the colour (no blending), e.g. to clear to transparent.
    void clearRect(const CGRect& rect, const UIColor& colour = UIColor::clearColor());
    // The stroke is centred on the rectangle's edge.
    void strokeRect(const CGRect& rect, const UIColor& colour, CGFloat lineWidth);
    void strokeRoundedRect(const CGRect& rect, CGFloat cornerRadius, const UIColor& colour,
                           CGFloat lineWidth);
    void fillPath(const CGPath& path, const UIColor& colour, bool evenOdd = false);
    // Strokes the part of path between fractions from and to of its length.
    void strokePath(const CGPath& path, const UIColor& colour, const StrokeStyle& style, CGFloat from = 0,
                    CGFloat to = 1);

    // Everything drawn until the matching end is composited at alpha.
    void beginTransparencyLayer(double alpha);
    void endTransparencyLayer();

    // Device-pixel drawing, whatever the current transform, within the current clip: a bitmap's
    // pixels composited at (x, y), or a colour through a coverage mask placed there.
    void drawBitmap(const Bitmap& bitmap, int x, int y);
    // As drawBitmap, but the bitmap's pixels replace those beneath instead of blending over them.
    void copyBitmap(const Bitmap& bitmap, int x, int y);
    void fillThroughMask(const Bitmap& mask, int x, int y, const UIColor& colour);

    void drawImage(const UIImage& image, const CGRect& rect, std::optional<UIColor> tint = {});
    void drawText(const TextLayout& layout, const CGRect& rect);

    // The fill colour of the one-pixel drawing API (CGContextSetFillColorWithColor).
    const UIColor& fillColor() const { return m_fillColor; }
    void setFillColor(const UIColor& colour) { m_fillColor = colour; }

    void recordDrawnText(std::string text);
    void recordDrawnTexts(const std::vector<std::string>& texts);
    const std::vector<std::string>& drawnTexts() const { return m_drawnTexts; }

private:
    void appendPath(const CGPath& path);

    cairo_t* m_cr;
    double m_scale;
    std::optional<CGRect> m_picture;     // when drawing a band of it
    cairo_surface_t* m_offset = nullptr; // the band's surface, placed in the picture
    std::vector<double> m_groupAlphas;
    UIColor m_fillColor = UIColor::blackColor();
    std::vector<std::string> m_drawnTexts;
};

}

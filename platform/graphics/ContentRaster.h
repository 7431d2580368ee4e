#pragma once

// A drawing kept as device pixels, so that showing it again costs a copy instead of laying out
// text, tracing paths or rendering vectors. It is recorded once, measured by the pixels it
// touches (so a label's raster is the size of its text, not of its bounds), and rasterised at the
// sub-pixel position where it is shown: showing it at any whole-pixel offset from there gives the
// pixels that drawing afresh would.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Bitmap;
class GraphicsContext;

class ContentRaster {
public:
    // Whether drawings under the context's transform can be kept: no rotation or skew.
    static bool canRetain(const GraphicsContext& context);
    // What draw() paints in the context's current user space within limit, kept as pixels. A
    // raster that keepsTranslucent is never flattened: drawOver() blends it as draw() does.
    static std::shared_ptr<ContentRaster> record(const GraphicsContext& context,
                                                 const std::function<void(GraphicsContext&)>& draw,
                                                 const CGRect& limit, bool keepsTranslucent = false);

    // Whether it shows under the context's transform exactly as it was recorded: the same scale
    // and the same fraction of a pixel.
    bool matches(const GraphicsContext& context) const;
    // Composites the pixels where the recorded drawing would paint, and records its texts.
    void draw(GraphicsContext& context) const;
    // As draw(), onto pixels that all hold the opaque colour beneath: the pixels flattened once
    // over that colour are copied instead of blended, which gives the same result. The flat copy
    // replaces the translucent pixels, so a raster holds one copy of its pixels, not two.
    void drawOver(GraphicsContext& context, const UIColor& beneath) const;
    // Whether it can still be shown over this opaque colour (drawOver) or, for none, over
    // anything (draw): not once its translucent pixels have gone for a flat copy over another
    // colour. The drawing must then be recorded again.
    bool canShowOver(const std::optional<UIColor>& beneath) const;
    // The device pixels that draw() may change under the context's transform (empty for none).
    CGRect deviceArea(const GraphicsContext& context) const;
    std::size_t byteCount() const;

private:
    struct Placement;
    static Placement placementOf(const GraphicsContext& context);
    // Leaves out the rows and columns that no drawing reached (the ink is measured generously).
    void trimToInk();

    // The recorded pixels, translucent: null when the drawing touched no pixel, or once only
    // the flattened copy is kept.
    mutable std::shared_ptr<Bitmap> m_pixels;
    int m_left = 0, m_top = 0; // of the pixels, from the whole pixel under the origin
    double m_scaleX = 0, m_scaleY = 0, m_phaseX = 0, m_phaseY = 0;
    std::vector<std::string> m_texts;
    // The pixels flattened over one colour, made on first use and kept until another is asked.
    mutable std::shared_ptr<Bitmap> m_flat;
    mutable UIColor m_flatBeneath;
    bool m_keepsTranslucent = false;
};

} // namespace platform

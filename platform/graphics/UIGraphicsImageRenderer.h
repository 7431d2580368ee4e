#pragma once

// Draws into a new image: the actions draw in points onto a transparent (or opaque black)
// bitmap of size × scale pixels. While they run, the renderer's context is the current
// context of the one-pixel drawing API. The image remembers the texts that were drawn.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/screen_scale.h"

#include <functional>
#include <memory>

class UIImage;

namespace platform {
class GraphicsContext;
}

class UIGraphicsImageRenderer {
public:
    explicit UIGraphicsImageRenderer(CGSize size, double scale = platform::screenScale(),
                                     bool opaque = false);

    CGSize size() const { return m_size; }
    double scale() const { return m_scale; }
    bool opaque() const { return m_opaque; }

    std::shared_ptr<UIImage> image(const std::function<void(platform::GraphicsContext&)>& actions) const;

private:
    CGSize m_size;
    double m_scale;
    bool m_opaque;
};

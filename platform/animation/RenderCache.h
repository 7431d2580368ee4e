#pragma once

// What a renderer keeps of each layer between frames, beside the layers rather than on them: the
// layer's own content as pixels, valid while the layer's content version and the drawing's
// placement stay as they were recorded for; the mask of its shadow, which knows the shape and
// placement it was made for; and, for a renderer that follows damage, where it last showed the
// layer when an animation had moved it away from where it rests (its transform to its
// superlayer then). An entry goes with its layer.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

class CALayer;

namespace platform {

class ContentRaster;
class ShadowMask;

class RenderCache {
public:
    struct Kept {
        std::weak_ptr<const CALayer> layer;
        std::uint64_t contentVersion = 0;
        std::shared_ptr<ContentRaster> content;
        std::shared_ptr<ShadowMask> shadow;
        std::optional<CGAffineTransform> shownMoved;
    };

    // The layer's entry, made when it has none; its content is forgotten when the layer's
    // content changed since it was kept.
    Kept& of(const CALayer& layer);
    const Kept* find(const CALayer& layer) const;
    // Whether the layer's content, drawn and unchanged since, painted nothing.
    bool keepsNoPixels(const CALayer& layer) const;
    // Where the layer was last shown moved, if it was.
    std::optional<CGAffineTransform> shownMoved(const CALayer& layer) const;
    // Drops the entries of layers that are gone, when any layer has gone since it last did.
    void forgetGone();

private:
    std::unordered_map<const CALayer*, Kept> m_kept;
    std::uint64_t m_layersGone = 0; // CALayer::layersGone() when gone entries were last dropped
};

} // namespace platform

/*
 * Entries are keyed by layer address, and a weak reference in each tells a living layer from a
 * gone one whose address was reused: of() renews such a stale entry, the const lookups ignore it
 * and forgetGone() erases it.
 */
#include "platform/animation/RenderCache.h"

#include "platform/animation/CALayer.h"
#include "platform/graphics/ContentRaster.h"
#include "platform/graphics/ShadowMask.h"

namespace platform {

RenderCache::Kept& RenderCache::of(const CALayer& layer) {
    // A newly made entry has an empty weak reference, so it too is filled in below.
    Kept& kept = m_kept[&layer];
    // A new layer at the address of one that is gone starts afresh.
    if (kept.layer.lock().get() != &layer) {
        kept = Kept();
        kept.layer = layer.weak_from_this();
        kept.contentVersion = layer.contentVersion();
    }
    if (kept.contentVersion != layer.contentVersion()) {
        kept.contentVersion = layer.contentVersion();
        // Only the pixels go; shadow and shownMoved outlast a content change.
        kept.content.reset();
    }
    return kept;
}

const RenderCache::Kept* RenderCache::find(const CALayer& layer) const {
    auto it = m_kept.find(&layer);
    if (it == m_kept.end() || it->second.layer.lock().get() != &layer) return nullptr;
    return &it->second;
}

bool RenderCache::keepsNoPixels(const CALayer& layer) const {
    // Unlike of(), find() leaves outdated content in place, so the versions are compared here.
    const Kept* kept = find(layer);
    return kept && kept->content && kept->contentVersion == layer.contentVersion() &&
           kept->content->byteCount() == 0;
}

std::optional<CGAffineTransform> RenderCache::shownMoved(const CALayer& layer) const {
    const Kept* kept = find(layer);
    return kept ? kept->shownMoved : std::nullopt;
}

void RenderCache::forgetGone() {
    if (CALayer::layersGone() == m_layersGone) return;
    m_layersGone = CALayer::layersGone();
    // References from of() to the remaining entries stay valid.
    std::erase_if(m_kept, [](const auto& entry) { return entry.second.layer.expired(); });
}

} // namespace platform

#include "platform/animation/LayerRenderer.h"

#include "platform/animation/CALayer.h"
#include "platform/animation/DamageTracker.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform {

void LayerRenderer::render(CALayer& layer, GraphicsContext& context, double time,
                           std::optional<CGRect> damage) {
    m_layersDrawn = 0;
    renderLayer(layer, context, time, {}, damage);
}
std::shared_ptr<Bitmap> LayerRenderer::renderToBitmap(CALayer& layer, double scale, double time) {
    auto bitmap = Bitmap::create(layer.bounds().size, scale);
    GraphicsContext context(*bitmap);
    LayerRenderer().render(layer, context, time);
    return bitmap;
}
void LayerRenderer::addAnimationDamage(CALayer&, double, DamageTracker&) {}
void LayerRenderer::renderLayer(CALayer&, GraphicsContext&, double, const CGAffineTransform&,
                                const std::optional<CGRect>&) {}
void LayerRenderer::collectAnimated(CALayer&, double, const CGAffineTransform&, bool, std::vector<CGRect>&) {}

} // namespace platform

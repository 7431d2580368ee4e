/*
 * Runs the caller's drawing against a fresh bitmap, keeping its context on the current-context
 * stack meanwhile, then wraps the bitmap and the texts recorded by the context in an image.
 */
#include "platform/graphics/UIGraphicsImageRenderer.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/image_context.h"

UIGraphicsImageRenderer::UIGraphicsImageRenderer(CGSize size, double scale, bool opaque)
    : m_size(size), m_scale(scale > 0 ? scale : platform::screenScale()), m_opaque(opaque) {}

std::shared_ptr<UIImage>
UIGraphicsImageRenderer::image(const std::function<void(platform::GraphicsContext&)>& actions) const {
    auto bitmap = platform::Bitmap::create(m_size, m_scale);
    if (m_opaque) bitmap->fill(UIColor::blackColor());
    std::vector<std::string> texts;
    {
        platform::GraphicsContext context(*bitmap);
        // The destructor pops even if actions throws, and it runs before context is destroyed
        // because current is declared after it.
        struct Current {
            explicit Current(platform::GraphicsContext& c) { UIGraphicsPushContext(c); }
            ~Current() { UIGraphicsPopContext(); }
        } current(context);
        if (actions) actions(context);
        texts = context.drawnTexts();
    }
    return UIImage::fromSurface(std::move(bitmap), std::move(texts));
}

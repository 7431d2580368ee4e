/*
 * Keeps one process-wide stack of drawing contexts, whose last entry is the current one. Beginning
 * an image context pushes a bitmap and a context that the entry owns, while a plain push adds a
 * borrowed context. The entry's bitmap tells the two kinds apart, so each closing call removes
 * only its own kind and leaves a mismatched top in place.
 */
#include "platform/graphics/image_context.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/screen_scale.h"

#include <vector>

namespace {

struct Entry {
    platform::GraphicsContext* context;
    // Set for image contexts, which the stack owns.
    std::shared_ptr<platform::Bitmap> bitmap;
    // Declared after bitmap so that it is destroyed first, while the pixels it draws into still
    // exist.
    std::unique_ptr<platform::GraphicsContext> owned;
};

std::vector<Entry>& stack() {
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
    auto bitmap = platform::Bitmap::create(size, scale > 0 ? scale : platform::screenScale());
    if (opaque) bitmap->fill(UIColor::blackColor());
    auto context = std::make_unique<platform::GraphicsContext>(*bitmap);
    platform::GraphicsContext* raw = context.get();
    stack().push_back({raw, std::move(bitmap), std::move(context)});
}

CGContextRef UIGraphicsGetCurrentContext() {
    return stack().empty() ? nullptr : stack().back().context;
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    if (stack().empty() || !stack().back().bitmap) return nullptr;
    const Entry& top = stack().back();
    // Pixels are copied, so later drawing in the still open context does not change this image.
    return UIImage::fromSurface(top.bitmap->copy(), top.context->drawnTexts());
}

void UIGraphicsEndImageContext() {
    if (stack().empty() || !stack().back().bitmap) return;
    stack().pop_back();
}

void UIGraphicsPushContext(platform::GraphicsContext& context) {
    // The entry only borrows the context, which must outlive it.
    stack().push_back({&context, nullptr, nullptr});
}

void UIGraphicsPopContext() {
    if (stack().empty() || stack().back().bitmap) return;
    stack().pop_back();
}

void CGContextSetFillColorWithColor(CGContextRef context, const UIColor& colour) {
    if (context) context->setFillColor(colour);
}

void CGContextFillRect(CGContextRef context, const CGRect& rect) {
    if (context) context->fillRect(rect, context->fillColor());
}

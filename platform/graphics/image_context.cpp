#include "platform/graphics/image_context.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/UIImage.h"

void UIGraphicsBeginImageContextWithOptions(CGSize, bool, double) {}
CGContextRef UIGraphicsGetCurrentContext() {
    return nullptr;
}
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    return nullptr;
}
void UIGraphicsEndImageContext() {}
void UIGraphicsPushContext(platform::GraphicsContext&) {}
void UIGraphicsPopContext() {}
void CGContextSetFillColorWithColor(CGContextRef context, const UIColor& colour) {
    if (context) context->setFillColor(colour);
}
void CGContextFillRect(CGContextRef context, const CGRect& rect) {
    if (context) context->fillRect(rect, context->fillColor());
}

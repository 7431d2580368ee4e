#pragma once

// The bitmap drawing API of the phone toolkit: a stack of current drawing contexts, bitmap
// image contexts pushed on it, and C-style calls on the current one.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <memory>

class UIImage;

namespace platform {
class GraphicsContext;
}

using CGContextRef = platform::GraphicsContext*;

// A bitmap of size points at scale (0: the screen scale), transparent unless opaque (then
// black), made the current context.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// The current context, or nullptr when none is open.
CGContextRef UIGraphicsGetCurrentContext();
// A snapshot of the current image context; nullptr when the current context is not one.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Closes the current image context; does nothing when the current context is not one.
void UIGraphicsEndImageContext();

// Makes any context current until the matching pop (the image renderer and views' drawing).
void UIGraphicsPushContext(platform::GraphicsContext& context);
void UIGraphicsPopContext();

void CGContextSetFillColorWithColor(CGContextRef context, const UIColor& colour);
void CGContextFillRect(CGContextRef context, const CGRect& rect);

/*
 * Draws one of two images, chosen by the highlighted flag, in a rectangle worked out from the
 * content mode. Measuring, tint changes and drawing all ask displayedImage(), so they agree on
 * which image is showing. The setters request a redraw but leave the frame alone, so a new image
 * of another size is placed in the existing bounds.
 */
#include "platform/ui/UIImageView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/PropertyParser.h"

#include <algorithm>

ORVALO_REGISTER_CLASS(UIImageView, UIView) {
    c.property("image", &UIImageView::setImage);
    c.property("highlightedImage", &UIImageView::setHighlightedImage);
    c.property("highlighted", &UIImageView::setHighlighted);
}

UIImageView::UIImageView() {
    setUserInteractionEnabled(false);
}

UIImageView::UIImageView(const CGRect& frame) : UIImageView() {
    setFrame(frame);
}

UIImageView::UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage)
    : UIImageView() {
    m_image = std::move(image);
    m_highlightedImage = std::move(highlightedImage);
    // Only the main image sets the size; a highlighted image of another size is placed within that
    // frame by the content mode.
    if (m_image) setFrame({{0, 0}, m_image->size()});
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    // Compares pointers, not pixels: setting the same object again costs nothing, while an equal
    // copy still redraws.
    if (image == m_image) return;
    m_image = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(std::shared_ptr<UIImage> image) {
    if (image == m_highlightedImage) return;
    m_highlightedImage = std::move(image);
    // While the flag is off this image is not on show, so the redraw is left to setHighlighted().
    if (m_highlighted) setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    // Without a highlighted image both states show m_image, so the flag changes nothing on screen.
    if (m_highlightedImage) setNeedsDisplay();
}

std::shared_ptr<UIImage> UIImageView::displayedImage() const {
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

CGSize UIImageView::sizeThatFits(CGSize) const {
    auto image = displayedImage();
    return image ? image->size() : CGSize{};
}

void UIImageView::tintColorDidChange() {
    auto image = displayedImage();
    // Other images keep their own colours and would be redrawn just the same.
    if (image && image->renderingMode() == UIImageRenderingMode::AlwaysTemplate) setNeedsDisplay();
}

CGRect UIImageView::imageRect(CGSize size, const CGRect& bounds, UIViewContentMode mode) {
    // Keeps zero out of the divisions below; draw() stops at the empty rectangle.
    if (size.width <= 0 || size.height <= 0) return {};
    CGFloat w = bounds.width(), h = bounds.height();
    auto centred = [&](CGFloat iw, CGFloat ih) {
        return CGRect(bounds.minX() + (w - iw) / 2, bounds.minY() + (h - ih) / 2, iw, ih);
    };
    switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw:
        return bounds;
    case UIViewContentMode::ScaleAspectFit: {
        // The smaller ratio keeps the whole image inside: 200x100 in bounds of 100x100 gives
        // min(0.5, 1) = 0.5, so 100x50 placed 25 points down.
        CGFloat scale = std::min(w / size.width, h / size.height);
        return centred(size.width * scale, size.height * scale);
    }
    case UIViewContentMode::ScaleAspectFill: {
        // The larger ratio leaves no gap: the same 200x100 image gives max(0.5, 1) = 1 and starts
        // at x = -50, with 50 points over on both sides for draw() to clip.
        CGFloat scale = std::max(w / size.width, h / size.height);
        return centred(size.width * scale, size.height * scale);
    }
    case UIViewContentMode::Center:
        return centred(size.width, size.height);
    case UIViewContentMode::Top:
        return {bounds.minX() + (w - size.width) / 2, bounds.minY(), size.width, size.height};
    case UIViewContentMode::Bottom:
        return {bounds.minX() + (w - size.width) / 2, bounds.maxY() - size.height, size.width, size.height};
    case UIViewContentMode::Left:
        return {bounds.minX(), bounds.minY() + (h - size.height) / 2, size.width, size.height};
    case UIViewContentMode::Right:
        return {bounds.maxX() - size.width, bounds.minY() + (h - size.height) / 2, size.width, size.height};
    }
    return bounds;
}

void UIImageView::draw(platform::GraphicsContext& context, const CGRect&) {
    auto image = displayedImage();
    if (!image) return;
    CGRect rect = imageRect(image->size(), bounds(), contentMode());
    if (rect.isEmpty()) return;
    std::optional<UIColor> tint;
    if (image->renderingMode() == UIImageRenderingMode::AlwaysTemplate) tint = tintColor();
    // An aspect-filled image would spill over the neighbours' damage areas.
    bool clip = !bounds().contains(rect);
    // The save and the restore below must stay paired under the same flag, or the clip would last
    // into whatever is drawn next in this context.
    if (clip) {
        context.save();
        context.clipToRect(bounds());
    }
    image->draw(context, rect, tint);
    if (clip) context.restore();
}

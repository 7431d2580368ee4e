#pragma once

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIView.h"

#include <memory>

// Shows an image placed by the content mode. A template image is drawn in the tint colour.
// Like a label, it takes no touches unless told to.
class UIImageView : public UIView {
    ORVALO_CLASS(UIImageView)
public:
    UIImageView();
    explicit UIImageView(const CGRect& frame);
    // Sized to the image.
    explicit UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage = nullptr);

    const std::shared_ptr<UIImage>& image() const { return m_image; }
    void setImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<UIImage> image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // The image on show: the highlighted one while highlighted, if there is one.
    std::shared_ptr<UIImage> displayedImage() const;

    CGSize sizeThatFits(CGSize size) const override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;
    void tintColorDidChange() override;

    // Where an image of imageSize goes in bounds under mode.
    static CGRect imageRect(CGSize imageSize, const CGRect& bounds, UIViewContentMode mode);

private:
    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIImage> m_highlightedImage;
    bool m_highlighted = false;
};

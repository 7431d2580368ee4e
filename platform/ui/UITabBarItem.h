#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/NSObject.h"

#include <memory>
#include <string>

class UIImage;
class UITabBar;

// The image pair and title that a controller shows in a tab bar.
class UITabBarItem : public NSObject {
    ORVALO_CLASS(UITabBarItem)
public:
    UITabBarItem();
    ~UITabBarItem() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::shared_ptr<UIImage>& image() const { return m_image; }
    void setImage(std::shared_ptr<UIImage> image);
    // The selected image, or the image when none is set.
    const std::shared_ptr<UIImage>& selectedImage() const {
        return m_selectedImage ? m_selectedImage : m_image;
    }
    void setSelectedImage(std::shared_ptr<UIImage> image);
    // Shrink (or, negative, grow) the box the image is fitted into.
    const UIEdgeInsets& imageInsets() const { return m_imageInsets; }
    void setImageInsets(UIEdgeInsets insets);
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }

    // The bar showing the item, which redraws when it changes.
    void setTabBar(const std::shared_ptr<UITabBar>& bar) { m_tabBar = bar; }

private:
    void changed();

    std::string m_title;
    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIImage> m_selectedImage;
    UIEdgeInsets m_imageInsets;
    long m_tag = 0;
    std::weak_ptr<UITabBar> m_tabBar;
};

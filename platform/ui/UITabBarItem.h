#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/NSObject.h"
#include "platform/ui/UIAccessibility.h"

#include <memory>
#include <string>

class UIImage;
class UITabBar;

// The image pair and title that a controller shows in a tab bar. The bar draws its items itself,
// so each item is an accessibility element of its own: a tab named by its label (its title when
// none is given), whose value is the text drawn into its image, if any (a balance).
class UITabBarItem : public NSObject, public UIAccessibility {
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

    CGRect accessibilityFrame() const override;
    // Selects the tab, as a tap on it does.
    bool accessibilityActivate() override;

protected:
    bool defaultIsAccessibilityElement() const override { return true; }
    std::optional<std::string> defaultAccessibilityLabel() const override;
    std::optional<std::string> defaultAccessibilityValue() const override;
    UIAccessibilityTraits defaultAccessibilityTraits() const override;

private:
    std::optional<std::size_t> indexInBar() const;
    void changed();

    std::string m_title;
    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIImage> m_selectedImage;
    UIEdgeInsets m_imageInsets;
    long m_tag = 0;
    std::weak_ptr<UITabBar> m_tabBar;
};

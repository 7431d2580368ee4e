/*
 * Holds what one slot of a tab bar shows and asks the bar to redraw when a visible property really
 * changes. The bar is held weakly, because it owns its items through shared pointers.
 */
#include "platform/ui/UITabBarItem.h"

#include "platform/graphics/UIImage.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/UITabBar.h"

// The two images are given by name in resources, so they are looked up here before the ordinary
// setters run.
ORVALO_REGISTER_CLASS(UITabBarItem, NSObject) {
    c.property("title", &UITabBarItem::setTitle);
    c.property("imageInsets", &UITabBarItem::setImageInsets);
    c.property("tag", &UITabBarItem::setTag, platform::kTagRange);
    c.customProperty("image", [](UITabBarItem& item, std::string_view name) {
        item.setImage(UIImage::imageNamed(name));
        return std::string();
    });
    c.customProperty("selectedImage", [](UITabBarItem& item, std::string_view name) {
        item.setSelectedImage(UIImage::imageNamed(name));
        return std::string();
    });
}

UITabBarItem::UITabBarItem() = default;

UITabBarItem::~UITabBarItem() = default;

void UITabBarItem::setTitle(std::string title) {
    if (title == m_title) return;
    m_title = std::move(title);
    changed();
}

void UITabBarItem::setImage(std::shared_ptr<UIImage> image) {
    // Compares pointers, so a different image object with the same pixels still causes a redraw.
    if (image == m_image) return;
    m_image = std::move(image);
    changed();
}

void UITabBarItem::setSelectedImage(std::shared_ptr<UIImage> image) {
    if (image == m_selectedImage) return;
    m_selectedImage = std::move(image);
    changed();
}

void UITabBarItem::setImageInsets(UIEdgeInsets insets) {
    if (insets == m_imageInsets) return;
    m_imageInsets = insets;
    changed();
}

// An item with no bar, or whose bar is gone, just keeps the new value.
void UITabBarItem::changed() {
    if (auto bar = m_tabBar.lock()) bar->setNeedsDisplay();
}

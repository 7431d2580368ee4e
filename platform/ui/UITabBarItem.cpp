/*
 * Holds the title, images and insets of one tab and speaks for it to assistive tools. The bar owns
 * its items, and each item refers back to the bar weakly, which avoids a cycle. Changes to what is
 * drawn go through changed() to the bar, while the accessibility methods find the item's slot with
 * indexInBar and let the bar supply the frame, the image or the tap.
 */
#include "platform/ui/UITabBarItem.h"

#include "platform/graphics/UIImage.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/UITabBar.h"

ORVALO_REGISTER_CLASS(UITabBarItem, NSObject) {
    c.property("title", &UITabBarItem::setTitle);
    c.property("imageInsets", &UITabBarItem::setImageInsets);
    c.property("tag", &UITabBarItem::setTag, platform::kTagRange);
    c.property("accessibilityLabel", &UITabBarItem::setAccessibilityLabel);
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
    // Compares the objects, not the pictures: a different object with the same picture still
    // causes a redraw.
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

// Redraws the whole bar, since a new image or new insets can move the drawn area. An item without
// a bar has nothing to redraw.
void UITabBarItem::changed() {
    if (auto bar = m_tabBar.lock()) bar->setNeedsDisplay();
}

// Searches on each call rather than storing an index, so the answer follows the bar's current
// list. An item left out of a later setItems still refers to the bar, and gets no index here.
std::optional<std::size_t> UITabBarItem::indexInBar() const {
    auto bar = m_tabBar.lock();
    if (!bar) return std::nullopt;
    const auto& items = bar->items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this) return i;
    return std::nullopt;
}

CGRect UITabBarItem::accessibilityFrame() const {
    auto bar = m_tabBar.lock();
    auto index = indexInBar();
    if (!bar || !index) return {};
    // The whole slot rather than the fitted image, to match the area that takes touches.
    return bar->convertRectToView(bar->frameForItemAtIndex(*index), nullptr);
}

bool UITabBarItem::accessibilityActivate() {
    auto bar = m_tabBar.lock();
    auto index = indexInBar();
    if (!bar || !index) return false;
    // Takes the same route as a finger's tap, so the handler may still refuse the selection; the
    // result is true even then.
    return bar->selectItemAsTap(*index);
}

std::optional<std::string> UITabBarItem::defaultAccessibilityLabel() const {
    if (m_title.empty()) return std::nullopt;
    return m_title;
}

std::optional<std::string> UITabBarItem::defaultAccessibilityValue() const {
    auto bar = m_tabBar.lock();
    auto index = indexInBar();
    // In a bar this is the image on show, so the value can change with the selection; outside one
    // it is the plain image.
    auto image = bar && index ? bar->currentImage(*index) : m_image;
    if (!image || image->drawnTexts().empty()) return std::nullopt;
    std::string text;
    // The pieces are joined without a separator: "1" and "2" read as "12".
    for (auto& piece : image->drawnTexts())
        text += piece;
    return text;
}

UIAccessibilityTraits UITabBarItem::defaultAccessibilityTraits() const {
    UIAccessibilityTraits traits = UIAccessibilityTraitButton | UIAccessibilityTraitTabBar;
    auto bar = m_tabBar.lock();
    if (bar && indexInBar() == bar->selectedIndex()) traits |= UIAccessibilityTraitSelected;
    return traits;
}

/*
 * Divides the bar into equal slots, draws each item's image in its slot and turns a touch into a
 * call of onSelectItem. A tap does not change the selection here: the handler decides, and calls
 * setSelectedIndex if the choice stands. The selected index picks the image and tint of each item,
 * while the pressed index lives only from the start of a touch to its end or cancellation.
 */
#include "platform/ui/UITabBar.h"

#include "platform/graphics/UIImage.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

ORVALO_REGISTER_CLASS(UITabBar, UIView) {
    c.property("translucent", &UITabBar::setTranslucent);
    c.property("unselectedItemTintColor", &UITabBar::setUnselectedItemTintColor);
}

UITabBar::UITabBar() {
    setFrame(CGRect(0, UIWindow::screenSize.height - height, UIWindow::screenSize.width, height));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

UITabBar::~UITabBar() = default;

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items) {
    m_items = std::move(items);
    auto self = std::static_pointer_cast<UITabBar>(sharedView());
    for (auto& item : m_items)
        item->setTabBar(self);
    // The selection is kept by position, so it may now mean a different item. A press is dropped
    // altogether, as its slot may have moved or gone.
    if (m_selectedIndex && *m_selectedIndex >= m_items.size()) m_selectedIndex.reset();
    m_pressedIndex.reset();
    setNeedsDisplay();
}

void UITabBar::setSelectedIndex(std::optional<std::size_t> index) {
    // An index past the last item clears the selection.
    if (index && *index >= m_items.size()) index.reset();
    if (index == m_selectedIndex) return;
    // Only the two items' images change, each where it was and where it is.
    auto previous = m_selectedIndex;
    // imageFrame depends on m_selectedIndex through currentImage, so the calls before and after
    // the assignment can give different rectangles when an item's two images differ in size.
    auto damageItems = [&] {
        for (auto item : {previous, index})
            if (item) layer().setNeedsDisplayInRect(imageFrame(*item));
    };
    damageItems();
    m_selectedIndex = index;
    damageItems();
}

void UITabBar::setUnselectedItemTintColor(UIColor colour) {
    if (colour == m_unselectedItemTintColor) return;
    m_unselectedItemTintColor = colour;
    setNeedsDisplay();
}

// A bar 390 wide with three items has slots of 130, so index 1 starts at 130. The index is not
// checked against the number of items.
CGRect UITabBar::frameForItemAtIndex(std::size_t index) const {
    if (m_items.empty()) return {};
    CGFloat width = bounds().width() / static_cast<CGFloat>(m_items.size());
    return {bounds().minX() + width * static_cast<CGFloat>(index), bounds().minY(), width, slotHeight};
}

CGRect UITabBar::imageFrame(std::size_t index) const {
    // This also guards the index: currentImage gives null past the last item, so m_items[index]
    // below is in range.
    auto image = currentImage(index);
    if (!image) return {};
    CGRect box = UIEdgeInsetsInsetRect(frameForItemAtIndex(index), m_items[index]->imageInsets());
    CGSize size = image->size();
    if (size.width <= 0 || size.height <= 0 || box.width() <= 0 || box.height() <= 0) return {};
    // The 1.0 keeps small images from being enlarged. A 60 by 98 image in a 130 by 49 slot without
    // insets gets min(1, 2.17, 0.5) = 0.5 and is drawn 30 by 49, centred.
    CGFloat scale = std::min({1.0, box.width() / size.width, box.height() / size.height});
    CGSize fitted{size.width * scale, size.height * scale};
    return {box.midX() - fitted.width / 2, box.midY() - fitted.height / 2, fitted.width, fitted.height};
}

std::vector<CGRect> UITabBar::itemFrames() const {
    std::vector<CGRect> frames;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        frames.push_back(convertRectToView(frameForItemAtIndex(i), nullptr));
    return frames;
}

std::shared_ptr<UIImage> UITabBar::currentImage(std::size_t index) const {
    if (index >= m_items.size()) return nullptr;
    auto& item = *m_items[index];
    // An empty selection compares unequal to every index, so all items then show their plain
    // image.
    return index == m_selectedIndex ? item.selectedImage() : item.image();
}

void UITabBar::draw(platform::GraphicsContext& context, const CGRect&) {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        auto image = currentImage(i);
        if (!image) continue;
        std::optional<UIColor> tint;
        if (image->renderingMode() != UIImageRenderingMode::AlwaysOriginal)
            tint = i == m_selectedIndex ? tintColor() : m_unselectedItemTintColor;
        image->draw(context, imageFrame(i), tint);
    }
}

// Slots are shorter than the bar's standard height of 83, so a touch in the lowest 34 points finds
// none.
std::optional<std::size_t> UITabBar::slotAt(CGPoint point) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (frameForItemAtIndex(i).contains(point)) return i;
    return std::nullopt;
}

void UITabBar::touchesBegan(const UITouchSet& touches, const UIEvent*) {
    if (touches.empty()) return;
    m_pressedIndex = slotAt(touches.front()->locationInView(this));
}

void UITabBar::touchesMoved(const UITouchSet&, const UIEvent*) {}

// A tap counts if it ends in the slot where it began; sliding out and back is allowed, since moves
// are ignored. The press is cleared before the handler runs, so no state of this touch outlives
// it.
void UITabBar::touchesEnded(const UITouchSet& touches, const UIEvent*) {
    auto pressed = m_pressedIndex;
    m_pressedIndex.reset();
    if (!pressed || touches.empty() || slotAt(touches.front()->locationInView(this)) != pressed) return;
    if (onSelectItem) onSelectItem(*pressed);
}

bool UITabBar::selectItemAsTap(std::size_t index) {
    if (index >= m_items.size() || !window() || !canReceiveTouches()) return false;
    // Holds the bar alive during the call, since the handler may release the last other reference
    // to it.
    auto keep = sharedView();
    if (onSelectItem) onSelectItem(index);
    return true;
}

std::vector<std::shared_ptr<NSObject>> UITabBar::accessibilityElements() const {
    return {m_items.begin(), m_items.end()};
}

void UITabBar::touchesCancelled(const UITouchSet&, const UIEvent*) {
    m_pressedIndex.reset();
}

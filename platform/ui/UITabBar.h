#pragma once

#include "platform/ui/UIView.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UIImage;
class UITabBarItem;

// The bar of a tab bar controller: one slot per item across its width, each 49 points high at
// the top of the bar, above the home indicator's area. An item's image is fitted, at most at its
// own size, into its slot shrunk by the item's image insets; images in the AlwaysOriginal
// rendering mode are drawn as they are, others in the tint colour (the bar's tint for the
// selected item, unselectedItemTintColor for the others).
class UITabBar : public UIView {
    ORVALO_CLASS(UITabBar)
public:
    static constexpr CGFloat height = 83;
    static constexpr CGFloat slotHeight = 49;

    UITabBar();
    ~UITabBar() override;

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> items);
    std::optional<std::size_t> selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(std::optional<std::size_t> index);

    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }
    void setUnselectedItemTintColor(UIColor colour);

    // Called with the index of the item the user tapped.
    std::function<void(std::size_t)> onSelectItem;
    // What a tap on the item's slot does, for a key or an assistive tool: nothing while the
    // window takes no input or touches cannot reach the bar. Returns whether it did it.
    bool selectItemAsTap(std::size_t index);
    // The items, one element each.
    std::vector<std::shared_ptr<NSObject>> accessibilityElements() const override;

    // For automation: the slots in window points, and what each item shows now.
    std::vector<CGRect> itemFrames() const;
    std::shared_ptr<UIImage> currentImage(std::size_t index) const;
    // In the bar's own coordinates.
    CGRect frameForItemAtIndex(std::size_t index) const;
    CGRect imageFrame(std::size_t index) const;

    void draw(platform::GraphicsContext& context, const CGRect& rect) override;
    // The selected item is drawn in the tint.
    void tintColorDidChange() override { setNeedsDisplay(); }
    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;

private:
    std::optional<std::size_t> slotAt(CGPoint point) const;

    std::vector<std::shared_ptr<UITabBarItem>> m_items;
    std::optional<std::size_t> m_selectedIndex;
    std::optional<std::size_t> m_pressedIndex;
    bool m_translucent = true;
    UIColor m_unselectedItemTintColor{0.56, 0.56, 0.58, 1};
};

#include "platform/ui/accessibility_tree.h"

#include "platform/ui/UITabBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <numeric>

namespace platform {

namespace {

// What of the view's rectangle its clipping ancestors and the window leave visible, in window
// points.
CGRect visibleFrame(const UIView& view, const CGRect& frame) {
    CGRect visible = frame;
    for (const UIView* above = view.superview(); above; above = above->superview())
        if (above->clipsToBounds() || !above->superview())
            visible = visible.intersection(above->convertRectToView(above->bounds(), nullptr));
    return visible;
}

void collect(const std::shared_ptr<UIView>& view, std::vector<AccessibleElement>& out) {
    if (!view->isVisible()) return;
    if (view->isAccessibilityElement()) {
        if (!visibleFrame(*view, view->accessibilityFrame()).isEmpty())
            out.push_back({view, view.get(), view.get()});
        return;
    }
    if (auto drawn = view->accessibilityElements(); !drawn.empty()) {
        for (auto& object : drawn) {
            auto* accessibility = dynamic_cast<UIAccessibility*>(object.get());
            if (accessibility && accessibility->isAccessibilityElement() &&
                !visibleFrame(*view, accessibility->accessibilityFrame()).isEmpty())
                out.push_back({object, accessibility, view.get()});
        }
        return;
    }
    for (auto& subview : view->subviews())
        collect(subview, out);
}

std::vector<AccessibleElement> inReadingOrder(std::vector<AccessibleElement> elements) {
    std::vector<CGRect> frames;
    frames.reserve(elements.size());
    for (auto& element : elements)
        frames.push_back(element->accessibilityFrame());
    std::vector<AccessibleElement> ordered;
    ordered.reserve(elements.size());
    for (std::size_t index : readingOrder(frames))
        ordered.push_back(std::move(elements[index]));
    return ordered;
}

bool inTabBar(const AccessibleElement& element) {
    for (const UIView* view = element.view; view; view = view->superview())
        if (dynamic_cast<const UITabBar*>(view)) return true;
    return false;
}

} // namespace

std::vector<std::size_t> readingOrder(const std::vector<CGRect>& frames) {
    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (frames[a].minY() != frames[b].minY()) return frames[a].minY() < frames[b].minY();
        return frames[a].minX() < frames[b].minX();
    });
    // Rows: a frame whose middle lies within the row's first frame joins it.
    std::size_t rowStart = 0;
    for (std::size_t i = 1; i <= order.size(); ++i) {
        const CGRect& first = frames[order[rowStart]];
        bool joins = i < order.size() && frames[order[i]].midY() >= first.minY() &&
                     frames[order[i]].midY() <= first.maxY();
        if (joins) continue;
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(rowStart),
                         order.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](std::size_t a, std::size_t b) { return frames[a].minX() < frames[b].minX(); });
        rowStart = i;
    }
    return order;
}

std::vector<AccessibleElement> accessibleElementsIn(const std::shared_ptr<UIView>& root) {
    std::vector<AccessibleElement> elements;
    collect(root, elements);
    return inReadingOrder(std::move(elements));
}

std::shared_ptr<UIView> accessibleRoot(UIWindow& window) {
    auto screen = window.rootViewController();
    if (!screen) return nullptr;
    while (auto presented = screen->presentedViewController())
        screen = presented;
    auto view = screen->viewIfLoaded();
    if (!view || view->window() != &window) return nullptr;
    return view;
}

std::vector<AccessibleElement> accessibleElements(UIWindow& window) {
    auto view = accessibleRoot(window);
    if (!view) return {};
    window.layoutIfNeeded();
    auto elements = accessibleElementsIn(view);
    std::stable_partition(elements.begin(), elements.end(),
                          [](const AccessibleElement& element) { return !inTabBar(element); });
    return elements;
}

bool isFocusable(const AccessibleElement& element) {
    UIAccessibilityTraits traits = element->accessibilityTraits();
    if (traits & UIAccessibilityTraitNotEnabled) return false;
    constexpr UIAccessibilityTraits acted = UIAccessibilityTraitButton | UIAccessibilityTraitLink |
                                            UIAccessibilityTraitAdjustable | UIAccessibilityTraitTabBar;
    return (traits & acted) || dynamic_cast<UITextField*>(element.accessibility) != nullptr;
}

} // namespace platform

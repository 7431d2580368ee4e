#include "platform/ui/accessibility_tree.h"

#include "platform/animation/layer_geometry.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <map>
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

// The views of a tree in the order they are drawn (a view, then its subviews in order), each
// with the end of its subtree in that order and what it hides of everything drawn before it: its
// square interior in window points, when it fills that with an opaque colour, shows whole (it and
// every view above it up to the tree's root wholly opaque) and stands upright.
class Painting {
public:
    explicit Painting(const UIView& root) { paint(root, true, true); }

    // Whether something drawn after the view and all it holds hides the whole rectangle.
    bool hides(const UIView& view, const CGRect& rect) const {
        auto at = m_index.find(&view);
        if (at == m_index.end()) return false;
        std::size_t after = m_drawn[at->second].end;
        for (std::size_t i = after; i < m_drawn.size(); ++i)
            if (!m_drawn[i].covers.isEmpty() && m_drawn[i].covers.contains(rect)) return true;
        return false;
    }

private:
    struct Drawn {
        std::size_t end = 0;
        CGRect covers;
    };

    void paint(const UIView& view, bool opaque, bool upright) {
        if (!view.isVisible()) return;
        std::size_t index = m_drawn.size();
        m_index.emplace(&view, index);
        m_drawn.emplace_back();
        CGAffineTransform placed = view.layer().transformToSuperlayer();
        upright = upright && placed.b == 0 && placed.c == 0;
        opaque = opaque && view.alpha() >= 1;
        if (opaque && upright && layer_geometry::fillsOpaque(view.layer()))
            m_drawn[index].covers = visibleFrame(
                view, view.convertRectToView(layer_geometry::squareInterior(view.layer()), nullptr));
        for (auto& subview : view.subviews())
            paint(*subview, opaque, upright);
        m_drawn[index].end = m_drawn.size();
    }

    std::vector<Drawn> m_drawn;
    std::map<const UIView*, std::size_t> m_index;
};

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
    // What an opaque view drawn above it hides wholly is not shown; a view's own subviews are
    // part of what it draws, and an element a view draws itself is drawn with that view.
    Painting painting(*root);
    std::erase_if(elements, [&](const AccessibleElement& element) {
        return painting.hides(*element.view, visibleFrame(*element.view, element->accessibilityFrame()));
    });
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

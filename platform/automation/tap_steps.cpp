#include "platform/automation/tap_steps.h"

#include "platform/automation/Flow.h"
#include "platform/automation/ViewQuery.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <vector>

namespace platform {

namespace {

// The ways to name a view, best first: its outlet, the action it sends (with its tag when
// several controls send it), its tag, its text.
std::vector<ViewSelector> namesFor(const UIView& view) {
    std::vector<ViewSelector> names;
    auto add = [&](std::optional<std::string> id, std::optional<long> tag, std::optional<std::string> text) {
        ViewSelector name;
        name.id = std::move(id);
        name.tag = tag;
        name.text = std::move(text);
        names.push_back(std::move(name));
    };
    if (!view.outletName().empty()) add(view.outletName(), std::nullopt, std::nullopt);
    if (auto* control = dynamic_cast<const UIControl*>(&view); control && !control->allActions().empty()) {
        const std::string& action = control->allActions().front().selector;
        add(action, std::nullopt, std::nullopt);
        add(action, view.tag(), std::nullopt);
    }
    if (view.tag() != 0) add(std::nullopt, view.tag(), std::nullopt);
    if (auto text = displayedText(view); text && !text->empty()) add(std::nullopt, std::nullopt, *text);
    return names;
}

// A selector whose tap lands on view: one that picks exactly view, or exactly a view inside it
// whose tap lands on view (a row's label, which takes no touches, names its row); else view with
// an index.
std::optional<ViewSelector> selectorFor(UIWindow& window, const std::shared_ptr<UIView>& root, UIView& view) {
    if (!tapPoint(window, view)) return std::nullopt;
    for (const auto& candidate : viewsInTree(view.sharedAs<UIView>())) {
        auto point = tapPoint(window, *candidate);
        if (!point) continue;
        auto hit = window.hitTest(*point, nullptr);
        if (!hit || !(hit.get() == &view || hit->isDescendantOfView(&view))) continue;
        for (const ViewSelector& name : namesFor(*candidate)) {
            auto found = findViews(root, name);
            if (found.size() == 1 && found.front() == candidate) return name;
        }
    }
    for (ViewSelector name : namesFor(view)) {
        auto found = findViews(root, name);
        for (std::size_t i = 0; i < found.size(); ++i)
            if (found[i].get() == &view) {
                name.index = static_cast<int>(i);
                return name;
            }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> tapStep(UIWindow& window, CGPoint point) {
    auto hit = window.hitTest(point, nullptr);
    if (!hit) return std::nullopt;
    if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(window.rootViewController())) {
        UITabBar& bar = tabs->tabBar();
        if (hit.get() == &bar || hit->isDescendantOfView(&bar)) {
            for (std::size_t i = 0; i < tabs->viewControllers().size(); ++i)
                if (bar.convertRectToView(bar.frameForItemAtIndex(i), nullptr).contains(point))
                    return "selectTab: " + std::to_string(i);
            return std::nullopt;
        }
    }
    auto top = window.topViewController();
    if (!top) return std::nullopt;
    auto root = top->view();
    if (hit == root) return "tapBackground: {}";
    if (!hit->isDescendantOfView(root.get())) return std::nullopt;
    // A tap inside a control is the control's; elsewhere the nearest view that can be named.
    std::vector<UIView*> candidates;
    for (UIView* view = hit.get(); view && view != root.get(); view = view->superview())
        if (dynamic_cast<UIControl*>(view)) candidates = {view};
    if (candidates.empty())
        for (UIView* view = hit.get(); view && view != root.get(); view = view->superview())
            candidates.push_back(view);
    for (UIView* candidate : candidates)
        if (auto selector = selectorFor(window, root, *candidate))
            return "tapOn: " + writtenSelectorMap(*selector);
    return std::nullopt;
}

std::optional<std::string> tapSelectorText(UIWindow& window, UIView& view) {
    auto top = window.topViewController();
    if (!top) return std::nullopt;
    auto selector = selectorFor(window, top->view(), view);
    if (!selector) return std::nullopt;
    return writtenSelectorMap(*selector);
}

} // namespace platform

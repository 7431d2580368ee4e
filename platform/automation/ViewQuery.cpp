#include "platform/automation/ViewQuery.h"

#include "platform/automation/Flow.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::string ViewSelector::describe() const {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (id) add("id: " + oneLine(*id));
    if (tag) add("tag: " + std::to_string(*tag));
    if (text) add("text: " + yamlQuoted(*text));
    if (className) add("class: " + oneLine(*className));
    if (index) add("index: " + std::to_string(*index));
    return "{" + out + "}";
}

std::optional<ViewSelector> parseSelector(const YAML::Node& node, const std::vector<std::string>& extraKeys,
                                          std::string& error) {
    ViewSelector selector;
    if (node.IsScalar()) {
        selector.text = node.Scalar();
        return selector;
    }
    if (!node.IsMap()) {
        error = "expected a selector: a text or a map of id, tag, text, class and index";
        return std::nullopt;
    }
    try {
        for (auto entry : node) {
            std::string key = entry.first.as<std::string>();
            const YAML::Node& value = entry.second;
            if (std::find(extraKeys.begin(), extraKeys.end(), key) != extraKeys.end()) continue;
            if (!value.IsScalar()) {
                error = "selector key '" + oneLine(key) + "' needs a plain value";
                return std::nullopt;
            }
            if ((key == "id" || key == "class") && value.Scalar().empty()) {
                error = "selector key '" + key + "' is empty: it names no outlet, action or class";
                return std::nullopt;
            }
            if (key == "id")
                selector.id = value.Scalar();
            else if (key == "tag")
                selector.tag = value.as<long>();
            else if (key == "text")
                selector.text = value.Scalar();
            else if (key == "class")
                selector.className = value.Scalar();
            else if (key == "index") {
                selector.index = value.as<int>();
                if (*selector.index < 0) {
                    error = "index must be 0 or more";
                    return std::nullopt;
                }
            } else {
                error =
                    "unknown selector key '" + oneLine(key) + "' (expected id, tag, text, class or index)";
                return std::nullopt;
            }
        }
    } catch (const YAML::Exception&) {
        error = "tag and index must be whole numbers";
        return std::nullopt;
    }
    if (!selector.id && !selector.tag && !selector.text && !selector.className) {
        error = "the selector names nothing to match";
        return std::nullopt;
    }
    return selector;
}

std::optional<std::string> displayedText(const UIView& view) {
    if (auto* label = dynamic_cast<const UILabel*>(&view)) return label->text().value_or("");
    if (auto* button = dynamic_cast<const UIButton*>(&view)) return button->currentTitle().value_or("");
    if (auto* field = dynamic_cast<const UITextField*>(&view)) return field->text();
    return std::nullopt;
}

std::vector<std::string> actionSelectors(const UIView& view) {
    std::vector<std::string> selectors;
    if (auto* control = dynamic_cast<const UIControl*>(&view))
        for (auto& action : control->allActions())
            selectors.push_back(action.selector);
    return selectors;
}

namespace {

void collect(const std::shared_ptr<UIView>& view, const ViewSelector& selector,
             std::vector<std::shared_ptr<UIView>>& out) {
    if (matches(*view, selector)) out.push_back(view);
    for (auto& subview : view->subviews())
        collect(subview, selector, out);
}

} // namespace

bool matches(const UIView& view, const ViewSelector& selector) {
    if (selector.id) {
        auto* control = dynamic_cast<const UIControl*>(&view);
        if (view.outletName() != *selector.id && !(control && control->sendsAction(*selector.id)))
            return false;
    }
    if (selector.tag && view.tag() != *selector.tag) return false;
    if (selector.text) {
        auto text = displayedText(view);
        if (!text || *text != *selector.text) return false;
    }
    if (selector.className && view.className() != *selector.className) return false;
    return true;
}

CGRect frameInWindow(const UIView& view) {
    return view.convertRectToView(view.bounds(), nullptr);
}

bool isShown(const UIView& view) {
    return view.isShown();
}

bool isEffectivelyVisible(const UIView& view, const CGRect& windowBounds) {
    return isShown(view) && frameInWindow(view).intersects(windowBounds);
}

std::vector<std::shared_ptr<UIView>> findViews(const std::shared_ptr<UIView>& root,
                                               const ViewSelector& selector) {
    std::vector<std::shared_ptr<UIView>> found;
    if (!root) return found;
    collect(root, selector, found);
    std::vector<std::pair<CGRect, size_t>> keys;
    for (size_t i = 0; i < found.size(); ++i)
        keys.emplace_back(frameInWindow(*found[i]), i);
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const CGRect& ra = keys[a].first;
        const CGRect& rb = keys[b].first;
        if (ra.minY() != rb.minY()) return ra.minY() < rb.minY();
        return ra.minX() < rb.minX();
    });
    std::vector<std::shared_ptr<UIView>> sorted;
    for (size_t i : order)
        sorted.push_back(found[i]);
    if (selector.index) {
        if (static_cast<size_t>(*selector.index) >= sorted.size()) return {};
        return {sorted[static_cast<size_t>(*selector.index)]};
    }
    return sorted;
}

std::string describeView(const UIView& view) {
    std::string text = view.className();
    if (!view.outletName().empty())
        text += " '" + view.outletName() + "'";
    else if (auto shown = displayedText(view); shown && !shown->empty())
        text += " \"" + *shown + "\"";
    return text;
}

std::optional<CGPoint> tapPoint(UIWindow& window, const UIView& view, std::string* reason) {
    auto fail = [&](std::string why) -> std::optional<CGPoint> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    if (!isShown(view)) return fail(describeView(view) + " is hidden");
    CGRect frame = frameInWindow(view).intersection(window.bounds());
    if (frame.isEmpty()) return fail(describeView(view) + " is off screen");
    CGPoint centre = frame.center();
    auto hit = window.hitTest(centre, nullptr);
    if (!hit || !(hit.get() == &view || hit->isDescendantOfView(&view) || view.isDescendantOfView(hit.get())))
        return fail("the tap at (" + std::to_string(std::lround(centre.x)) + ", " +
                    std::to_string(std::lround(centre.y)) + ") lands on " +
                    (hit ? describeView(*hit) : std::string("nothing")) + ", not on " + describeView(view));
    return centre;
}

} // namespace platform

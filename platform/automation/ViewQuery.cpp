/*
 * Finds views by what they show and, in the other direction, writes a selector for a given view.
 * Parsing yields a ViewSelector, matches tests one view against it, and findViews walks the tree,
 * sorts the hits by position and applies the index. shortestSelector tries its candidates through
 * that same findViews, so what it returns has been shown to find the view. stepNaming adds the
 * choice between a tap and a visibility check, which rests on the window's own hit test.
 */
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

// Wording for messages: id and class appear unquoted on one line, whereas writtenSelectorMap
// quotes them for use in a flow.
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
    // A plain text is short for a map with only the text key.
    if (node.IsScalar()) {
        if (node.Scalar().empty()) {
            error = "the selector is an empty text: it names no text to find";
            return std::nullopt;
        }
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
            // Keys the caller handles itself are skipped before the test for a plain value, so
            // they may hold maps or lists.
            if (std::find(extraKeys.begin(), extraKeys.end(), key) != extraKeys.end()) continue;
            if (!value.IsScalar()) {
                error = "selector key '" + oneLine(key) + "' needs a plain value";
                return std::nullopt;
            }
            if ((key == "id" || key == "text" || key == "class") && value.Scalar().empty()) {
                error = "selector key '" + key + "' is empty: it names no " +
                        (key == "id"     ? "outlet or action"
                         : key == "text" ? "text to find"
                                         : "class");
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
                // A text that is no whole number throws here, as it does for tag, and the handler
                // below turns that into the error.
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
    // An index only picks among matches, so {index: 2} alone is refused, as is a map holding
    // nothing but the caller's extra keys.
    if (!selector.id && !selector.tag && !selector.text && !selector.className) {
        error = "the selector names nothing to match";
        return std::nullopt;
    }
    return selector;
}

// An empty text and no text differ: a label without text gives "", while a view of another kind
// gives nothing and can never match a text selector.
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

// Goes on below a match, so a view and its descendants can all be found. Hidden views are
// included, since nothing here tests visibility.
void collect(const std::shared_ptr<UIView>& view, const ViewSelector& selector,
             std::vector<std::shared_ptr<UIView>>& out) {
    if (matches(*view, selector)) out.push_back(view);
    for (auto& subview : view->subviews())
        collect(subview, selector, out);
}

void collectTree(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out) {
    out.push_back(view);
    for (auto& subview : view->subviews())
        collectTree(subview, out);
}

} // namespace

// Lists parents before their children. The root must not be null, unlike in findViews.
std::vector<std::shared_ptr<UIView>> viewsInTree(const std::shared_ptr<UIView>& root) {
    std::vector<std::shared_ptr<UIView>> views;
    collectTree(root, views);
    return views;
}

// Every key given must agree exactly, and absent keys are ignored. The index plays no part,
// because it concerns the whole set of matches; findViews applies it.
bool matches(const UIView& view, const ViewSelector& selector) {
    if (selector.id) {
        // An id may be the outlet's name or, on a control, an action it sends.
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

// Touching the window's bounds with some part is enough; views lying on top are not considered.
bool isEffectivelyVisible(const UIView& view, const CGRect& windowBounds) {
    return isShown(view) && frameInWindow(view).intersects(windowBounds);
}

std::vector<std::shared_ptr<UIView>> findViews(const std::shared_ptr<UIView>& root,
                                               const ViewSelector& selector) {
    std::vector<std::shared_ptr<UIView>> found;
    if (!root) return found;
    collect(root, selector, found);
    // Frames are worked out once up front, because the sort compares them many times.
    std::vector<std::pair<CGRect, size_t>> keys;
    for (size_t i = 0; i < found.size(); ++i)
        keys.emplace_back(frameInWindow(*found[i]), i);
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Reading order: by top edge, then by left edge. Views at (200, 50), (10, 50) and (0, 20) come
    // out as the third, the second, the first. Equal corners keep tree order, so an index means
    // the same view on each search of an unchanged tree.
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
        // An index past the end finds nothing rather than failing; with three matches, 2 is the
        // last that works.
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

// Gives the point where a tap would meet the view, or nothing, with the cause in reason if the
// caller passed one.
std::optional<CGPoint> tapPoint(UIWindow& window, const UIView& view, std::string* reason) {
    auto fail = [&](std::string why) -> std::optional<CGPoint> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    if (!isShown(view)) return fail(describeView(view) + " is hidden");
    // The centre is that of the visible part. A view 100 high starting at -60 shows its lower 40
    // points, so the tap goes to y = 20 and not to -10, which is off screen.
    CGRect frame = frameInWindow(view).intersection(window.bounds());
    if (frame.isEmpty()) return fail(describeView(view) + " is off screen");
    CGPoint centre = frame.center();
    auto hit = window.hitTest(centre, nullptr);
    // A hit on the view, on something inside it or on something that holds it is accepted. The
    // last lets a label count when its button takes the touch; an unrelated view in front does not
    // pass.
    if (!hit || !(hit.get() == &view || hit->isDescendantOfView(&view) || view.isDescendantOfView(hit.get())))
        return fail("the tap at (" + std::to_string(std::lround(centre.x)) + ", " +
                    std::to_string(std::lround(centre.y)) + ") lands on " +
                    (hit ? describeView(*hit) : std::string("nothing")) + ", not on " + describeView(view));
    return centre;
}

// The bare form is possible only when text is the sole key, since parseSelector reads a plain
// scalar as text.
std::string writtenSelector(const ViewSelector& selector) {
    if (selector.text && !selector.id && !selector.tag && !selector.className && !selector.index)
        return yamlQuoted(*selector.text);
    return writtenSelectorMap(selector);
}

std::string writtenSelectorMap(const ViewSelector& selector) {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (selector.id) add("id: " + yamlQuoted(*selector.id));
    if (selector.tag) add("tag: " + std::to_string(*selector.tag));
    if (selector.text) add("text: " + yamlQuoted(*selector.text));
    if (selector.className) add("class: " + yamlQuoted(*selector.className));
    if (selector.index) add("index: " + std::to_string(*selector.index));
    return "{" + out + "}";
}

namespace {

// Every selector made of what view itself shows: each of its ids (its outlet, the actions it
// sends), its tag, its text and its class, each at most once; the fewest keys first.
std::vector<ViewSelector> selectorsOf(const UIView& view) {
    // Each list starts with an empty entry that stands for leaving the key out, so the nested
    // loops cover every combination. One outlet, a nonzero tag and a text give 2 × 2 × 2 × 2 = 16,
    // less the one without keys: 15 selectors.
    std::vector<std::optional<std::string>> ids{std::nullopt};
    if (!view.outletName().empty()) ids.push_back(view.outletName());
    for (const std::string& action : actionSelectors(view))
        ids.push_back(action);
    std::vector<std::optional<long>> tags{std::nullopt};
    // A tag of 0 is not offered as a key.
    if (view.tag() != 0) tags.push_back(view.tag());
    std::vector<std::optional<std::string>> texts{std::nullopt};
    if (auto text = displayedText(view); text && !text->empty()) texts.push_back(*text);
    std::vector<ViewSelector> selectors;
    for (const auto& id : ids)
        for (const auto& tag : tags)
            for (const auto& text : texts)
                for (bool byClass : {false, true}) {
                    ViewSelector selector{
                        id, tag, text, byClass ? std::optional(view.className()) : std::nullopt, {}};
                    if (id || tag || text || byClass) selectors.push_back(std::move(selector));
                }
    auto keys = [](const ViewSelector& s) {
        return int(s.id.has_value()) + s.tag.has_value() + s.text.has_value() + s.className.has_value();
    };
    // Fewest keys first, then the shortest when written, which favours a bare text over a map of
    // similar length.
    std::stable_sort(selectors.begin(), selectors.end(), [&](const ViewSelector& a, const ViewSelector& b) {
        if (keys(a) != keys(b)) return keys(a) < keys(b);
        return writtenSelector(a).size() < writtenSelector(b).size();
    });
    return selectors;
}

bool isInside(const UIView& view, const std::shared_ptr<UIView>& root) {
    return &view == root.get() || view.isDescendantOfView(root.get());
}

} // namespace

std::optional<ViewSelector> shortestSelector(const std::shared_ptr<UIView>& root, const UIView& view) {
    if (!root || !isInside(view, root)) return std::nullopt;
    std::vector<ViewSelector> selectors = selectorsOf(view);
    // The list is sorted, so the first selector that finds this view alone is also the simplest
    // that does.
    for (const ViewSelector& selector : selectors) {
        auto found = findViews(root, selector);
        if (found.size() == 1 && found.front().get() == &view) return selector;
    }
    // No keys single it out: the one that needs the shortest index, among those with fewest keys.
    std::optional<ViewSelector> best;
    // Taken by value, because an index is added to the copy.
    for (ViewSelector selector : selectors) {
        auto found = findViews(root, selector);
        auto at = std::find_if(found.begin(), found.end(), [&](auto& match) { return match.get() == &view; });
        if (at == found.end()) continue;
        // The position comes from findViews' own order, so searching again with this index leads
        // back to the same view.
        selector.index = static_cast<int>(at - found.begin());
        // Only a strictly shorter text replaces the best so far, so on a tie the earlier
        // candidate, which has no more keys, stays.
        if (!best || writtenSelector(selector).size() < writtenSelector(*best).size()) best = selector;
    }
    return best;
}

// Gives the deepest shown view at the point. A child that reaches outside its parent is not found
// there, because the parent's frame is tested first.
std::shared_ptr<UIView> viewAt(const std::shared_ptr<UIView>& root, CGPoint point) {
    if (!root || !isShown(*root) || !frameInWindow(*root).contains(point)) return nullptr;
    // A control answers for what it holds, as a tap on its title is a tap on it.
    if (dynamic_cast<const UIControl*>(root.get())) return root;
    const auto& subviews = root->subviews();
    // Later subviews are drawn over earlier ones, so the search runs backwards to meet the
    // frontmost first.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = viewAt(*it, point)) return found;
    return root;
}

std::optional<std::string> stepNaming(UIWindow& window, const std::shared_ptr<UIView>& root, UIView& view) {
    auto selector = shortestSelector(root, view);
    if (!selector) return std::nullopt;
    bool taps = false;
    // tapPoint also accepts a hit on a view that holds this one, so the hit is tested again more
    // strictly. A label whose touch goes to its container gets assertVisible, because tapOn would
    // really act on the container.
    if (auto point = tapPoint(window, view)) {
        auto hit = window.hitTest(*point, nullptr);
        taps = hit && (hit.get() == &view || hit->isDescendantOfView(&view));
    }
    return std::string(taps ? "- tapOn: " : "- assertVisible: ") + writtenSelector(*selector);
}

} // namespace platform

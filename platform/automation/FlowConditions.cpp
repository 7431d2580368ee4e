// The steps that wait for the screen to show something, or scroll until it does, and the
// conditions runFlow runs its steps on.

#include "platform/automation/FlowRunner.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/flow_arguments.h"
#include "platform/foundation/number_text.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

namespace platform {

using namespace flow_arguments;

namespace {

// How many views a message names, and how far one scroll moves of what a scroll view shows.
constexpr std::size_t kMostNamed = 12;
constexpr double kScrollShare = 0.6;

// Lists views from the top of the tree down, a parent before what it holds. A view that isn't
// shown ends the search of everything inside it, while one outside the bounds is only left off the
// list: its subviews are still looked at.
void collectNamed(const std::shared_ptr<UIView>& view, const CGRect& bounds,
                  std::vector<std::shared_ptr<UIView>>& out) {
    if (!isShown(*view)) return;
    auto text = displayedText(*view);
    if ((!view->outletName().empty() || (text && !text->empty())) && frameInWindow(*view).intersects(bounds))
        out.push_back(view);
    // What a button shows inside it is its title.
    if (text) return;
    for (auto& subview : view->subviews())
        collectNamed(subview, bounds, out);
}

// When a condition gives both keys, visible wins and notVisible isn't read.
const YAML::Node conditionSelector(const YAML::Node& condition) {
    return condition["visible"] ? condition["visible"] : condition["notVisible"];
}

// The scroll view a view is or lies in.
std::shared_ptr<UIScrollView> scrollViewAround(std::shared_ptr<UIView> view) {
    // The search starts at the view itself, so a scroll view finds itself and nested ones give the
    // innermost. A null view gives null.
    for (; view; view = view->superviewPointer())
        if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(view)) return scroll;
    return nullptr;
}

} // namespace

// Stops at the first match that can be seen. shown is written only when the answer is true, so
// otherwise the caller's pointer keeps what it had.
bool FlowRunner::anyVisible(const ViewSelector& selector, std::shared_ptr<UIView>* shown) const {
    for (auto& view : findViews(searchRoot(), selector))
        if (isEffectivelyVisible(*view, window()->bounds())) {
            if (shown) *shown = view;
            return true;
        }
    return false;
}

bool FlowRunner::conditionHolds(const YAML::Node& condition) const {
    std::string error;
    auto selector = parseSelector(conditionSelector(condition), {}, error);
    // One comparison serves both kinds: with visible the right side is true and a match must be
    // seen, with notVisible it is false and none may be. A selector that can't be read makes
    // either kind false.
    return selector && anyVisible(*selector) == static_cast<bool>(condition["visible"]);
}

std::string FlowRunner::shownViews() const {
    std::vector<std::shared_ptr<UIView>> named;
    if (auto root = searchRoot()) collectNamed(root, window()->bounds(), named);
    // Reading order: from the top down, then from the left. The sort is stable, so a view and its
    // subview at the same origin stay in tree order, the outer one first.
    std::stable_sort(named.begin(), named.end(), [](auto& a, auto& b) {
        CGRect ra = frameInWindow(*a), rb = frameInWindow(*b);
        return ra.minY() != rb.minY() ? ra.minY() < rb.minY() : ra.minX() < rb.minX();
    });
    std::string text;
    // With 15 named views, 12 are described and the text ends with "and 3 more".
    for (std::size_t i = 0; i < std::min(named.size(), kMostNamed); ++i)
        text += (i ? ", " : "") + describeView(*named[i]);
    if (named.size() > kMostNamed) text += " and " + std::to_string(named.size() - kMostNamed) + " more";
    auto top = topScreen();
    return (top ? top->className() : std::string("the window")) + " shows " +
           (text.empty() ? "nothing named" : text);
}

// Gives an empty text once the condition holds and the window takes input, both in the same check.
// On a timeout the text says what was awaited and what the screen shows instead.
std::string FlowRunner::waitUntil(const FlowStep& step) {
    const YAML::Node& argument = step.argument;
    double timeout = readNumber(argument["timeout"]).value_or(kDefaultTimeout);
    // Until the screens have stopped moving too, so that the next step's touches reach them.
    if (m_host.advanceUntil(timeout, [&] { return conditionHolds(argument) && window()->acceptsInput(); }))
        return {};
    std::string error;
    auto selector = parseSelector(conditionSelector(argument), {}, error);
    std::string after = " after " + shortestText(timeout) + " s; ";
    std::shared_ptr<UIView> shown;
    if (argument["visible"])
        return "nothing matching " + selector->describe() + " was visible" + after + shownViews();
    anyVisible(*selector, &shown);
    return describeView(*shown) + " was still visible" + after + shownViews();
}

// Drags the scroll view a little at a time until the element is in sight. An element already there
// costs no drag. It gives up, with a text saying why, at the deadline or when a drag no longer
// moves the content.
std::string FlowRunner::scrollUntilVisible(const FlowStep& step) {
    const YAML::Node& argument = step.argument;
    std::string error;
    auto selector = parseSelector(argument["element"], {}, error);
    std::shared_ptr<UIScrollView> scroll;
    if (argument["in"]) {
        auto view = findOne(argument["in"], {}, error);
        if (!view) return error;
        // The view named by in may be a row or a label: the nearest scroll view around it is the
        // one that moves.
        scroll = scrollViewAround(view);
        if (!scroll) return describeView(*view) + " is not a scroll view, nor inside one";
    } else {
        CGPoint centre = window()->bounds().center();
        // What was hit is kept apart from the scroll view found around it, because the message
        // names it.
        auto hit = window()->hitTest(centre, nullptr);
        scroll = scrollViewAround(hit);
        if (!scroll)
            return "no table lies under the centre of the screen (a tap there lands on " +
                   (hit ? describeView(*hit) : std::string("nothing")) + "); name one with in: SELECTOR";
    }
    bool down = *scrollsDown(argument["direction"]);
    double timeout = readNumber(argument["timeout"]).value_or(kDefaultTimeout);
    // The limit counts on the host's clock, the one the flow's steps run on, and not in real time.
    double deadline = m_host.clock().now() + timeout;
    // A match inside the scroll view counts only when its centre lies in the part of the scroll
    // view that the window shows, so a row just peeking in at the edge keeps the scrolling going.
    // A match elsewhere only has to be visible.
    auto inSight = [&] {
        CGRect sight = frameInWindow(*scroll).intersection(window()->bounds());
        for (auto& view : findViews(searchRoot(), *selector))
            if (isEffectivelyVisible(*view, window()->bounds()) &&
                (!view->isDescendantOfView(scroll.get()) || sight.contains(frameInWindow(*view).center())))
                return true;
        return false;
    };
    // Sight is tested before the deadline, so an element brought in by the last drag counts even
    // when the time has run out.
    while (!inSight()) {
        CGPoint before = scroll->contentOffset();
        if (m_host.clock().now() >= deadline)
            return "nothing matching " + selector->describe() + " came into view after " +
                   shortestText(timeout) + " s of scrolling " + (down ? "down" : "up");
        CGRect sight = frameInWindow(*scroll).intersection(window()->bounds());
        CGPoint start = sight.center();
        // Half the finger's path, measured from the centre. A visible part 500 points high gives
        // 150: scrolling down, the finger goes from 150 below the centre to 150 above it, 300 in
        // all, and stays inside the scroll view.
        double along = sight.height() * kScrollShare / 2;
        // Content further down comes into view as the finger moves up.
        dragFinger({start.x, start.y + (down ? along : -along)},
                   {start.x, start.y + (down ? -along : along)});
        // An offset that stays the same means the content has reached its end. Sight is asked once
        // more, since the element may have appeared during the drag without the offset changing.
        if (scroll->contentOffset().y == before.y && !inSight())
            return "nothing matching " + selector->describe() + " came into view before the " +
                   (down ? "end" : "start") + " of " + describeView(*scroll) + "; " + shownViews();
    }
    return {};
}

} // namespace platform

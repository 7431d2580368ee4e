#include "platform/automation/FlowRecorder.h"

#include "platform/automation/Flow.h"
#include "platform/automation/ViewQuery.h"
#include "platform/foundation/user_settings.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Pauses shorter than this are the time a hand takes anyway, not a wait worth replaying.
constexpr double kShortestWait = 0.05;
// A press held this long without moving is a long press.
constexpr double kLongPress = 0.6;

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string written(const ViewSelector& selector) {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (selector.id) add("id: " + yamlQuoted(*selector.id));
    if (selector.tag) add("tag: " + std::to_string(*selector.tag));
    if (selector.text) add("text: " + yamlQuoted(*selector.text));
    if (selector.className) add("class: " + yamlQuoted(*selector.className));
    if (selector.index) add("index: " + std::to_string(*selector.index));
    return "{" + out + "}";
}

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

void collectTree(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out) {
    out.push_back(view);
    for (auto& subview : view->subviews())
        collectTree(subview, out);
}

// A selector whose tap lands on view: one that picks exactly view, or exactly a view inside it
// whose tap lands on view (a row's label, which takes no touches, names its row); else view with
// an index.
std::optional<ViewSelector> selectorFor(UIWindow& window, const std::shared_ptr<UIView>& root, UIView& view) {
    if (!tapPoint(window, view)) return std::nullopt;
    std::vector<std::shared_ptr<UIView>> inside;
    collectTree(view.sharedAs<UIView>(), inside);
    for (const auto& candidate : inside) {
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

struct FlowRecorder::Touch {
    CGPoint start;
    double began = 0;
    std::optional<std::string> tap; // the step a tap here would be
    std::weak_ptr<UISlider> slider; // a drag on a slider sets its value
};

std::shared_ptr<FlowRecorder> FlowRecorder::create(const std::filesystem::path& path, double wallStart,
                                                   std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = path.string() + ": cannot be written";
        return nullptr;
    }
    auto recorder = std::shared_ptr<FlowRecorder>(new FlowRecorder(file));
    recorder->write("# Recorded by orvalo --record; replay it with orvalo flow.");
    recorder->write("locale: " + yamlQuoted(userLocaleName()));
    recorder->write("timeZone: " + yamlQuoted(userTimeZoneIdentifier()));
    recorder->write("now: " + yamlQuoted(isoDateTimeText(wallStart)));
    recorder->write("---");
    // The launch's first turn of the main queue, which builds the tabs, comes before any input.
    recorder->write("- wait: 0.1");
    return recorder;
}

FlowRecorder::FlowRecorder(std::FILE* file) : m_file(file) {}

FlowRecorder::~FlowRecorder() {
    std::fclose(m_file);
}

void FlowRecorder::write(const std::string& line) {
    // A line at a time, handed to the system at once, so that a crash leaves whole lines.
    std::fputs((line + "\n").c_str(), m_file);
    std::fflush(m_file);
}

void FlowRecorder::waitUntil(double time) {
    if (m_lastStep && time - *m_lastStep >= kShortestWait) write("- wait: " + seconds(time - *m_lastStep));
    if (!m_lastStep || time > *m_lastStep) m_lastStep = time;
}

void FlowRecorder::noteScreen(UIWindow& window) {
    auto top = window.topViewController();
    std::string screen = top ? top->className() : "";
    if (screen == m_screen) return;
    m_screen = screen;
    write("# " + screen);
}

std::optional<std::string> FlowRecorder::tapStep(UIWindow& window, CGPoint point) {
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
        if (auto selector = selectorFor(window, root, *candidate)) return "tapOn: " + written(*selector);
    return std::nullopt;
}

std::optional<std::string> FlowRecorder::selectorText(UIWindow& window, UIView& view) {
    auto top = window.topViewController();
    if (!top) return std::nullopt;
    auto selector = selectorFor(window, top->view(), view);
    if (!selector) return std::nullopt;
    return written(*selector);
}

void FlowRecorder::touchWillBegin(UIWindow& window, CGPoint point, double time) {
    m_touch.reset();
    // A touch during a transition reaches nothing, and a replay has nothing to repeat.
    if (TransitionCoordinator::shared().isTransitionRunning()) return;
    auto touch = std::make_unique<Touch>();
    touch->start = point;
    touch->began = time;
    touch->tap = tapStep(window, point);
    for (auto view = window.hitTest(point, nullptr); view; view = view->superviewPointer())
        if (auto slider = std::dynamic_pointer_cast<UISlider>(view)) touch->slider = slider;
    noteScreen(window);
    m_touch = std::move(touch);
}

void FlowRecorder::touchWillEnd(UIWindow&, CGPoint point, double time, bool cancelled) {
    auto touch = std::move(m_touch);
    if (!touch || cancelled || !touch->tap) return;
    waitUntil(touch->began);
    const std::string& step = *touch->tap;
    if (step.rfind("tapOn: ", 0) != 0) {
        write("- " + step);
        waitUntil(time);
        return;
    }
    // The selector without its closing brace, to add the step's own keys.
    std::string open = step.substr(std::string("tapOn: ").size());
    open.pop_back();
    double dx = point.x - touch->start.x, dy = point.y - touch->start.y;
    if (auto slider = touch->slider.lock()) {
        // The shortest digits that read back as the same value.
        char value[32];
        char* end = std::to_chars(value, value + sizeof value, slider->value()).ptr;
        write("- setSlider: " + open + ", value: " + std::string(value, end) + "}");
    } else if (std::hypot(dx, dy) >= UIScrollView::dragThreshold) {
        const char* direction =
            std::abs(dx) > std::abs(dy) ? (dx < 0 ? "left" : "right") : (dy < 0 ? "up" : "down");
        write("- swipe: " + open + ", direction: " + direction +
              ", distance: " + std::to_string(std::lround(std::max(std::abs(dx), std::abs(dy)))) + "}");
    } else if (time - touch->began >= kLongPress) {
        write("- longPressOn: " + open + ", duration: " + seconds(time - touch->began) + "}");
    } else {
        write("- " + step);
    }
    waitUntil(time);
}

void FlowRecorder::textWillBeTyped(UIWindow& window, const std::string& text, double time) {
    noteScreen(window);
    waitUntil(time);
    write("- inputText: " + yamlQuoted(text));
}

void FlowRecorder::keyWasPressed(UIWindow& window, const UIKey& key, bool taken, double time) {
    if (!taken) return;
    noteScreen(window);
    waitUntil(time);
    write("- pressKey: " + yamlQuoted(platform::nameOfKey(key)));
}

namespace {

// Every view under view that shows a text and has an outlet, in tree order.
void collectTexts(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out) {
    if (!view->outletName().empty() && displayedText(*view) && isShown(*view)) out.push_back(view);
    for (auto& subview : view->subviews())
        collectTexts(subview, out);
}

// The screen's main labels that no outlet names (titles, captions), as assertVisible steps: each
// shown in the window, outside controls and tables (whose rows come and go), and the only view on
// the screen that shows its text, so that the step can find nothing else.
std::vector<std::string> mainLabelSteps(UIWindow& window, const std::shared_ptr<UIView>& root) {
    constexpr std::size_t kMostLabels = 8;
    std::vector<std::string> steps;
    std::vector<std::shared_ptr<UIView>> views;
    collectTree(root, views);
    for (const auto& view : views) {
        auto* label = dynamic_cast<UILabel*>(view.get());
        if (!label || !view->outletName().empty() || !isEffectivelyVisible(*view, window.bounds())) continue;
        auto text = displayedText(*view);
        if (!text || text->empty()) continue;
        bool inside = false;
        for (UIView* above = view->superview(); above && above != root.get(); above = above->superview())
            inside = inside || dynamic_cast<UIControl*>(above) || dynamic_cast<UIScrollView*>(above);
        ViewSelector byText;
        byText.text = *text;
        if (inside || findViews(root, byText).size() != 1) continue;
        steps.push_back("- assertVisible: {text: " + yamlQuoted(*text) + "}");
        if (steps.size() == kMostLabels) break;
    }
    return steps;
}

} // namespace

void FlowRecorder::windowWillClose(UIWindow& window, double time) {
    waitUntil(time);
    auto top = window.topViewController();
    if (!top) return;
    write("# Where the recording ended.");
    write("- assertScreen: " + top->className());
    auto root = top->view();
    std::vector<std::shared_ptr<UIView>> shown;
    collectTexts(root, shown);
    for (auto& view : shown) {
        ViewSelector byOutlet;
        byOutlet.id = view->outletName();
        if (findViews(root, byOutlet).size() != 1) continue;
        write("- assertText: {id: " + yamlQuoted(view->outletName()) +
              ", text: " + yamlQuoted(*displayedText(*view)) + "}");
    }
    for (const std::string& step : mainLabelSteps(window, root))
        write(step);
}

} // namespace platform

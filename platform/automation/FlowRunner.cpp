/*
 * Runs a flow's steps in order against the headless host, calling for each the member function its
 * definition points to; an empty string means success, anything else is the reason it failed.
 * Steps that touch a view turn their selector into one view, then into a point, send the input at
 * the virtual clock's time and let the host settle before the next step. Steps that hold other
 * steps call back into the same loop, and two members carry what the returned text cannot:
 * m_failed, that a nested step has already named itself, and m_skipped, that a step's condition
 * did not hold.
 */
#include "platform/automation/FlowRunner.h"

#include "platform/automation/FlowReport.h"
#include "platform/automation/FlowSteps.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/Monkey.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/flow_arguments.h"
#include "platform/automation/output_paths.h"
#include "platform/foundation/text_units.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <filesystem>
namespace platform {

namespace fs = std::filesystem;
using namespace flow_arguments;

// Running.

FlowRunner::FlowRunner(HeadlessHost& host, std::ostream& out, FlowRunOptions options)
    : m_host(host), m_out(out), m_options(std::move(options)) {}

// The flow is kept by pointer, since outputPath names a folder after it. Only the duration goes to
// the report here; the failure goes back to the caller.
std::string FlowRunner::run(const Flow& flow) {
    m_flow = &flow;
    double started = m_host.clock().now();
    std::string failure = runSteps(flow.steps);
    if (m_options.report) m_options.report->seconds = m_host.clock().now() - started;
    return failure;
}

// Stops at the first failure and returns it with the step's place and name in front. For a tapOn
// that fails inside a repeat, the inner call adds the tapOn's place, the repeat sets m_failed, and
// the outer call returns the text unchanged, so the message names the tapOn alone.
std::string FlowRunner::runSteps(const std::vector<FlowStep>& steps) {
    for (const FlowStep& step : steps) {
        m_failed = nullptr;
        FlowReport* report = m_options.report;
        if (report) report->stepBegan(step, m_depth);
        double started = m_host.clock().now();
        // Raised only around the handler, after stepBegan: a top-level step is recorded at depth 0
        // and one inside a repeat at depth 1.
        ++m_depth;
        std::string failure = (this->*step.definition->run)(step);
        --m_depth;
        if (report)
            report->stepEnded(!failure.empty() ? FlowStepRecord::Status::Failed
                              : m_skipped      ? FlowStepRecord::Status::Skipped
                                               : FlowStepRecord::Status::Passed,
                              m_host.clock().now() - started);
        // Cleared once the report has read it, or the next step, or the sub-flow around this one,
        // would be reported as skipped too.
        m_skipped = false;
        // Checks follow steps that hold no others, since nested steps have each been checked in
        // their own turn. They come before the failure test, so they see the screen a failed step
        // left as well.
        if (m_options.checks && step.steps.empty()) m_options.checks->stepDidRun(shownTexts(*window()));
        if (failure.empty()) continue;
        // A step inside a repeat or a sub-flow has already named itself.
        if (m_failed) return failure;
        m_failed = &step;
        return step.where() + ": " + step.name + ": " + failure;
    }
    return {};
}

std::shared_ptr<UIWindow> FlowRunner::window() const {
    return m_host.window();
}

std::shared_ptr<UIViewController> FlowRunner::topScreen() const {
    auto w = window();
    return w ? w->topViewController() : nullptr;
}

// Searches stay within the top screen's view, so views of screens beneath it are not matched
// through it; the window serves when there is no top screen.
std::shared_ptr<UIView> FlowRunner::searchRoot() const {
    auto top = topScreen();
    return top ? top->view() : std::shared_ptr<UIView>(window());
}

// When several views match, the first that findViews returns is taken. extraKeys names the step's
// own keys, such as duration, which share a map with the selector.
std::shared_ptr<UIView> FlowRunner::findOne(const YAML::Node& node, const std::vector<std::string>& extraKeys,
                                            std::string& error) const {
    auto selector = parseSelector(node, extraKeys, error);
    if (!selector) return nullptr;
    auto top = topScreen();
    std::shared_ptr<UIView> root = searchRoot();
    if (!root) {
        error = "the app has no window";
        return nullptr;
    }
    auto found = findViews(root, *selector);
    if (found.empty()) {
        error = "no view matches " + selector->describe() + " on " + (top ? top->className() : "the window");
        return nullptr;
    }
    return found.front();
}

std::optional<CGPoint> FlowRunner::touchPoint(const UIView& view, std::string& error) const {
    return tapPoint(*window(), view, &error);
}

// Without an output directory the path is used as it stands. With one, each flow gets a folder
// named after its file without the extension: for login.yaml, the folder login.
std::optional<fs::path> FlowRunner::outputPath(const fs::path& path, std::string& why) const {
    if (!m_options.outputDirectory || !m_flow) return path;
    return pathInside(*m_options.outputDirectory / m_flow->path.stem(), path, why);
}

std::string FlowRunner::tapOn(const FlowStep& step) {
    std::string error;
    auto view = findOne(step.argument, {}, error);
    if (!view) return error;
    auto point = touchPoint(*view, error);
    if (!point) return error;
    m_host.tap(*point);
    m_host.settle();
    return {};
}

std::string FlowRunner::longPressOn(const FlowStep& step) {
    std::string error;
    auto view = findOne(step.argument, {"duration"}, error);
    if (!view) return error;
    auto point = touchPoint(*view, error);
    if (!point) return error;
    // An argument that is not a map has no keys to look up, so it gets the default press.
    double duration =
        step.argument.IsMap() ? readNumber(step.argument["duration"]).value_or(kDefaultPress) : kDefaultPress;
    auto w = window();
    w->sendTouchBegan(*point, m_host.clock().now());
    // The hold passes on the virtual clock, so whatever the app has due in that time happens while
    // the finger is down.
    m_host.advance(duration);
    w->sendTouchEnded(*point, m_host.clock().now());
    m_host.settle();
    return {};
}

std::string FlowRunner::tapBackground(const FlowStep&) {
    auto w = window();
    if (auto point = w->backdropPoint()) {
        m_host.tap(*point);
        m_host.settle();
        return {};
    }
    auto top = topScreen();
    return "every point of " + (top ? top->className() : std::string("the window")) +
           " is covered by a subview";
}

// Serves swipe and scroll, which differ only in the sign of the movement: "down" moves the finger
// down for a swipe and up for a scroll.
std::string FlowRunner::drag(const FlowStep& step, bool contentFollows) {
    std::string error;
    auto view = findOne(step.argument, {"direction", "distance"}, error);
    if (!view) return error;
    auto start = touchPoint(*view, error);
    if (!start) return error;
    double distance = readNumber(step.argument["distance"]).value_or(kDefaultDragDistance);
    const std::string& direction = step.argument["direction"].Scalar();
    CGPoint along{direction == "left"    ? -1.0
                  : direction == "right" ? 1.0
                                         : 0.0,
                  direction == "up"     ? -1.0
                  : direction == "down" ? 1.0
                                        : 0.0};
    // Content comes into view from a direction when the finger moves the other way.
    if (contentFollows) along = {-along.x, -along.y};
    auto w = window();
    CGRect bounds = w->bounds();
    // The finger stays inside the window, whose last point is one short of its far edge. In a
    // window 320 wide starting at 0, a drag of 300 from x = 100 ends at 0 going left and at 319
    // going right.
    CGPoint end{std::clamp(start->x + along.x * distance, bounds.minX(), bounds.maxX() - 1),
                std::clamp(start->y + along.y * distance, bounds.minY(), bounds.maxY() - 1)};
    dragFinger(*start, end);
    return {};
}

// Moves in equal parts, one frame apart, and the last part lands exactly on end. The time this
// takes, kDragMoves * kFrame, is what FlowRecorder takes off the wait after a swipe, so a change
// of pace here must keep to those constants.
void FlowRunner::dragFinger(CGPoint start, CGPoint end) {
    auto w = window();
    w->sendTouchBegan(start, m_host.clock().now());
    for (int i = 1; i <= kDragMoves; ++i) {
        m_host.advance(kFrame);
        double f = static_cast<double>(i) / kDragMoves;
        w->sendTouchMoved({start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f},
                          m_host.clock().now());
    }
    w->sendTouchEnded(end, m_host.clock().now());
    m_host.settle();
}

std::string FlowRunner::swipe(const FlowStep& step) {
    return drag(step, false);
}

std::string FlowRunner::scroll(const FlowStep& step) {
    return drag(step, true);
}

std::string FlowRunner::inputText(const FlowStep& step) {
    if (!window()->editingField()) return "no text field is focused (tap one first)";
    // One user-perceived character at a time, so that "é" or a flag arrives whole, as a
    // keyboard sends it.
    for (std::string_view character : userPerceivedCharacters(step.argument.Scalar())) {
        window()->sendText(std::string(character));
        // Settling after each character lets the app react to it before the next one arrives.
        m_host.settle();
    }
    return {};
}

// Each Backspace is sent without looking at whether it was taken, so a count larger than the text
// is not a failure. A count that cannot be read erases nothing.
std::string FlowRunner::eraseText(const FlowStep& step) {
    if (!window()->editingField()) return "no text field is focused (tap one first)";
    for (long i = readWhole(step.argument).value_or(0); i > 0; --i) {
        window()->sendKey({UIKeyCode::Backspace}, m_host.clock().now());
        m_host.settle();
    }
    return {};
}

std::string FlowRunner::pressKey(const FlowStep& step) {
    auto key = platform::keyNamed(step.argument.Scalar());
    // A key that nothing takes fails the step, so a flow notices when a shortcut has stopped
    // working.
    if (window()->sendKey(*key, m_host.clock().now()) == UIKeyDelivery::Ignored)
        return "nothing took the key " + step.argument.Scalar() + " on " +
               (topScreen() ? topScreen()->className() : std::string("the window"));
    m_host.settle();
    return {};
}

// Sends the window nothing and takes no virtual time; a recording places it just before the Ctrl+V
// that reads the text.
std::string FlowRunner::setClipboard(const FlowStep& step) {
    UIPasteboard::generalPasteboard().setString(step.argument.Scalar());
    return {};
}

std::string FlowRunner::setSlider(const FlowStep& step) {
    std::string error;
    auto view = findOne(step.argument, {"value"}, error);
    if (!view) return error;
    auto slider = std::dynamic_pointer_cast<UISlider>(view);
    if (!slider) return describeView(*view) + " is not a slider";
    // The value is set without a touch, so no touch point is looked for and visibility has to be
    // checked here.
    if (!isEffectivelyVisible(*slider, window()->bounds())) return describeView(*view) + " is not visible";
    slider->setValueAsUserDrag(*readNumber(step.argument["value"]));
    m_host.settle();
    return {};
}

// Tabs count from 0: with three tabs, 2 is the last and 3 fails.
std::string FlowRunner::selectTab(const FlowStep& step) {
    long index = *readWhole(step.argument);
    auto w = window();
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(w->rootViewController());
    if (!tabs) return "the window's root is not a tab bar controller";
    long count = static_cast<long>(tabs->viewControllers().size());
    if (index >= count)
        return "there is no tab " + std::to_string(index) + " (the tab bar has " + std::to_string(count) +
               ")";
    UITabBar& bar = tabs->tabBar();
    CGRect frame = bar.convertRectToView(bar.frameForItemAtIndex(static_cast<size_t>(index)), nullptr);
    CGPoint centre = frame.center();
    // A tap reaches whatever lies on top at that point, so the tab bar, or a view inside it, must
    // be what is hit there; otherwise the tap would land on the covering view and the step would
    // still pass.
    auto hit = w->hitTest(centre, nullptr);
    if (!hit || !(hit.get() == &bar || hit->isDescendantOfView(&bar)))
        return "the tab bar is covered by " + (hit ? describeView(*hit) : std::string("nothing"));
    m_host.tap(centre);
    m_host.settle();
    return {};
}

std::string FlowRunner::wait(const FlowStep& step) {
    m_host.advance(*readNumber(step.argument));
    return {};
}

// The condition is tested once, before the first nested step. When it does not hold the step
// succeeds, and m_skipped tells runSteps to record it as skipped.
std::string FlowRunner::runFlow(const FlowStep& step) {
    if (step.argument.IsMap() && step.argument["when"] && !conditionHolds(step.argument["when"])) {
        m_skipped = true;
        return {};
    }
    std::string failure = runSteps(step.steps);
    if (!failure.empty()) m_failed = &step;
    return failure;
}

// The first failing round ends the repeat, and a count of 0 runs nothing.
std::string FlowRunner::repeat(const FlowStep& step) {
    for (long i = *readWhole(step.argument["times"]); i > 0; --i) {
        std::string failure = runSteps(step.steps);
        if (!failure.empty()) {
            m_failed = &step;
            return failure;
        }
    }
    return {};
}

} // namespace platform

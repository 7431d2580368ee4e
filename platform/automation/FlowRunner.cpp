#include "platform/automation/FlowRunner.h"

#include "platform/automation/AccessibilityAudit.h"
#include "platform/ui/KeyboardFocus.h"

#include "platform/automation/FlowSteps.h"
#include "platform/automation/JUnitReport.h"
#include "platform/automation/Monkey.h"
#include "platform/automation/ViewDump.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/output_paths.h"
#include "platform/automation/pipe_reading.h"
#include "platform/foundation/number_text.h"
#include "platform/foundation/random_source.h"
#include "platform/foundation/text_units.h"
#include "platform/foundation/user_settings.h"
#include "platform/graphics/image_diff.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Reading arguments. Every argument has been checked when the flow was read, so the runner's
// readings only fall back where a key is optional.

std::optional<double> readNumber(const YAML::Node& node) {
    if (!node || !node.IsScalar()) return std::nullopt;
    try {
        double value = node.as<double>();
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

std::optional<long> readWhole(const YAML::Node& node) {
    if (!node || !node.IsScalar()) return std::nullopt;
    try {
        return node.as<long>();
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

bool isNothing(const YAML::Node& node) {
    return !node || node.IsNull() || (node.IsMap() && node.size() == 0);
}

std::string inQuotes(const std::string& text) {
    return yamlQuoted(text);
}

// Checks of arguments, used by the table.

// Keys of a map argument besides a selector's.
std::string checkKeys(const YAML::Node& node, std::initializer_list<const char*> allowed) {
    for (auto entry : node) {
        if (!entry.first.IsScalar()) return "a key must be a word";
        const std::string& key = entry.first.Scalar();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* name) { return key == name; })) {
            std::string expected;
            for (const char* name : allowed)
                expected += (expected.empty() ? "" : ", ") + std::string(name);
            return "unknown key '" + oneLine(key) + "' (expected " + expected + ")";
        }
    }
    return {};
}

std::string checkNumber(const YAML::Node& node, const char* what, double lowest, double highest) {
    auto value = readNumber(node);
    if (!value || *value < lowest || *value > highest)
        return std::string(what) + " must be a number from " + shortestText(lowest) + " to " +
               shortestText(highest);
    return {};
}

std::string checkWhole(const YAML::Node& node, const char* what, long lowest, long highest) {
    auto value = readWhole(node);
    if (!value || *value < lowest || *value > highest)
        return std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
               std::to_string(highest);
    return {};
}

std::string checkSelector(const YAML::Node& node, const std::vector<std::string>& extraKeys = {}) {
    std::string error;
    if (!parseSelector(node, extraKeys, error)) return error;
    return {};
}

std::string checkPlainSelector(const YAML::Node& node) {
    return checkSelector(node);
}

std::string checkNothing(const YAML::Node& node) {
    return isNothing(node) ? std::string() : "takes no argument: {}";
}

std::string checkText(const YAML::Node& node) {
    return node && node.IsScalar() ? std::string() : "expected a text";
}

std::string checkName(const YAML::Node& node) {
    return node && node.IsScalar() && !node.Scalar().empty() ? std::string() : "expected a name";
}

constexpr long kMostBackspaces = 100'000;
constexpr double kMostSeconds = 1e300;
constexpr double kLowestScale = 0.25, kHighestScale = 4;
constexpr double kDefaultDragDistance = 200;
constexpr double kDefaultPress = 1.0;
constexpr long kMostRepeats = 100'000;

std::string checkBackspaces(const YAML::Node& node) {
    return checkWhole(node, "the number of backspaces", 0, kMostBackspaces);
}

std::string checkTabIndex(const YAML::Node& node) {
    return checkWhole(node, "the tab index", 0, 1000);
}

std::string checkSeconds(const YAML::Node& node) {
    return checkNumber(node, "the wait in seconds", 0, kMostSeconds);
}

std::string checkSlider(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["value"]) return "expected {…SELECTOR, value: V}";
    if (!readNumber(node["value"])) return "value must be a finite number";
    return checkSelector(node, {"value"});
}

std::string checkAssertText(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["text"] || !node["text"].IsScalar())
        return "expected {…SELECTOR, text: \"…\"}";
    return checkSelector(node, {"text"});
}

std::string checkTabImages(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["index"])
        return "expected {index: N, normal: \"…\", selected: \"…\"}";
    if (auto problem = checkKeys(node, {"index", "normal", "selected"}); !problem.empty()) return problem;
    if (auto problem = checkWhole(node["index"], "index", 0, 1000); !problem.empty()) return problem;
    for (const char* which : {"normal", "selected"})
        if (node[which] && !node[which].IsScalar()) return std::string(which) + " must be a text";
    return {};
}

std::string checkPath(const YAML::Node& node) {
    return node && node.IsScalar() && !node.Scalar().empty() ? std::string() : "path must be a file's path";
}

std::string checkScreenshot(const YAML::Node& node) {
    if (node && node.IsScalar()) return checkPath(node);
    if (!node || !node.IsMap()) return "expected a path, or {path: PATH, scale: S}";
    if (auto problem = checkKeys(node, {"path", "scale"}); !problem.empty()) return problem;
    if (auto problem = checkPath(node["path"]); !problem.empty()) return problem;
    if (node["scale"]) return checkNumber(node["scale"], "scale", kLowestScale, kHighestScale);
    return {};
}

std::string checkAssertScreenshot(const YAML::Node& node) {
    if (node && node.IsScalar()) return checkPath(node);
    if (!node || !node.IsMap()) return "expected a path, or {path: REF.png, scale: S, tolerance: T}";
    if (auto problem = checkKeys(node, {"path", "scale", "tolerance"}); !problem.empty()) return problem;
    if (auto problem = checkPath(node["path"]); !problem.empty()) return problem;
    if (node["scale"])
        if (auto problem = checkNumber(node["scale"], "scale", kLowestScale, kHighestScale); !problem.empty())
            return problem;
    if (node["tolerance"])
        return checkNumber(node["tolerance"], "tolerance (the share of pixels that may differ)", 0, 1);
    return {};
}

std::string checkRunFlow(const YAML::Node& node) {
    return node && node.IsScalar() && !node.Scalar().empty() ? std::string() : "expected the sub-flow's path";
}

std::string checkRepeat(const YAML::Node& node) {
    if (!node || !node.IsMap()) return "expected {times: N, commands: [steps]}";
    if (auto problem = checkKeys(node, {"times", "commands"}); !problem.empty()) return problem;
    if (!node["times"]) return "expected {times: N, commands: [steps]}";
    if (auto problem = checkWhole(node["times"], "times", 0, kMostRepeats); !problem.empty()) return problem;
    const YAML::Node& commands = node["commands"];
    if (!commands || !commands.IsSequence() || commands.size() == 0)
        return "commands must be a list of one step or more";
    return {};
}

std::string checkDrag(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["direction"])
        return "expected {…SELECTOR, direction: up|down|left|right}";
    const YAML::Node& direction = node["direction"];
    static const std::array<std::string, 4> directions = {"up", "down", "left", "right"};
    if (!direction.IsScalar() ||
        std::find(directions.begin(), directions.end(), direction.Scalar()) == directions.end())
        return "direction must be up, down, left or right";
    if (node["distance"])
        if (auto problem = checkNumber(node["distance"], "distance in points", 1, kLongestDrag);
            !problem.empty())
            return problem;
    return checkSelector(node, {"direction", "distance"});
}

std::string checkLongPress(const YAML::Node& node) {
    if (node && node.IsMap() && node["duration"])
        if (auto problem = checkNumber(node["duration"], "duration in seconds", 0, kLongestPress);
            !problem.empty())
            return problem;
    return checkSelector(node, {"duration"});
}

std::string checkKey(const YAML::Node& node) {
    if (!node || !node.IsScalar() || !platform::keyNamed(node.Scalar()))
        return "expected a key such as Left, Shift+Left, Escape, Backspace, Return, Ctrl+A or 5";
    return {};
}

using Nested = StepDefinition::Nested;

const StepDefinition kSteps[] = {
    {"tapOn", "SELECTOR",
     "taps the centre of the matched view through real hit-testing; fails when the view is hidden or off "
     "screen, or "
     "when the view hit there is neither it, one of its descendants nor one of its ancestors",
     checkPlainSelector, &FlowRunner::tapOn},
    {"longPressOn", "SELECTOR or {…SELECTOR, duration: S}",
     "holds a finger on the matched view for S seconds (1 by default), then lifts it", checkLongPress,
     &FlowRunner::longPressOn},
    {"tapBackground", "`{}`", "taps a point of the top screen's root view that no subview covers",
     checkNothing, &FlowRunner::tapBackground},
    {"swipe", "`{…SELECTOR, direction: D, distance: P}`",
     "drags a finger from the matched view's centre P points (200 by default) up, down, left or right, "
     "through the "
     "touch path",
     checkDrag, &FlowRunner::swipe},
    {"scroll", "`{…SELECTOR, direction: D, distance: P}`",
     "scrolls the matched view's content by P points (200 by default) so that what lies in direction D comes "
     "into "
     "view: a swipe the other way",
     checkDrag, &FlowRunner::scroll},
    {"inputText", "`\"text\"`",
     "types into the focused text field one character at a time, each through the field's delegate",
     checkText, &FlowRunner::inputText},
    {"eraseText", "N", "N backspaces in the focused field, each erasing the character before the caret",
     checkBackspaces, &FlowRunner::eraseText},
    {"pressKey", "KEY",
     "presses a key as the window routes it: in a focused field its editing keys (`Left`, `Shift+Left`, "
     "`Home`, `End`, `Backspace`, `Delete`, `Return`, `Ctrl+A`/`C`/`X`/`V`); then keyboard focus (`Tab`, "
     "`Shift+Tab`, `Space`, `Return`, the arrows); then `Left`/`Right` on a screen's slider and `Escape` on a "
     "sheet; else the control on screen whose key equivalent it is (a keypad's digits, `.` and `Backspace`, "
     "`Return` for a keypad screen's main button). A key pressed while a screen moves waits for the end of "
     "the movement",
     checkKey, &FlowRunner::pressKey},
    {"setClipboard", "`\"text\"`",
     "puts the text on the system clipboard, as another program would (for Ctrl+V)", checkText,
     &FlowRunner::setClipboard},
    {"setSlider", "`{…SELECTOR, value: V}`",
     "sets the slider to V as a drag would, then sends its change action", checkSlider,
     &FlowRunner::setSlider},
    {"selectTab", "N", "taps tab N of the tab bar", checkTabIndex, &FlowRunner::selectTab},
    {"wait", "SECONDS", "advances the clock, running due work, animations and transitions", checkSeconds,
     &FlowRunner::wait},
    {"assertScreen", "CLASS", "the screen that receives touches is of that class", checkName,
     &FlowRunner::assertScreen},
    {"assertVisible", "SELECTOR", "a matching view is shown on screen", checkPlainSelector,
     &FlowRunner::assertVisible},
    {"assertNotVisible", "SELECTOR", "no matching view is shown on screen", checkPlainSelector,
     &FlowRunner::assertNotVisible},
    {"assertText", "`{…SELECTOR, text: \"…\"}`", "the matched view shows exactly that text", checkAssertText,
     &FlowRunner::assertText},
    {"assertTabImages", "`{index: N, normal: \"…\", selected: \"…\"}`",
     "tab N's images: a named image by its asset name, a drawn one by the text drawn into it (such as "
     "\"$25\"); \"\" "
     "for none",
     checkTabImages, &FlowRunner::assertTabImages},
    {"screenshot", "PATH or `{path: PATH, scale: S}`",
     "writes a PNG of the window at S pixels per point (1 by default, 0.25 to 4); a relative PATH is taken "
     "from the flow's folder in `--output`, or in a temporary folder that the run names at its end, which it "
     "may not leave (an absolute PATH, `..` out of it or a link on the way is an error); missing folders are "
     "made",
     checkScreenshot, &FlowRunner::screenshot},
    {"assertScreenshot", "REF or `{path: REF, scale: S, tolerance: T}`",
     "compares the window drawn at scale S (1 by default) with the reference PNG REF (relative to the flow's "
     "file): "
     "at most the share T (0 by default) of pixels may differ; on a mismatch writes REF's name with "
     "`.actual.png` and `.diff.png` into the flow's folder in `--output` or the temporary one. `orvalo flow "
     "--update-references` writes the references instead",
     checkAssertScreenshot, &FlowRunner::assertScreenshot},
    {"assertInvariants", "`{}`",
     "what the monkey checks after every event holds: no screen is left without a way on, and the app's own "
     "checks (an account of the money kept from what the flow pressed and what the screens said, against the "
     "balance, the messages, home and its tab icon; and the app's ledger)",
     checkNothing, &FlowRunner::assertInvariants},
    {"assertFocused", "`\"name\"`",
     "the element the keyboard has focused has that accessibility label; `\"\"` when nothing has focus",
     checkText, &FlowRunner::assertFocused},
    {"assertAccessible", "`{}`",
     "the screen on top passes the accessibility audit: every interactive element has a name and a 44 × 44 "
     "point target, text contrasts 4.5:1 with what is behind it (3:1 from 18 points), and the Tab key reaches "
     "every control; known exceptions the app registers are allowed",
     checkNothing, &FlowRunner::assertAccessible},
    {"dump", "`{}`", "prints the top screen's view tree as JSON lines, then the tab bar", checkNothing,
     &FlowRunner::dump},
    {"runFlow", "FILE",
     "runs the steps of another flow file (relative to this one; a list of steps without a header) in this "
     "flow's "
     "app",
     checkRunFlow, &FlowRunner::runFlow, Nested::File},
    {"repeat", "`{times: N, commands: [STEPS]}`", "runs the steps N times", checkRepeat, &FlowRunner::repeat,
     Nested::Commands},
};

} // namespace

std::span<const StepDefinition> flowSteps() {
    return kSteps;
}

const StepDefinition* findFlowStep(std::string_view name) {
    for (const StepDefinition& step : kSteps)
        if (name == step.name) return &step;
    return nullptr;
}

void writeStepReference(std::ostream& out, const std::vector<std::string>& only) {
    out << "| step | argument | what it does |\n|---|---|---|\n";
    for (const StepDefinition& step : kSteps)
        if (only.empty() || std::find(only.begin(), only.end(), step.name) != only.end())
            out << "| `" << step.name << "` | " << step.argument << " | " << step.help << " |\n";
}

// Running.

FlowRunner::FlowRunner(HeadlessHost& host, std::ostream& out, FlowRunOptions options)
    : m_host(host), m_out(out), m_options(std::move(options)) {}

std::string FlowRunner::run(const Flow& flow) {
    m_flow = &flow;
    return runSteps(flow.steps);
}

std::string FlowRunner::runSteps(const std::vector<FlowStep>& steps) {
    for (const FlowStep& step : steps) {
        m_failed = nullptr;
        std::string failure = (this->*step.definition->run)(step);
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

std::shared_ptr<UIView> FlowRunner::findOne(const YAML::Node& node, const std::vector<std::string>& extraKeys,
                                            std::string& error) const {
    auto selector = parseSelector(node, extraKeys, error);
    if (!selector) return nullptr;
    auto top = topScreen();
    std::shared_ptr<UIView> root = top ? top->view() : std::shared_ptr<UIView>(window());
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

std::optional<fs::path> FlowRunner::outputPath(const fs::path& path, std::string& why) const {
    if (!m_options.outputDirectory || !m_flow) return path;
    return pathInside(*m_options.outputDirectory / m_flow->path.stem(), path, why);
}

namespace {

std::string writePicture(const Bitmap& picture, const fs::path& path) {
    return writeInPlace(path, [&](const std::string& file, std::string& error) { return picture.writePNG(file, &error); });
}

} // namespace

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
    double duration =
        step.argument.IsMap() ? readNumber(step.argument["duration"]).value_or(kDefaultPress) : kDefaultPress;
    auto w = window();
    w->sendTouchBegan(*point, m_host.clock().now());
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
    CGPoint end{std::clamp(start->x + along.x * distance, bounds.minX(), bounds.maxX() - 1),
                std::clamp(start->y + along.y * distance, bounds.minY(), bounds.maxY() - 1)};
    w->sendTouchBegan(*start, m_host.clock().now());
    for (int i = 1; i <= kDragMoves; ++i) {
        m_host.advance(kFrame);
        double f = static_cast<double>(i) / kDragMoves;
        w->sendTouchMoved({start->x + (end.x - start->x) * f, start->y + (end.y - start->y) * f},
                          m_host.clock().now());
    }
    w->sendTouchEnded(end, m_host.clock().now());
    m_host.settle();
    return {};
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
        m_host.settle();
    }
    return {};
}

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
    if (window()->sendKey(*key, m_host.clock().now()) == UIKeyDelivery::Ignored)
        return "nothing took the key " + step.argument.Scalar() + " on " +
               (topScreen() ? topScreen()->className() : std::string("the window"));
    m_host.settle();
    return {};
}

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
    if (!isEffectivelyVisible(*slider, window()->bounds())) return describeView(*view) + " is not visible";
    slider->setValueAsUserDrag(*readNumber(step.argument["value"]));
    m_host.settle();
    return {};
}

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

std::string FlowRunner::assertScreen(const FlowStep& step) {
    auto top = topScreen();
    std::string actual = top ? top->className() : "none";
    if (actual != step.argument.Scalar()) return "expected " + step.argument.Scalar() + ", found " + actual;
    return {};
}

std::string FlowRunner::assertVisible(const FlowStep& step) {
    std::string error;
    auto selector = parseSelector(step.argument, {}, error);
    auto top = topScreen();
    std::shared_ptr<UIView> root = top ? top->view() : std::shared_ptr<UIView>(window());
    for (auto& view : findViews(root, *selector))
        if (isEffectivelyVisible(*view, window()->bounds())) return {};
    return "nothing matching " + selector->describe() + " is visible";
}

std::string FlowRunner::assertNotVisible(const FlowStep& step) {
    std::string error;
    auto selector = parseSelector(step.argument, {}, error);
    auto top = topScreen();
    std::shared_ptr<UIView> root = top ? top->view() : std::shared_ptr<UIView>(window());
    for (auto& view : findViews(root, *selector))
        if (isEffectivelyVisible(*view, window()->bounds())) return describeView(*view) + " is visible";
    return {};
}

std::string FlowRunner::assertText(const FlowStep& step) {
    std::string expected = step.argument["text"].Scalar();
    std::string error;
    auto view = findOne(step.argument, {"text"}, error);
    if (!view) return error;
    auto actual = displayedText(*view);
    if (!actual) return describeView(*view) + " shows no text";
    if (*actual != expected) return "expected " + inQuotes(expected) + ", found " + inQuotes(*actual);
    return {};
}

std::string FlowRunner::assertTabImages(const FlowStep& step) {
    long index = *readWhole(step.argument["index"]);
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(window()->rootViewController());
    if (!tabs) return "the window's root is not a tab bar controller";
    auto controllers = tabs->viewControllers();
    if (index >= static_cast<long>(controllers.size())) return "there is no tab " + std::to_string(index);
    auto item = controllers[static_cast<size_t>(index)]->tabBarItem();
    for (const char* which : {"normal", "selected"}) {
        if (!step.argument[which]) continue;
        std::string expected = step.argument[which].Scalar();
        std::string actual =
            imageDescription(std::string(which) == "normal" ? item->image() : item->selectedImage());
        if (actual != expected)
            return std::string(which) + " image: expected " + inQuotes(expected) + ", found " +
                   inQuotes(actual);
    }
    return {};
}

std::string FlowRunner::screenshot(const FlowStep& step) {
    const YAML::Node& argument = step.argument;
    fs::path path = argument.IsScalar() ? argument.Scalar() : argument["path"].Scalar();
    double scale = argument.IsMap() ? readNumber(argument["scale"]).value_or(1) : 1;
    std::string why;
    auto target = outputPath(path, why);
    if (!target) return why;
    return writePicture(*m_host.render(scale), *target);
}

std::string FlowRunner::assertScreenshot(const FlowStep& step) {
    const YAML::Node& argument = step.argument;
    fs::path reference = argument.IsScalar() ? argument.Scalar() : argument["path"].Scalar();
    if (reference.is_relative()) reference = step.file.parent_path() / reference;
    double scale = argument.IsMap() ? readNumber(argument["scale"]).value_or(1) : 1;
    double tolerance = argument.IsMap() ? readNumber(argument["tolerance"]).value_or(0) : 0;
    auto actual = m_host.render(scale);
    if (m_options.updateReferences) return writePicture(*actual, reference);

    // Pictures of a mismatch go beside the reference, or into the flow's output folder.
    std::string stem = reference.stem().string(), why;
    bool beside = !m_options.outputDirectory || !m_flow;
    auto actualPath = beside ? reference.parent_path() / (stem + ".actual.png") : outputPath(stem + ".actual.png", why);
    auto diffPath = beside ? reference.parent_path() / (stem + ".diff.png") : outputPath(stem + ".diff.png", why);
    if (!actualPath || !diffPath) return why;

    std::string error;
    auto expected = Bitmap::readPNG(reference.string(), scale, &error);
    if (!expected) return "cannot read the reference " + error;
    if (expected->width() != actual->width() || expected->height() != actual->height()) {
        std::string written = writePicture(*actual, *actualPath);
        return "the reference " + reference.string() + " is " + std::to_string(expected->width()) + " × " +
               std::to_string(expected->height()) + " pixels, the window at scale " + shortestText(scale) +
               " is " + std::to_string(actual->width()) + " × " + std::to_string(actual->height()) +
               (written.empty() ? "; wrote " + actualPath->string() : "; " + written);
    }
    ImageDifference difference = compareImages(*expected, *actual);
    if (difference.share() <= tolerance) return {};
    std::string written = writePicture(*actual, *actualPath);
    if (written.empty()) written = writePicture(*difference.diff, *diffPath);
    char share[32];
    std::snprintf(share, sizeof share, "%.3f %%", difference.share() * 100);
    return std::to_string(difference.differing) + " of " + std::to_string(difference.total) + " pixels (" +
           share + ") differ from " + reference.string() + " (tolerance " + shortestText(tolerance) + ")" +
           (written.empty() ? "; wrote " + actualPath->string() + " and " + diffPath->string()
                            : "; " + written);
}

std::string FlowRunner::assertInvariants(const FlowStep&) {
    return checkInvariants(*window(), m_options.checks);
}

std::string FlowRunner::assertFocused(const FlowStep& step) {
    auto focused = window()->keyboardFocus().focused();
    std::string actual = focused ? (*focused)->accessibilityLabel().value_or("") : "";
    const std::string& expected = step.argument.Scalar();
    if (actual == expected) return {};
    if (!focused) return "expected focus on " + inQuotes(expected) + ", but nothing has focus";
    return "expected focus on " + inQuotes(expected) + ", found it on " + inQuotes(actual);
}

std::string FlowRunner::assertAccessible(const FlowStep&) {
    auto findings = auditScreen(*window());
    std::erase_if(findings, [](const AccessibilityFinding& finding) { return finding.known != nullptr; });
    if (findings.empty()) return {};
    return std::to_string(findings.size()) + " finding" + (findings.size() == 1 ? "" : "s") + " on " +
           (topScreen() ? topScreen()->className() : std::string("the window")) + ":\n" + describeFindings(findings);
}

std::string FlowRunner::dump(const FlowStep&) {
    dumpViewTree(*window(), m_out);
    return {};
}

std::string FlowRunner::runFlow(const FlowStep& step) {
    std::string failure = runSteps(step.steps);
    if (!failure.empty()) m_failed = &step;
    return failure;
}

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

std::string applyFlowHeader(const Flow& flow, double& wallStart) {
    if (flow.seed) seedRandomSource(*flow.seed);
    auto at = [&](int line, const char* key, const std::string& what) {
        return flow.path.string() + ":" + std::to_string(line) + ": " + key + ": " + what;
    };
    if (flow.locale)
        if (std::string error = setUserLocale(*flow.locale); !error.empty())
            return at(flow.localeLine, "locale", error);
    if (flow.timeZone)
        if (std::string error = setUserTimeZone(*flow.timeZone); !error.empty())
            return at(flow.timeZoneLine, "timeZone", error);
    if (flow.now) {
        auto date = parseISODateTime(*flow.now);
        if (!date)
            return at(flow.nowLine, "now",
                      "'" + *flow.now + "' is not an ISO date-time such as 2026-12-14T09:30:00");
        wallStart = *date;
    }
    return {};
}

namespace {

// Runs one flow in this process; returns its exit status.
int runOneFlow(const std::string& file, const std::string& delegateClassName, std::ostream& out,
               std::ostream& err, const FlowRunOptions& options) {
    std::string error;
    auto flow = parseFlow(file, error);
    double wallStart = 0;
    if (flow) error = applyFlowHeader(*flow, wallStart);
    if (flow && error.empty()) {
        HeadlessHost host(wallStart);
        host.launch(delegateClassName);
        auto checks = makeMonkeyChecks();
        FlowRunOptions withChecks = options;
        withChecks.checks = checks.get();
        FlowRunner runner(host, out, withChecks);
        error = runner.run(*flow);
    }
    if (error.empty()) return 0;
    err << error << "\n";
    return 1;
}

void writeAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The last line of a text: what failed, or why a flow's process stopped.
std::string lastLine(const std::string& text) {
    std::size_t end = text.find_last_not_of("\n");
    if (end == std::string::npos) return {};
    std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end + 1 - (start == std::string::npos ? 0 : start + 1));
}

} // namespace

int runFlowFiles(const std::vector<std::string>& files, const std::string& delegateClassName,
                 std::ostream& out, std::ostream& err, const FlowFilesOptions& filesOptions) {
    // Without an output folder the pictures go to a new temporary one, never into the working
    // directory (often a checkout), and the last line says where.
    FlowFilesOptions options = filesOptions;
    std::optional<fs::path> temporary;
    if (!options.run.outputDirectory) {
        std::string pattern = (fs::temp_directory_path() / "orvalo-flow-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            err << pattern << ": cannot make a folder for the pictures: " << std::strerror(errno) << "\n";
            return 1;
        }
        temporary = options.run.outputDirectory = pattern;
    }
    std::vector<FlowResult> results;
    for (const std::string& file : files) {
        FlowResult result;
        result.file = file;
        out.flush();
        err.flush();
        std::fflush(nullptr);
        auto started = std::chrono::steady_clock::now();
        // Each flow runs in its own process, so it starts from a freshly launched app and a fault
        // that stops the app fails only that flow. Its error output comes back through a pipe, so
        // that the report can quote it.
        // What failed comes back through a pipe of its own: a checker run at the child's exit may
        // still write to the error output after it.
        int pipeEnds[2];
        int messageEnds[2] = {-1, -1};
        pid_t child = pipe(pipeEnds) == 0 && pipe(messageEnds) == 0 ? fork() : -1;
        if (child < 0) {
            for (int end : {pipeEnds[0], pipeEnds[1], messageEnds[0], messageEnds[1]})
                if (end >= 0) close(end);
            result.outcome = FlowResult::Outcome::Crashed;
            result.message = file + ": cannot start: " + std::strerror(errno);
            err << result.message << "\n";
            results.push_back(result);
            continue;
        }
        if (child == 0) {
            close(pipeEnds[0]);
            close(messageEnds[0]);
            dup2(pipeEnds[1], STDERR_FILENO);
            close(pipeEnds[1]);
            std::ostringstream failure;
            int status = runOneFlow(file, delegateClassName, out, failure, options.run);
            std::cerr << failure.str();
            writeAll(messageEnds[1], failure.str());
            close(messageEnds[1]);
            out.flush();
            std::cerr.flush();
            std::exit(status);
        }
        close(pipeEnds[1]);
        close(messageEnds[1]);
        auto outputs = readUntilClosed({pipeEnds[0], messageEnds[0]});
        const std::string& written = outputs[0];
        const std::string& reported = outputs[1];
        err << written;
        int status = 0;
        waitpid(child, &status, 0);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            results.push_back(result);
            continue;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
            result.outcome = FlowResult::Outcome::Failed;
            result.message = lastLine(reported);
        } else {
            result.outcome = FlowResult::Outcome::Crashed;
            std::string how = WIFSIGNALED(status)
                                  ? "the app crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                  : "the app stopped (status " + std::to_string(WEXITSTATUS(status)) + ")";
            err << file << ": " << how << "\n";
            std::string said = lastLine(written);
            result.message = file + ": " + how + (said.empty() ? "" : ": " + said);
        }
        results.push_back(result);
    }
    long failures = std::count_if(results.begin(), results.end(),
                                  [](auto& r) { return r.outcome != FlowResult::Outcome::Passed; });
    std::string pictures;
    if (temporary) {
        std::error_code ec;
        if (fs::is_empty(*temporary, ec))
            fs::remove(*temporary, ec);
        else
            pictures = "; pictures in " + temporary->string();
    }
    if (files.size() == 1 && !failures)
        out << files.front() << ": passed" << pictures << "\n";
    else
        out << (static_cast<long>(files.size()) - failures) << " passed, " << failures << " failed" << pictures
            << "\n";
    if (options.junitReport) {
        std::ofstream report(*options.junitReport, std::ios::binary);
        writeJUnitReport(report, results);
        if (!report) {
            err << options.junitReport->string() << ": cannot write the report\n";
            return 1;
        }
    }
    return failures ? 1 : 0;
}

} // namespace platform

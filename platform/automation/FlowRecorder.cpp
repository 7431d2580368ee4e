#include "platform/automation/FlowRecorder.h"

#include "platform/automation/Flow.h"
#include "platform/automation/FlowSteps.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/tap_steps.h"
#include "platform/foundation/user_settings.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// A press held this long without moving is a long press.
constexpr double kLongPress = 0.6;
// Room kept in the file for the comment that says why a recording stopped.
constexpr std::uintmax_t kReservedBytes = 256;
constexpr long kReservedValues = 16;

// Whole milliseconds as a flow writes seconds: "0.35", "2", "0.005".
std::string secondsText(long milliseconds) {
    std::string text = std::to_string(milliseconds / 1000);
    if (long part = milliseconds % 1000) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03ld", part);
        std::string digits = fraction;
        while (digits.back() == '0')
            digits.pop_back();
        text += digits;
    }
    return text;
}

// Milliseconds from seconds, rounded up: a step replays at its moment or just after it.
long millisecondsAfter(double seconds) {
    return static_cast<long>(std::ceil(seconds * 1000 - 1e-6));
}

// How many YAML values (what the flow reader counts, Flow.h) a line of a flow holds: a step
// "- name: argument" holds its map, its name and its argument's values; a header line its key
// and value; a comment none.
long valuesIn(const std::string& line) {
    if (line.empty() || line.front() == '#') return 0;
    if (line == "---") return 1; // the list of steps
    std::function<long(const YAML::Node&)> count = [&](const YAML::Node& node) {
        long values = 1;
        if (node.IsSequence())
            for (const auto& item : node)
                values += count(item);
        else if (node.IsMap())
            for (const auto& entry : node)
                values += count(entry.first) + count(entry.second);
        return values;
    };
    try {
        // Less the list or map that the line alone makes, which the file holds once.
        return count(YAML::Load(line)) - 1;
    } catch (const YAML::Exception&) {
        return kMaximumFlowValues;
    }
}

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

struct FlowRecorder::Touch {
    CGPoint start;
    double began = 0;
    std::optional<std::string> tap;   // the step a tap here would be
    std::weak_ptr<UISlider> slider;   // a drag on a slider sets its value
    std::weak_ptr<UIControl> control; // one on another control acts where the finger lifts
};

std::shared_ptr<FlowRecorder> FlowRecorder::create(const fs::path& path, double wallStart,
                                                   std::string& error) {
    std::error_code ec;
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (path.filename().empty() || fs::is_directory(path, ec)) {
        error = path.string() + ": is a folder, not a file";
        return nullptr;
    }
    if (!fs::is_directory(folder, ec) || access(folder.c_str(), W_OK | X_OK) != 0) {
        error = path.string() + ": cannot be written (" +
                (fs::is_directory(folder, ec) ? "its folder is not writable" : "no such folder") + ")";
        return nullptr;
    }
    return std::shared_ptr<FlowRecorder>(new FlowRecorder(path, wallStart));
}

FlowRecorder::FlowRecorder(fs::path path, double wallStart)
    : m_path(std::move(path)), m_wallStart(wallStart) {}

FlowRecorder::~FlowRecorder() {
    finish();
}

bool FlowRecorder::open() {
    // A new file beside the named one, which stays as it is until the recording is whole.
    std::string name = m_path.string() + ".XXXXXX";
    int fd = mkstemp(name.data());
    if (fd >= 0) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        m_file = fdopen(fd, "w");
        if (!m_file) close(fd);
    }
    if (!m_file) {
        std::fprintf(stderr, "orvalo: --record: %s: cannot be written: %s; nothing is recorded\n",
                     m_path.c_str(), std::strerror(errno));
        if (fd >= 0) unlink(name.c_str());
        m_stopped = true;
        return false;
    }
    m_partial = name;
    for (const std::string& line :
         {std::string("# Recorded by orvalo --record; replay it with orvalo flow."),
          "locale: " + yamlQuoted(userLocaleName()), "timeZone: " + yamlQuoted(userTimeZoneIdentifier()),
          "now: " + yamlQuoted(isoDateTimeText(m_wallStart)), std::string("---"),
          // The launch's first turn of the main queue, which builds the tabs, comes before any input.
          std::string("- wait: 0.1")})
        write(line);
    ++m_values; // the header's map
    return true;
}

bool FlowRecorder::write(const std::string& line) {
    const bool reserved = startsWith(line, "# ");
    const std::uintmax_t bytes = line.size() + 1;
    if (m_bytes + bytes + (reserved ? 0 : kReservedBytes) > kLargestFlowFile) return false;
    const long values = valuesIn(line);
    if (m_values + values + (reserved ? 0 : kReservedValues) > kMaximumFlowValues) return false;
    // A line at a time, handed to the system at once, so that a crash leaves whole lines.
    std::fputs((line + "\n").c_str(), m_file);
    std::fflush(m_file);
    m_bytes += bytes;
    m_values += values;
    return true;
}

void FlowRecorder::stop(const std::string& why) {
    if (m_stopped) return;
    m_stopped = true;
    m_touch.reset();
    if (m_file) write("# The recording stops here: " + why + ".");
    std::fprintf(stderr, "orvalo: --record: %s: the recording stops: %s\n", m_path.c_str(), why.c_str());
}

bool FlowRecorder::step(UIWindow* window, double time, const std::string& line, long replayMilliseconds) {
    if (m_stopped || m_finished) return false;
    if (!m_file && !open()) return false;
    if (window) noteScreen(*window);
    // The replay's clock is brought to the step's moment: never behind it, so that nothing
    // the app did by then (a screen that stopped moving, a timer) has yet to happen in the
    // replay, and no time is lost between quick steps.
    if (!m_origin) m_origin = time;
    long due = millisecondsAfter(time - *m_origin);
    if (due > m_replayed) {
        if (!write("- wait: " + secondsText(due - m_replayed))) {
            stop("the file would be longer than a flow may be");
            return false;
        }
        m_replayed = due;
    }
    if (!line.empty() && !write(line)) {
        stop("the next step would make the file longer than a flow may be");
        return false;
    }
    m_replayed += replayMilliseconds;
    return true;
}

void FlowRecorder::noteScreen(UIWindow& window) {
    auto top = window.topViewController();
    std::string screen = top ? top->className() : "";
    if (screen == m_screen) return;
    m_screen = screen;
    write("# " + screen);
}

void FlowRecorder::touchWillBegin(UIWindow& window, CGPoint point, double time) {
    m_touch.reset();
    // A touch during a transition reaches nothing, and a replay has nothing to repeat.
    if (m_stopped || TransitionCoordinator::shared().isTransitionRunning()) return;
    auto touch = std::make_unique<Touch>();
    touch->start = point;
    touch->began = time;
    touch->tap = tapStep(window, point);
    auto hit = window.hitTest(point, nullptr);
    for (auto view = hit; view; view = view->superviewPointer())
        if (auto slider = std::dynamic_pointer_cast<UISlider>(view)) touch->slider = slider;
    touch->control = std::dynamic_pointer_cast<UIControl>(hit);
    m_touch = std::move(touch);
}

void FlowRecorder::touchWillEnd(UIWindow& window, CGPoint point, double time, bool cancelled) {
    auto touch = std::move(m_touch);
    if (!touch || cancelled || !touch->tap) return;
    // A transition that started under the finger takes the touch away from the app.
    if (TransitionCoordinator::shared().isTransitionRunning()) return;
    const std::string& tap = *touch->tap;
    // Taps act as the finger lifts, and are replayed then.
    if (startsWith(tap, "selectTab: ")) {
        // A tab is chosen only where the finger lifts on the tab it pressed.
        if (tapStep(window, point) == tap) step(&window, time, "- " + tap);
        return;
    }
    if (!startsWith(tap, "tapOn: ")) {
        step(&window, time, "- " + tap);
        return;
    }
    // The selector without its closing brace, to add the step's own keys.
    std::string open = tap.substr(std::string("tapOn: ").size());
    open.pop_back();
    double dx = point.x - touch->start.x, dy = point.y - touch->start.y;
    if (auto slider = touch->slider.lock()) {
        // The shortest digits that read back as the same value.
        char value[32];
        char* end = std::to_chars(value, value + sizeof value, slider->value()).ptr;
        step(&window, time, "- setSlider: " + open + ", value: " + std::string(value, end) + "}");
    } else if (std::hypot(dx, dy) >= UIScrollView::dragThreshold) {
        bool across = std::abs(dx) > std::abs(dy);
        const char* direction = across ? (dx < 0 ? "left" : "right") : (dy < 0 ? "up" : "down");
        double distance = std::round(std::max(std::abs(dx), std::abs(dy)));
        if (auto control = touch->control.lock()) {
            // A control acts on a drag as on a tap where the finger lifts inside it, and not at
            // all where it lifts outside: a replayed drag, from the control's centre, must leave it.
            if (control->pointInside(control->convertPointFromView(point, nullptr), nullptr)) {
                step(&window, time, "- " + tap);
                return;
            }
            CGRect bounds = control->bounds();
            distance = std::max(distance, std::ceil((across ? bounds.width() : bounds.height()) / 2) + 1);
        }
        // A drag replays from the view's centre and stops at the window's edge, so one longer
        // than a flow's longest (in a window made tiny, a short move is many points) is the same.
        distance = std::clamp(distance, 1.0, kLongestDrag);
        step(&window, touch->began,
             "- swipe: " + open + ", direction: " + direction +
                 ", distance: " + std::to_string(std::lround(distance)) + "}",
             std::lround(kDragMoves * kFrame * 1000));
    } else if (time - touch->began >= kLongPress) {
        long held = std::min(millisecondsAfter(time - touch->began), std::lround(kLongestPress * 1000));
        step(&window, touch->began, "- longPressOn: " + open + ", duration: " + secondsText(held) + "}",
             held);
    } else {
        step(&window, time, "- " + tap);
    }
}

void FlowRecorder::textWillBeTyped(UIWindow& window, const std::string& text, double time) {
    step(&window, time, "- inputText: " + yamlQuoted(text));
}

void FlowRecorder::keyWasPressed(UIWindow& window, const UIKey& key, bool taken, double time) {
    if (!taken || m_stopped) return;
    std::string name = nameOfKey(key);
    auto named = keyNamed(name);
    if (!named || named->code != key.code || named->modifierFlags != key.modifierFlags) {
        if (m_file) stop("the app took the key " + name + ", which a flow cannot name");
        return;
    }
    // A paste takes the clipboard's text, which the replay is given first.
    const bool editing = window.editingField() != nullptr;
    if (editing && name == "Ctrl+V") {
        auto text = UIPasteboard::generalPasteboard().string();
        if (text != m_clipboard && !step(&window, time, "- setClipboard: " + yamlQuoted(text.value_or(""))))
            return;
        m_clipboard = text;
    }
    if (!step(&window, time, "- pressKey: " + yamlQuoted(name))) return;
    if (editing && (name == "Ctrl+C" || name == "Ctrl+X"))
        m_clipboard = UIPasteboard::generalPasteboard().string();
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
    for (const auto& view : viewsInTree(root)) {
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
    // A session that recorded nothing leaves the file as it was; one that stopped early cannot
    // say where a replay ends.
    if (!m_file || m_stopped || !step(nullptr, time, "")) return finish();
    // The window as its next frame would show it: input handled in the same burst as the close
    // (a letter typed, then Ctrl+Q) may have left a table to reload at the next layout, which a
    // replay's step lays out before the recording's assertions read it.
    window.layoutIfNeeded();
    auto top = window.topViewController();
    if (top && write("# Where the recording ended.") && write("- assertScreen: " + top->className())) {
        auto root = top->view();
        std::vector<std::shared_ptr<UIView>> shown;
        collectTexts(root, shown);
        for (auto& view : shown) {
            ViewSelector byOutlet;
            byOutlet.id = view->outletName();
            if (findViews(root, byOutlet).size() != 1) continue;
            if (!write("- assertText: {id: " + yamlQuoted(view->outletName()) +
                       ", text: " + yamlQuoted(*displayedText(*view)) + "}"))
                write("# " + view->outletName() +
                      "'s text is left out: the file would be longer than a flow may be.");
        }
        for (const std::string& step : mainLabelSteps(window, root))
            write(step);
    }
    finish();
}

void FlowRecorder::finish() {
    if (m_finished) return;
    m_finished = true;
    m_touch.reset();
    if (!m_file) return;
    bool written = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!written || std::rename(m_partial.c_str(), m_path.c_str()) != 0)
        std::fprintf(stderr, "orvalo: --record: %s: cannot be replaced (%s); the recording is in %s\n",
                     m_path.c_str(), std::strerror(errno), m_partial.c_str());
}

} // namespace platform

#include "platform/automation/Monkey.h"

#include "platform/automation/Flow.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/ViewDump.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/tap_steps.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/user_settings.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIScrollView.h"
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
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// A static inside the function is built at its first use, so the maker can be set even while other
// files' globals are being initialised.
std::function<std::unique_ptr<MonkeyChecks>()>& checksMaker() {
    static std::function<std::unique_ptr<MonkeyChecks>()> make;
    return make;
}

// Every run starts from the same wall clock and language, so a reproducer replays as it failed.
std::string header(std::uint64_t seed) {
    return "locale: en_US\ntimeZone: UTC\nnow: 2026-12-14T09:30:00\nseed: " + std::to_string(seed) +
           "\n---\n";
}

// What people type and paste: plain words, the contact search's terms, separators, accents
// built both ways, emoji sequences, right-to-left text, invisible joiners and a long paste.
const std::vector<std::string>& texts() {
    // The "b" after the joiner stands in a literal of its own because a hex escape takes in every
    // hex digit that follows it.
    static const std::vector<std::string> pool = {
        "ve",
        "VE",
        "v e",
        "Nilo,",
        "ko",
        "zz",
        ",",
        " ",
        "Veska,Torvel,",
        "12.5",
        "0",
        "\xC3\xA9",                                     // é, one code point
        "e\xCC\x81",                                    // e and a combining acute
        "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",             // a flag
        "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", // a joined family
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",             // Hebrew
        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",     // Arabic
        "a\xE2\x80\x8D"
        "b", // a zero-width joiner
        std::string(300, 'x'),
    };
    return pool;
}

// What a person types of a text: a long one only in part, as a long word; whole, it arrives by
// pasting. (Typed a character at a time, each one laid out, the long paste cost the monkey more
// than all else it does.)
std::string typed(const std::string& text) {
    constexpr std::size_t kLongestTyped = 32;
    bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return text.size() <= kLongestTyped || !ascii ? text : text.substr(0, kLongestTyped);
}

const std::array<const char*, 20> kKeys = {"0",      "1",         "2",      "5",      "9",
                                           ".",      "Backspace", "Left",   "Right",  "Escape",
                                           "Home",   "End",       "Delete", "Return", "Shift+Left",
                                           "Ctrl+A", "Ctrl+C",    "Ctrl+X", "Ctrl+V", "Shift+Right"};

class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : m_random(seed) {}

    // The next event for the app as it stands, as a flow step; nothing when the kind drawn has
    // nothing to act on now. The app's checks, when it has them, may favour some controls.
    std::optional<std::string> next(UIWindow& window, MonkeyChecks* checks) {
        if (!m_typing.empty()) {
            std::string key = std::move(m_typing.front());
            m_typing.pop_front();
            return key;
        }
        auto top = window.topViewController();
        if (!top) return std::nullopt;
        std::vector<Target> targets = controlsOn(window, *top);
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(window.rootViewController()))
            tabsOn(window, *tabs, targets);
        // While a screen moves, or shows nothing to press (a spinner at work), input lands on it
        // now and then, but mostly the monkey lets it go on.
        const bool moving = TransitionCoordinator::shared().isTransitionRunning();
        int roll = (moving || targets.empty()) && pick(2) == 0 ? 99 : pick(100);
        if (roll < 40) return tapOne(window, targets, checks);
        if (roll < 52)
            return tapStep(
                window, {uniform(0, window.bounds().width() - 1), uniform(0, window.bounds().height() - 1)});
        if (roll < 56)
            return window.backdropPoint() ? std::optional<std::string>("tapBackground: {}") : std::nullopt;
        if (roll < 64) return drag(window, *top);
        if (roll < 72) return "inputText: " + yamlQuoted(typed(texts()[pick(texts().size())]));
        if (roll < 75) return "setClipboard: " + yamlQuoted(texts()[pick(texts().size())]);
        if (roll < 79) return "eraseText: " + std::to_string(1 + pick(4));
        if (roll < 84 && !moving) return typeNumber();
        if (roll < 90) return std::string("pressKey: ") + yamlQuoted(kKeys[pick(kKeys.size())]);
        // Waits: mostly short, so that many taps land while screens move; now and then long.
        double seconds = pick(10) == 0 ? uniform(3, 40) : uniform(0, 1.2);
        char text[32];
        std::snprintf(text, sizeof text, "wait: %.2f", seconds);
        return std::string(text);
    }

    // The last event did nothing: the rest of a number being typed goes with it.
    void eventDidNothing() { m_typing.clear(); }

private:
    // Something a finger can tap now, as the app's checks are offered it, and where: a control's
    // point, or a tab of the tab bar.
    struct Target {
        ControlOffer offer;
        CGPoint point;
        std::optional<std::size_t> tab;
        double weight = 1; // how likely, before the app's favour
    };

    // Gives 0 to count - 1. The count must be at least 1, since 0 would wrap round to the largest
    // size; callers with lists that can be empty test them first.
    std::size_t pick(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random);
    }
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }

    // The enabled controls of the screen that a tap reaches.
    static std::vector<Target> controlsOn(UIWindow& window, UIViewController& top) {
        std::vector<Target> out;
        for (auto& view : viewsInTree(top.view()))
            if (auto* control = dynamic_cast<UIControl*>(view.get()); control && control->isEnabled())
                if (auto point = tapPoint(window, *view))
                    out.push_back({{top.className(), actionSelectors(*view), view->tag(),
                                    displayedText(*view).value_or(view->outletName())},
                                   *point,
                                   std::nullopt});
        return out;
    }

    // The tabs of the tab bar that a tap reaches (none while a screen covers it). Together they
    // weigh as much as a quarter of the screen's controls, and at least as much as one, so that
    // on a screen full of keys the tab bar is not lost among them.
    static void tabsOn(UIWindow& window, UITabBarController& tabs, std::vector<Target>& out) {
        UITabBar& bar = tabs.tabBar();
        std::vector<Target> reached;
        for (std::size_t i = 0; i < tabs.viewControllers().size(); ++i) {
            CGPoint centre = bar.convertRectToView(bar.frameForItemAtIndex(i), nullptr).center();
            auto hit = window.hitTest(centre, nullptr);
            if (hit && (hit.get() == &bar || hit->isDescendantOfView(&bar)))
                reached.push_back(
                    {{tabs.viewControllers()[i]->className(), {"selectTab"}, static_cast<long>(i), ""},
                     centre,
                     i});
        }
        const double together = std::max(1.0, static_cast<double>(out.size()) / 4);
        for (Target& tab : reached) {
            tab.weight = together / static_cast<double>(reached.size());
            out.push_back(std::move(tab));
        }
    }

    // One of the targets, each as likely as its weight times what the app's checks favour it by.
    std::optional<std::string> tapOne(UIWindow& window, const std::vector<Target>& targets,
                                      MonkeyChecks* checks) {
        std::vector<double> weights;
        for (const Target& target : targets)
            weights.push_back(target.weight * (checks ? std::max(0.0, checks->favour(target.offer)) : 1.0));
        if (std::none_of(weights.begin(), weights.end(), [](double weight) { return weight > 0; }))
            return std::nullopt;
        const Target& chosen =
            targets[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_random)];
        if (chosen.tab) return "selectTab: " + std::to_string(*chosen.tab);
        return tapStep(window, chosen.point);
    }

    // A number typed key by key, as a person types an amount: one to four digits, often a point
    // and one or two more, and often Return to take it.
    std::string typeNumber() {
        auto digit = [&] { return std::string(1, static_cast<char>('0' + pick(10))); };
        std::string first = digit();
        for (std::size_t i = pick(4); i > 0; --i)
            m_typing.push_back(digit());
        if (pick(3) > 0) {
            m_typing.push_back(".");
            for (std::size_t i = 1 + pick(2); i > 0; --i)
                m_typing.push_back(digit());
        }
        if (pick(2) == 0) m_typing.push_back("Return");
        for (auto& key : m_typing)
            key = "pressKey: " + yamlQuoted(key);
        return "pressKey: " + yamlQuoted(first);
    }

    std::optional<std::string> drag(UIWindow& window, UIViewController& top) {
        std::vector<std::shared_ptr<UIView>> targets;
        for (auto& view : viewsInTree(top.view()))
            if ((dynamic_cast<UISlider*>(view.get()) || dynamic_cast<UIScrollView*>(view.get())) &&
                tapPoint(window, *view))
                targets.push_back(view);
        if (targets.empty()) return std::nullopt;
        auto& target = targets[pick(targets.size())];
        auto selector = tapSelectorText(window, *target);
        if (!selector) return std::nullopt;
        std::string open = selector->substr(0, selector->size() - 1);
        if (auto* slider = dynamic_cast<UISlider*>(target.get())) {
            char value[48];
            std::snprintf(value, sizeof value, "%.9g",
                          uniform(slider->minimumValue() - 10, slider->maximumValue() + 10));
            return "setSlider: " + open + ", value: " + value + "}";
        }
        static const std::array<const char*, 4> directions = {"up", "down", "left", "right"};
        return std::string(pick(2) ? "scroll: " : "swipe: ") + open + ", direction: " + directions[pick(4)] +
               ", distance: " + std::to_string(20 + pick(400)) + "}";
    }

    std::mt19937_64 m_random;
    std::deque<std::string> m_typing; // the keys of a number still to type
};

// No screen is left without a way on: something to press, the tab bar, or work of its own due.
std::string strandedCheck(UIWindow& window) {
    // A running transition or queued work may still change the screen, so it is not judged yet.
    if (TransitionCoordinator::shared().isTransitionRunning() || !DispatchQueue::main().empty()) return {};
    auto top = window.topViewController();
    if (!top) return "stranded: no screen receives touches";
    // With nothing presented over it, a tab bar controller at the root counts as a way on,
    // whatever its screen holds.
    if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(window.rootViewController());
        tabs && !tabs->presentedViewController())
        return {};
    // Walks the tree with a stack of its own and stops at the first enabled control that can be
    // tapped.
    std::vector<std::shared_ptr<UIView>> pending{top->view()};
    while (!pending.empty()) {
        auto view = pending.back();
        pending.pop_back();
        if (auto* control = dynamic_cast<UIControl*>(view.get());
            control && control->isEnabled() && tapPoint(window, *view))
            return {};
        for (auto& subview : view->subviews())
            pending.push_back(subview);
    }
    return "stranded: " + top->className() + " has nothing to press and nothing due";
}

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // The file counts in pages: 2560 pages of 4096 bytes give 10240 kilobytes. If it cannot be
    // read, the result is 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The app under test, freshly launched, with the checks installed.
struct Session {
    // The order matters: the header is applied before the host exists, so the app launches under
    // the run's locale, time zone, start time and seed. The checks come after the launch, because
    // making them tells them that the app has launched.
    explicit Session(const std::string& delegateClassName, std::uint64_t seed) {
        std::string error;
        // The single wait is never run; this flow serves only for its header.
        flowHeader = parseFlowText(header(seed) + "- wait: 0\n", "monkey.yaml", error);
        double wallStart = 0;
        applyFlowHeader(*flowHeader, wallStart);
        host = std::make_unique<HeadlessHost>(wallStart);
        host->launch(delegateClassName);
        checks = makeMonkeyChecks();
        FlowRunOptions runOptions;
        runOptions.checks = checks.get();
        runner = std::make_unique<FlowRunner>(*host, output, runOptions);
    }

    // Runs one step; false when it did nothing (a key nothing took, say).
    bool run(const std::string& line) {
        // The monkey says the same few hundred steps again and again: each is read once.
        if (parsed.size() > kMostParsedSteps) parsed.clear();
        auto [at, isNew] = parsed.try_emplace(line);
        if (isNew) {
            std::string error;
            at->second = parseFlowText("---\n- " + line + "\n", "monkey.yaml", error);
        }
        if (!at->second) return false;
        return runner->run(*at->second).empty();
    }

    std::string check() { return checkInvariants(*host->window(), checks.get()); }

    std::optional<Flow> flowHeader;
    std::unique_ptr<HeadlessHost> host;
    std::unique_ptr<MonkeyChecks> checks;
    std::ostringstream output;
    std::unique_ptr<FlowRunner> runner;
    static constexpr std::size_t kMostParsedSteps = 4096;
    std::unordered_map<std::string, std::optional<Flow>> parsed;
};

struct ChildResult {
    int status = 0;     // the exit status, or -signal
    std::string errors; // what the child wrote to its error output
};

ChildResult inChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return {-1, std::string("cannot start: ") + std::strerror(errno)};
    pid_t child = fork();
    if (child < 0) return {-1, std::string("cannot start: ") + std::strerror(errno)};
    if (child == 0) {
        close(ends[0]);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        int status = body();
        std::cerr.flush();
        // A normal exit, so that a leak checker in the build looks at what the run left behind.
        std::exit(status);
    }
    close(ends[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.errors.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

constexpr int kCheckFailed = 3;
const std::string kFailurePrefix = "monkey failure: ";

// The first loss a leak checker reports, by the place the memory was allocated: the first frame
// of its stack in the program's own code (past the checker, the standard library's headers and
// shared libraries), without the size, which changes as shrinking drops events.
std::optional<std::string> leakOf(const std::string& errors) {
    std::size_t report = errors.find("ERROR: LeakSanitizer");
    if (report == std::string::npos) return std::nullopt;
    std::istringstream lines(errors.substr(report));
    std::optional<std::string> first; // outside the checker, for a stack with nothing of the program's
    for (std::string line; std::getline(lines, line);) {
        // "    #1 0x55d0c3a1b2c4 in FUNCTION FILE:LINE", or "… in FUNCTION (LIBRARY+0x…)"
        std::size_t hash = line.find_first_not_of(' ');
        std::size_t in = line.find(" in ");
        if (hash == std::string::npos || line[hash] != '#' || in == std::string::npos) continue;
        std::string frame = line.substr(in + 4);
        if (frame.find("libsanitizer") != std::string::npos) continue;
        std::size_t space = frame.rfind(' ');
        std::string place = space == std::string::npos ? "" : frame.substr(space + 1);
        std::string named = space == std::string::npos || place.starts_with("(")
                                ? "leaked: memory allocated in " + frame.substr(0, space)
                                : "leaked: memory allocated in " + frame.substr(0, space) + " (" +
                                      fs::path(place).filename().string() + ")";
        if (!first) first = named;
        if (!place.empty() && !place.starts_with("(") && !place.starts_with("/usr/")) return named;
    }
    return first.value_or("leaked: memory the leak checker named no place for");
}

// What a child's failure was: the check's message, a leak, or how the app stopped.
std::string failureOf(const ChildResult& result) {
    if (result.status == kCheckFailed) {
        auto at = result.errors.rfind(kFailurePrefix);
        std::string message = result.errors.substr(at + kFailurePrefix.size());
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        return message;
    }
    if (auto leak = leakOf(result.errors)) return *leak;
    if (result.status < 0) return "crashed: signal " + std::to_string(-result.status);
    std::string said = result.errors;
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    auto line = said.rfind('\n');
    return "stopped: status " + std::to_string(result.status) + ": " +
           said.substr(line == std::string::npos ? 0 : line + 1);
}

// A file with no name, open for reading and writing, that goes when the last descriptor on it
// closes: nothing another user of the temporary folder can plant or read.
int anonymousFile(std::string& error) {
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Without O_TMPFILE: a fresh name that only this process can have made (O_EXCL), gone at once.
    std::string name = (folder / "orvalo-monkey-XXXXXX").string();
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        unlink(name.c_str());
        return fd;
    }
    error = folder.string() + ": cannot make the step log: " + std::strerror(errno);
    return -1;
}

// Everything in a file from its start.
std::string readFrom(int fd) {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

// Replays steps on a fresh app with the checks after each.
ChildResult replay(const std::string& delegateClassName, std::uint64_t seed,
                   const std::vector<std::string>& steps) {
    return inChild([&] {
        Session session(delegateClassName, seed);
        for (const std::string& step : steps) {
            // The result is ignored on purpose: with earlier events dropped, a step may find
            // nothing to act on, and the replay goes on to the next.
            session.run(step);
            if (std::string failure = session.check(); !failure.empty()) {
                std::cerr << kFailurePrefix << failure << "\n";
                return kCheckFailed;
            }
        }
        return 0;
    });
}

void collectTexts(const UIView& view, OutletTexts& out) {
    if (!view.isShown()) return;
    if (!view.outletName().empty())
        if (auto text = displayedText(view)) out.emplace_back(view.outletName(), *text);
    for (auto& subview : view.subviews())
        collectTexts(*subview, out);
}

} // namespace

OutletTexts outletTexts(const UIViewController& screen) {
    OutletTexts texts;
    if (auto root = screen.viewIfLoaded()) collectTexts(*root, texts);
    return texts;
}

ShownTexts shownTexts(UIWindow& window) {
    ShownTexts shown;
    shown.settled = !TransitionCoordinator::shared().isTransitionRunning();
    if (auto top = window.topViewController()) {
        shown.screen = top->className();
        shown.texts = outletTexts(*top);
    }
    if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(window.rootViewController()))
        for (auto& tab : tabs->viewControllers())
            shown.tabImages.push_back(imageDescription(tab->tabBarItem()->image()));
    return shown;
}

MonkeyChecks::~MonkeyChecks() {
    UIControl::setActionObserver(nullptr);
}

void setMonkeyChecks(std::function<std::unique_ptr<MonkeyChecks>()> make) {
    checksMaker() = std::move(make);
}

std::unique_ptr<MonkeyChecks> makeMonkeyChecks() {
    if (!checksMaker()) return nullptr;
    auto checks = checksMaker()();
    if (!checks) return nullptr;
    checks->appDidLaunch();
    UIControl::setActionObserver(
        [told = checks.get()](const UIControl& sender, std::string_view selector, const NSObject& receiver) {
            SentAction action;
            action.selector = selector;
            action.receiver = receiver.className();
            action.senderText = displayedText(sender).value_or("");
            action.senderTag = sender.tag();
            if (auto* screen = dynamic_cast<const UIViewController*>(&receiver))
                action.screenTexts = outletTexts(*screen);
            told->actionWillBeSent(action);
        });
    return checks;
}

std::string checkInvariants(UIWindow& window, MonkeyChecks* checks) {
    // The app's own checks run only when the screen is not stranded, so a state that breaks both
    // is reported as stranded.
    if (std::string failure = strandedCheck(window); !failure.empty()) return failure;
    return checks ? checks->check() : std::string();
}

namespace {

// The child's run: random events, each written to the log before it runs so that a crash still
// names it, and checked after it.
int runEvents(const std::string& delegateClassName, const MonkeyOptions& options, int log) {
    std::FILE* written = fdopen(dup(log), "w");
    if (!written) return 2;
    Session session(delegateClassName, options.seed);
    Monkey monkey(options.seed);
    long baseline = 0;
    for (long done = 0; done < options.events;) {
        auto step = monkey.next(*session.host->window(), session.checks.get());
        if (!step) continue;
        std::fprintf(written, "- %s\n", step->c_str());
        std::fflush(written);
        if (!session.run(*step)) {
            std::fputs("# did nothing\n", written);
            monkey.eventDidNothing();
            continue;
        }
        ++done;
        if (std::string failure = session.check(); !failure.empty()) {
            std::fclose(written);
            std::cerr << kFailurePrefix << failure << "\n";
            return kCheckFailed;
        }
        if (options.memoryEvery > 0 && done % options.memoryEvery == 0) {
            long now = residentKilobytes();
            if (!baseline) baseline = now;
            std::printf("monkey: %ld events, %.1f MB in use (%+.1f MB since event %ld)\n", done, now / 1024.0,
                        (now - baseline) / 1024.0, options.memoryEvery);
            std::fflush(stdout);
        }
    }
    std::fclose(written);
    return 0;
}

// The steps the log holds that did something, in order; closes the log.
std::vector<std::string> loggedSteps(int log) {
    std::vector<std::string> steps;
    std::istringstream in(readFrom(log));
    close(log);
    for (std::string line; std::getline(in, line);) {
        if (line == "# did nothing") {
            if (!steps.empty()) steps.pop_back();
        } else if (line.rfind("- ", 0) == 0) {
            steps.push_back(line.substr(2));
        }
    }
    return steps;
}

// Shrinking by halving: drops ever smaller runs of events, but never the last, while the very
// failure found still comes: the same check with the same values, so that the reproducer shows
// what the run found and not another fault met on the way.
std::vector<std::string> shrink(std::vector<std::string> steps, const std::string& failure,
                                const std::string& delegateClassName, const MonkeyOptions& options) {
    int attempts = 0;
    const int mostAttempts = options.shrinkAttempts;
    for (std::size_t chunk = steps.size() / 2; chunk >= 1 && attempts < mostAttempts; chunk /= 2)
        for (std::size_t start = 0; start + chunk < steps.size() && attempts < mostAttempts;) {
            std::vector<std::string> trial(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(start));
            trial.insert(trial.end(), steps.begin() + static_cast<std::ptrdiff_t>(start + chunk),
                         steps.end());
            ++attempts;
            ChildResult result = replay(delegateClassName, options.seed, trial);
            if (result.status != 0 && failureOf(result) == failure)
                steps = std::move(trial);
            else
                start += chunk;
        }
    return steps;
}

void writeReproducer(const std::vector<std::string>& steps, const std::string& failure,
                     const MonkeyOptions& options, std::ostream& err) {
    std::ofstream reproducer(options.reproducer);
    std::string said = failure;
    std::replace(said.begin(), said.end(), '\n', ' ');
    reproducer << "# The monkey's seed " << options.seed << " failed: " << said << "\n"
               << "# Shrunk to " << steps.size() << " steps; run it with orvalo flow.\n"
               << header(options.seed);
    for (const std::string& step : steps)
        reproducer << "- " << step << "\n";
    reproducer << "- assertInvariants: {}\n";
    reproducer.close();
    if (!reproducer) {
        err << "monkey: " << options.reproducer.string() << ": cannot write the shortest run\n";
        return;
    }
    err << "monkey: the shortest run found (" << steps.size() << " steps) is in "
        << options.reproducer.string() << "\n";
}

} // namespace

int runMonkey(const std::string& delegateClassName, const MonkeyOptions& options, std::ostream& out,
              std::ostream& err) {
    std::string logError;
    int log = anonymousFile(logError);
    if (log < 0) {
        err << "monkey: " << logError << "\n";
        return 2;
    }
    ChildResult run = inChild([&] { return runEvents(delegateClassName, options, log); });
    std::vector<std::string> steps = loggedSteps(log);
    if (run.status == 0) {
        out << "monkey: " << options.events << " events with seed " << options.seed << ": every check held\n";
        return 0;
    }
    const std::string failure = failureOf(run);
    err << "monkey: seed " << options.seed << ": after " << steps.size() << " events: " << failure << "\n";
    writeReproducer(shrink(std::move(steps), failure, delegateClassName, options), failure, options, err);
    return 1;
}
} // namespace platform

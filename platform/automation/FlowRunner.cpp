#include "platform/automation/FlowRunner.h"

#include "platform/automation/ViewDump.h"
#include "platform/automation/ViewQuery.h"
#include "platform/foundation/random_source.h"
#include "platform/foundation/text_units.h"
#include "platform/foundation/user_settings.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::optional<double> readNumber(const YAML::Node& node) {
    if (!node.IsScalar()) return std::nullopt;
    try {
        double value = node.as<double>();
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

std::optional<long> readWhole(const YAML::Node& node) {
    if (!node.IsScalar()) return std::nullopt;
    try {
        return node.as<long>();
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

std::string describeView(const UIView& view) {
    std::string text = view.className();
    if (!view.outletName().empty())
        text += " '" + view.outletName() + "'";
    else if (auto shown = displayedText(view); shown && !shown->empty())
        text += " " + inQuotes(*shown);
    return text;
}

} // namespace

FlowRunner::FlowRunner(HeadlessHost& host, std::ostream& out) : m_host(host), m_out(out) {}

std::string FlowRunner::run(const Flow& flow) {
    m_flow = &flow;
    for (const FlowStep& step : flow.steps) {
        std::string failure = runStep(step);
        if (!failure.empty())
            return flow.path.string() + ":" + std::to_string(step.line) + ": " + step.name + ": " + failure;
    }
    return {};
}

std::string FlowRunner::runStep(const FlowStep& step) {
    auto window = m_host.window();
    if (!window) return "the app has no window";
    const CGRect windowBounds = window->bounds();
    auto topScreen = window->topViewController();
    std::shared_ptr<UIView> root = topScreen ? topScreen->view() : std::shared_ptr<UIView>(window);
    const YAML::Node& argument = step.argument;

    auto findOne = [&](const YAML::Node& node, const std::vector<std::string>& extra,
                       std::string& error) -> std::shared_ptr<UIView> {
        auto selector = parseSelector(node, extra, error);
        if (!selector) return nullptr;
        auto found = findViews(root, *selector);
        if (found.empty()) {
            error = "no view matches " + selector->describe() + " on " +
                    (topScreen ? topScreen->className() : "the window");
            return nullptr;
        }
        return found.front();
    };

    auto tapAt = [&](CGPoint point) {
        m_host.tap(point);
        m_host.settle();
    };

    if (step.name == "tapOn") {
        std::string error;
        auto view = findOne(argument, {}, error);
        if (!view) return error;
        if (!isShown(*view)) return describeView(*view) + " is hidden";
        CGRect frame = frameInWindow(*view).intersection(windowBounds);
        if (frame.isEmpty()) return describeView(*view) + " is off screen";
        CGPoint centre = frame.center();
        auto hit = window->hitTest(centre, nullptr);
        if (!hit ||
            !(hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get())))
            return "the tap at (" + std::to_string(std::lround(centre.x)) + ", " +
                   std::to_string(std::lround(centre.y)) + ") lands on " +
                   (hit ? describeView(*hit) : std::string("nothing")) + ", not on " + describeView(*view);
        tapAt(centre);
        return {};
    }

    if (step.name == "tapBackground") {
        if (argument && !argument.IsNull() && !(argument.IsMap() && argument.size() == 0))
            return "takes no argument: {}";
        if (auto point = window->backdropPoint()) {
            tapAt(*point);
            return {};
        }
        return "every point of " + root->className() + " is covered by a subview";
    }

    if (step.name == "inputText" || step.name == "eraseText") {
        auto* focused = dynamic_cast<UITextField*>(UIResponder::currentFirstResponder());
        auto field = focused ? focused->sharedAs<UITextField>() : nullptr;
        if (!field) return "no text field is focused (tap one first)";
        if (step.name == "inputText") {
            if (!argument.IsScalar()) return "expected the text to type";
            // One user-perceived character at a time, so that "é" or a flag arrives whole, as
            // a keyboard sends it.
            for (std::string_view character : userPerceivedCharacters(argument.Scalar())) {
                field->insertText(std::string(character));
                m_host.settle();
            }
        } else {
            auto count = readWhole(argument);
            if (!count || *count < 0) return "expected a number of backspaces (0 or more)";
            for (long i = 0; i < *count; ++i) {
                field->deleteBackward();
                m_host.settle();
            }
        }
        return {};
    }

    if (step.name == "setSlider") {
        if (!argument.IsMap() || !argument["value"]) return "expected {…selector, value: V}";
        auto value = readNumber(argument["value"]);
        if (!value) return "value must be a finite number";
        std::string error;
        auto view = findOne(argument, {"value"}, error);
        if (!view) return error;
        auto slider = std::dynamic_pointer_cast<UISlider>(view);
        if (!slider) return describeView(*view) + " is not a slider";
        if (!isEffectivelyVisible(*slider, windowBounds)) return describeView(*view) + " is not visible";
        slider->setValueAsUserDrag(static_cast<float>(*value));
        m_host.settle();
        return {};
    }

    if (step.name == "selectTab") {
        auto index = readWhole(argument);
        if (!index) return "expected a tab index";
        auto tabs = std::dynamic_pointer_cast<UITabBarController>(window->rootViewController());
        if (!tabs) return "the window's root is not a tab bar controller";
        long count = static_cast<long>(tabs->viewControllers().size());
        if (*index < 0 || *index >= count)
            return "there is no tab " + std::to_string(*index) + " (the tab bar has " +
                   std::to_string(count) + ")";
        UITabBar& bar = tabs->tabBar();
        CGRect frame = bar.convertRectToView(bar.frameForItemAtIndex(static_cast<size_t>(*index)), nullptr);
        CGPoint centre = frame.center();
        auto hit = window->hitTest(centre, nullptr);
        if (!hit || !(hit.get() == &bar || hit->isDescendantOfView(&bar)))
            return "the tab bar is covered by " + (hit ? describeView(*hit) : std::string("nothing"));
        tapAt(centre);
        return {};
    }

    if (step.name == "wait") {
        auto seconds = readNumber(argument);
        if (!seconds || *seconds < 0) return "expected a number of seconds (0 or more)";
        m_host.advance(*seconds);
        return {};
    }

    if (step.name == "assertScreen") {
        if (!argument.IsScalar()) return "expected a class name";
        std::string actual = topScreen ? topScreen->className() : "none";
        if (actual != argument.Scalar()) return "expected " + argument.Scalar() + ", found " + actual;
        return {};
    }

    if (step.name == "assertVisible" || step.name == "assertNotVisible") {
        std::string error;
        auto selector = parseSelector(argument, {}, error);
        if (!selector) return error;
        std::shared_ptr<UIView> shown;
        for (auto& view : findViews(root, *selector))
            if (isEffectivelyVisible(*view, windowBounds)) {
                shown = view;
                break;
            }
        if (step.name == "assertVisible" && !shown)
            return "nothing matching " + selector->describe() + " is visible";
        if (step.name == "assertNotVisible" && shown) return describeView(*shown) + " is visible";
        return {};
    }

    if (step.name == "assertText") {
        if (!argument.IsMap() || !argument["text"] || !argument["text"].IsScalar())
            return "expected {…selector, text: \"…\"}";
        std::string expected = argument["text"].Scalar();
        std::string error;
        auto view = findOne(argument, {"text"}, error);
        if (!view) return error;
        auto actual = displayedText(*view);
        if (!actual) return describeView(*view) + " shows no text";
        if (*actual != expected) return "expected " + inQuotes(expected) + ", found " + inQuotes(*actual);
        return {};
    }

    if (step.name == "assertTabImages") {
        if (!argument.IsMap() || !argument["index"])
            return "expected {index: N, normal: \"…\", selected: \"…\"}";
        auto index = readWhole(argument["index"]);
        auto tabs = std::dynamic_pointer_cast<UITabBarController>(window->rootViewController());
        if (!tabs) return "the window's root is not a tab bar controller";
        auto controllers = tabs->viewControllers();
        if (!index || *index < 0 || *index >= static_cast<long>(controllers.size()))
            return "there is no such tab";
        auto item = controllers[static_cast<size_t>(*index)]->tabBarItem();
        for (const char* which : {"normal", "selected"}) {
            if (!argument[which]) continue;
            std::string expected = argument[which].Scalar();
            std::string actual =
                imageDescription(std::string(which) == "normal" ? item->image() : item->selectedImage());
            if (actual != expected)
                return std::string(which) + " image: expected " + inQuotes(expected) + ", found " +
                       inQuotes(actual);
        }
        return {};
    }

    if (step.name == "screenshot") {
        std::string path;
        double scale = 1;
        if (argument.IsScalar())
            path = argument.Scalar();
        else if (argument.IsMap() && argument["path"]) {
            path = argument["path"].Scalar();
            if (argument["scale"]) {
                auto s = readNumber(argument["scale"]);
                if (!s || *s <= 0 || *s > 4) return "scale must be a number above 0 and at most 4";
                scale = *s;
            }
        } else
            return "expected a path, or {path: PATH, scale: S}";
        if (path.empty()) return "expected a path";
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        std::string error;
        if (!m_host.render(scale)->writePNG(path, &error)) return "cannot write " + path + ": " + error;
        return {};
    }

    if (step.name == "dump") {
        dumpViewTree(*window, m_out);
        return {};
    }

    return "unknown step";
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

int runFlowFiles(const std::vector<std::string>& files, const std::string& delegateClassName,
                 std::ostream& out, std::ostream& err) {
    int failures = 0;
    for (const std::string& file : files) {
        out.flush();
        err.flush();
        std::fflush(nullptr);
        // Each flow runs in its own process, so it starts from a freshly launched app and a
        // fault that stops the app fails only that flow.
        pid_t child = fork();
        if (child < 0) {
            err << file << ": cannot start: " << std::strerror(errno) << "\n";
            ++failures;
            continue;
        }
        if (child == 0) {
            std::string error;
            auto flow = parseFlow(file, error);
            int status = 0;
            if (!flow) {
                err << error << "\n";
                status = 1;
            } else {
                double wallStart = 0;
                error = applyFlowHeader(*flow, wallStart);
                if (!error.empty()) {
                    err << error << "\n";
                    status = 1;
                } else {
                    HeadlessHost host(wallStart);
                    host.launch(delegateClassName);
                    FlowRunner runner(host, out);
                    error = runner.run(*flow);
                    if (!error.empty()) {
                        err << error << "\n";
                        status = 1;
                    }
                }
            }
            out.flush();
            err.flush();
            std::exit(status);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        ++failures;
        if (WIFSIGNALED(status))
            err << file << ": the app crashed (signal " << WTERMSIG(status) << ")\n";
        else if (WEXITSTATUS(status) != 1)
            err << file << ": the app stopped (status " << WEXITSTATUS(status) << ")\n";
    }
    if (files.size() > 1 || failures)
        out << (files.size() - failures) << " passed, " << failures << " failed\n";
    return failures ? 1 : 0;
}

} // namespace platform

#pragma once

// Runs flows (Flow.h) against a freshly launched app in a headless host, one step at a time
// through the step table (FlowSteps.h).

#include "platform/automation/Flow.h"
#include "platform/graphics/Geometry.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;
class UIWindow;
class UIViewController;

namespace platform {

class HeadlessHost;
class MonkeyChecks;
struct ViewSelector;

struct FlowRunOptions {
    // Where screenshots with relative paths, and the pictures of failed screenshot checks, go:
    // a folder per flow inside it. Without it, screenshots go to the working directory and
    // those pictures beside their reference (runFlowFiles always gives one).
    std::optional<std::filesystem::path> outputDirectory;
    // assertScreenshot writes the window as its reference instead of comparing.
    bool updateReferences = false;
    // What assertInvariants checks besides the platform's own (the app's, installed at launch).
    MonkeyChecks* checks = nullptr;
};

class FlowRunner {
public:
    // out receives what steps print (dump).
    FlowRunner(HeadlessHost& host, std::ostream& out, FlowRunOptions options = {});

    // Runs the steps in order and stops at the first failure. Returns an empty text when every
    // step passed, else "FILE:LINE: STEP: what failed".
    std::string run(const Flow& flow);

    // One method per step of the table; each returns an empty text or what failed.
    std::string tapOn(const FlowStep& step);
    std::string longPressOn(const FlowStep& step);
    std::string tapBackground(const FlowStep& step);
    std::string swipe(const FlowStep& step);
    std::string scroll(const FlowStep& step);
    std::string inputText(const FlowStep& step);
    std::string eraseText(const FlowStep& step);
    std::string pressKey(const FlowStep& step);
    std::string setClipboard(const FlowStep& step);
    std::string setSlider(const FlowStep& step);
    std::string selectTab(const FlowStep& step);
    std::string wait(const FlowStep& step);
    std::string assertScreen(const FlowStep& step);
    std::string assertVisible(const FlowStep& step);
    std::string assertNotVisible(const FlowStep& step);
    std::string assertText(const FlowStep& step);
    std::string assertTabImages(const FlowStep& step);
    std::string screenshot(const FlowStep& step);
    std::string assertScreenshot(const FlowStep& step);
    std::string dump(const FlowStep& step);
    std::string assertInvariants(const FlowStep& step);
    std::string assertFocused(const FlowStep& step);
    std::string assertAccessible(const FlowStep& step);
    std::string runFlow(const FlowStep& step);
    std::string repeat(const FlowStep& step);

private:
    std::string runSteps(const std::vector<FlowStep>& steps);
    std::shared_ptr<UIWindow> window() const;
    std::shared_ptr<UIViewController> topScreen() const;
    // The first view matching the step's selector on the top screen, or what went wrong.
    std::shared_ptr<UIView> findOne(const YAML::Node& node, const std::vector<std::string>& extraKeys,
                                    std::string& error) const;
    // The centre of the view's part on screen, checked to be where a finger would touch it.
    std::optional<CGPoint> touchPoint(const UIView& view, std::string& error) const;
    std::string drag(const FlowStep& step, bool contentFollows);
    // Where a picture the flow writes goes: relative paths in the flow's output folder if any,
    // never out of it (output_paths.h); nothing, with why, when the path would leave it.
    std::optional<std::filesystem::path> outputPath(const std::filesystem::path& path,
                                                    std::string& why) const;

    HeadlessHost& m_host;
    std::ostream& m_out;
    FlowRunOptions m_options;
    const Flow* m_flow = nullptr;
    // The failing step inside repeats and sub-flows, to name its own file and line.
    const FlowStep* m_failed = nullptr;
};

// Applies a flow's header to the process: ICU's default locale and time zone, and the random
// source's seed. Returns what is wrong, or an empty text. wallStart receives the start time from
// `now`, if given.
std::string applyFlowHeader(const Flow& flow, double& wallStart);

struct FlowFilesOptions {
    FlowRunOptions run;
    // A JUnit XML report of the run: one test case per flow.
    std::optional<std::filesystem::path> junitReport;
};

// Runs each file in a new app and prints failures to err, then one line on how the run went (and
// where its pictures are, when no output folder was given) to out; returns the process exit
// status.
int runFlowFiles(const std::vector<std::string>& files, const std::string& delegateClassName,
                 std::ostream& out, std::ostream& err, const FlowFilesOptions& options = {});

} // namespace platform

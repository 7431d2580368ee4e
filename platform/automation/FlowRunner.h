#pragma once

// Runs flows (Flow.h) against a freshly launched app in a headless host, one step at a time
// through the step table (FlowSteps.h).

#include "platform/automation/Flow.h"
#include "platform/automation/JUnitReport.h"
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

class FlowReport;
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
    // Told each step as it runs, and the pictures it writes.
    FlowReport* report = nullptr;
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
    std::string waitUntil(const FlowStep& step);
    std::string scrollUntilVisible(const FlowStep& step);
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
    // The root views are searched from: the top screen's, else the window.
    std::shared_ptr<UIView> searchRoot() const;
    // Whether a view that selector matches is shown on screen (the first such view in shown).
    bool anyVisible(const ViewSelector& selector, std::shared_ptr<UIView>* shown = nullptr) const;
    // runFlow's and waitUntil's {visible: SELECTOR} or {notVisible: SELECTOR}, as it stands now.
    bool conditionHolds(const YAML::Node& condition) const;
    // What the top screen shows that a selector could name, for messages.
    std::string shownViews() const;
    void notePicture(const char* kind, const std::filesystem::path& path);
    std::shared_ptr<UIWindow> window() const;
    std::shared_ptr<UIViewController> topScreen() const;
    // The first view matching the step's selector on the top screen, or what went wrong.
    std::shared_ptr<UIView> findOne(const YAML::Node& node, const std::vector<std::string>& extraKeys,
                                    std::string& error) const;
    // The centre of the view's part on screen, checked to be where a finger would touch it.
    std::optional<CGPoint> touchPoint(const UIView& view, std::string& error) const;
    std::string drag(const FlowStep& step, bool contentFollows);
    // A finger's drag from start to end, frame by frame through the touch path.
    void dragFinger(CGPoint start, CGPoint end);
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
    // The step just run did nothing: its condition did not hold.
    bool m_skipped = false;
    int m_depth = 0;
};

// Applies a flow's header to the process: ICU's default locale and time zone, and the random
// source's seed. Returns what is wrong, or an empty text. wallStart receives the start time from
// `now`, if given.
std::string applyFlowHeader(const Flow& flow, double& wallStart);

struct FlowFilesOptions {
    FlowRunOptions run;
    FlowReadOptions read;
    // A JUnit XML report of the run: one test case per flow.
    std::optional<std::filesystem::path> junitReport;
    // A page of the run: each flow's steps and pictures (FlowHtmlReport.h).
    std::optional<std::filesystem::path> htmlReport;
    // Only flows with one of these tags, and none with one of those.
    std::vector<std::string> includeTags, excludeTags;
    // No line per flow and none for the run.
    bool quiet = false;
    // After the run, run the flows that files changed touch again, until a signal stops it.
    bool watch = false;
};

// Runs each file in a new app and prints failures to err, then one line per flow and one on how
// the run went (and where its pictures are, when no output folder was given) to out; returns the
// process exit status. A folder stands for the flows directly in it (FlowSelection.h).
int runFlowFiles(const std::vector<std::string>& files, const std::string& delegateClassName,
                 std::ostream& out, std::ostream& err, const FlowFilesOptions& options = {});

// A run of chosen flows: how each went, and where the pictures are when no output folder was
// given and some were written.
struct FlowRun {
    std::vector<FlowResult> results;
    long failures = 0; // flows that failed or stopped
    std::optional<std::filesystem::path> pictures;
    int status = 0; // the process exit status: 1 when a flow failed or a report was not written

    std::string outcome() const;      // "3 passed, 1 failed"
    std::string picturesNote() const; // "; pictures in /tmp/orvalo-flow-…", or nothing
};

// Runs flow files once they are chosen, as runFlowFiles does, but says nothing of the whole run:
// failures to err, a line per flow to out unless quiet, and the reports the options ask for.
FlowRun runFlowSelection(const std::vector<std::string>& files, const std::string& delegateClassName,
                         std::ostream& out, std::ostream& err, const FlowFilesOptions& options);

} // namespace platform

#include "platform/automation/FlowHtmlReport.h"
#include "platform/automation/FlowReport.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/FlowSelection.h"
#include "platform/automation/FlowWatch.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/JUnitReport.h"
#include "platform/automation/Monkey.h"
#include "platform/automation/pipe_reading.h"
#include "platform/foundation/file_text.h"
#include "platform/foundation/random_source.h"
#include "platform/foundation/user_settings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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

// Runs one flow in this process, telling report how it goes; returns its exit status.
int runOneFlow(const std::string& file, const std::string& delegateClassName, std::ostream& out,
               std::ostream& err, const FlowFilesOptions& options, FlowReport& report) {
    std::string error;
    auto flow = parseFlow(file, error, options.read);
    double wallStart = 0;
    if (flow) error = applyFlowHeader(*flow, wallStart);
    if (flow && error.empty()) {
        HeadlessHost host(wallStart);
        host.launch(delegateClassName);
        auto checks = makeMonkeyChecks();
        FlowRunOptions withChecks = options.run;
        withChecks.checks = checks.get();
        withChecks.report = &report;
        FlowRunner runner(host, out, withChecks);
        error = runner.run(*flow);
    }
    report.failure = error;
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

namespace {

// A new temporary folder for a run's pictures; nothing, having said why, when none can be made.
std::optional<fs::path> makeTemporaryFolder(std::ostream& err) {
    std::string pattern = (fs::temp_directory_path() / "orvalo-flow-XXXXXX").string();
    if (mkdtemp(pattern.data())) return pattern;
    err << pattern << ": cannot make a folder for the pictures: " << std::strerror(errno) << "\n";
    return std::nullopt;
}

// The child's side: runs the flow, with its error output to one pipe and its report to the
// other, and exits with the flow's status.
[[noreturn]] void runInChild(const std::string& file, const std::string& delegateClassName, std::ostream& out,
                             const FlowFilesOptions& options, int errorEnd, int messageEnd) {
    dup2(errorEnd, STDERR_FILENO);
    close(errorEnd);
    std::ostringstream failure;
    FlowReport report;
    report.keepsSteps = options.htmlReport.has_value();
    FileReadRecord reads;
    int status = runOneFlow(file, delegateClassName, out, failure, options, report);
    report.filesRead = reads.paths();
    std::cerr << failure.str();
    writeAll(messageEnd, report.encode());
    close(messageEnd);
    out.flush();
    std::cerr.flush();
    std::exit(status);
}

// What the child's status and outputs say about its flow.
void judge(FlowResult& result, int status, const std::string& written, const std::string& reported,
           std::ostream& err) {
    result.report = FlowReport::decode(reported);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
        result.outcome = FlowResult::Outcome::Failed;
        result.message = result.report.failure.empty() ? lastLine(written) : result.report.failure;
        return;
    }
    result.outcome = FlowResult::Outcome::Crashed;
    std::string how = WIFSIGNALED(status)
                          ? "the app crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                          : "the app stopped (status " + std::to_string(WEXITSTATUS(status)) + ")";
    err << result.file.string() << ": " << how << "\n";
    std::string said = lastLine(written);
    result.message = result.file.string() + ": " + how + (said.empty() ? "" : ": " + said);
}

// Each flow runs in its own process, so it starts from a freshly launched app and a fault that
// stops the app fails only that flow. Its error output comes back through a pipe, so that the
// report can quote it, and what failed through a pipe of its own: a checker run at the child's
// exit may still write to the error output after it.
FlowResult runInOwnProcess(const std::string& file, const std::string& delegateClassName, std::ostream& out,
                           std::ostream& err, const FlowFilesOptions& options) {
    FlowResult result;
    result.file = file;
    out.flush();
    err.flush();
    std::fflush(nullptr);
    auto started = std::chrono::steady_clock::now();
    int errorEnds[2] = {-1, -1};
    int messageEnds[2] = {-1, -1};
    pid_t child = pipe(errorEnds) == 0 && pipe(messageEnds) == 0 ? fork() : -1;
    if (child < 0) {
        for (int end : {errorEnds[0], errorEnds[1], messageEnds[0], messageEnds[1]})
            if (end >= 0) close(end);
        result.outcome = FlowResult::Outcome::Crashed;
        result.message = file + ": cannot start: " + std::strerror(errno);
        err << result.message << "\n";
        return result;
    }
    if (child == 0) {
        close(errorEnds[0]);
        close(messageEnds[0]);
        runInChild(file, delegateClassName, out, options, errorEnds[1], messageEnds[1]);
    }
    close(errorEnds[1]);
    close(messageEnds[1]);
    auto outputs = readUntilClosed({errorEnds[0], messageEnds[0]});
    err << outputs[0];
    int status = 0;
    waitpid(child, &status, 0);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    judge(result, status, outputs[0], outputs[1], err);
    return result;
}

// A flow's line: how it went, how many steps it ran and how long it took on the virtual clock.
void describe(const FlowResult& result, std::ostream& out) {
    const char* outcome = result.outcome == FlowResult::Outcome::Passed   ? "passed"
                          : result.outcome == FlowResult::Outcome::Failed ? "failed"
                                                                          : "stopped";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", result.report.seconds);
    out << result.file.string() << ": " << outcome << " (" << result.report.steps
        << (result.report.steps == 1 ? " step, " : " steps, ") << seconds << " s)\n";
}

// Where the pictures are when they went to a temporary folder, which goes again when it stayed
// empty.
std::optional<fs::path> keptPictures(const std::optional<fs::path>& temporary) {
    std::error_code ec;
    if (!temporary) return std::nullopt;
    if (!fs::is_empty(*temporary, ec)) return temporary;
    fs::remove(*temporary, ec);
    return std::nullopt;
}

// The reports the options ask for; false, having said why, when one cannot be written.
bool writeReports(const std::vector<FlowResult>& results, const FlowFilesOptions& options,
                  std::ostream& err) {
    auto write = [&](const fs::path& path, auto&& writer) {
        std::ofstream report(path, std::ios::binary);
        writer(report);
        if (report) return true;
        err << path.string() << ": cannot write the report\n";
        return false;
    };
    bool written = true;
    if (options.junitReport)
        written = write(*options.junitReport, [&](std::ostream& out) { writeJUnitReport(out, results); });
    if (options.htmlReport)
        written =
            write(*options.htmlReport, [&](std::ostream& out) { writeHtmlReport(out, results); }) && written;
    return written;
}

} // namespace

FlowRun runFlowSelection(const std::vector<std::string>& files, const std::string& delegateClassName,
                         std::ostream& out, std::ostream& err, const FlowFilesOptions& filesOptions) {
    // Without an output folder the pictures go to a new temporary one, never into the working
    // directory (often a checkout), and the run's last line says where.
    FlowFilesOptions options = filesOptions;
    std::optional<fs::path> temporary;
    FlowRun run;
    if (!options.run.outputDirectory) {
        temporary = makeTemporaryFolder(err);
        if (!temporary) {
            run.status = 1;
            return run;
        }
        options.run.outputDirectory = temporary;
    }
    for (const std::string& file : files) {
        run.results.push_back(runInOwnProcess(file, delegateClassName, out, err, options));
        if (!options.quiet) describe(run.results.back(), out);
        out.flush();
    }
    run.failures = std::count_if(run.results.begin(), run.results.end(),
                                 [](auto& r) { return r.outcome != FlowResult::Outcome::Passed; });
    run.pictures = keptPictures(temporary);
    run.status = run.failures ? 1 : 0;
    if (!writeReports(run.results, options, err)) run.status = 1;
    return run;
}

std::string FlowRun::outcome() const {
    return std::to_string(static_cast<long>(results.size()) - failures) + " passed, " +
           std::to_string(failures) + " failed";
}

std::string FlowRun::picturesNote() const {
    return pictures ? "; pictures in " + pictures->string() : std::string();
}

int runFlowFiles(const std::vector<std::string>& named, const std::string& delegateClassName,
                 std::ostream& out, std::ostream& err, const FlowFilesOptions& options) {
    FlowSelection selection = selectFlows(named, options.read, options.includeTags, options.excludeTags);
    FlowRun run = runFlowSelection(selection.files, delegateClassName, out, err, options);
    // A run that could not start (no folder for its pictures) has said why, and nothing more.
    if (!options.quiet && run.results.size() == selection.files.size()) {
        out << run.outcome();
        if (selection.leftOutByTags) out << ", " << selection.leftOutByTags << " left out by their tags";
        out << run.picturesNote() << "\n";
        out.flush();
    }
    if (!options.watch) return run.status;
    return watchFlows(named, delegateClassName, out, err, options, run);
}

} // namespace platform

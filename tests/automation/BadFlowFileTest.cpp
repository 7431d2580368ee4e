// Bad flow files, up to the size a flow file may have (4 MiB), each end the run with one
// "FILE[:LINE]: what is wrong" and a failing status, soon and in little memory: files that are
// not regular files, files past the size or value limits, brackets that never close, long lines,
// quotes left open and a failure message too long for a pipe's buffer. The bounds on time and
// memory are generous guards against a run that hangs or grows without end (they allow for the
// checkers' slowdown), not targets: bench/bad_file_costs.sh prints what the worst bad files
// really cost.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr auto kWatchdog = std::chrono::seconds(60);
constexpr long kMostKilobytes = 768 * 1024;
constexpr std::size_t kMiB = 1024 * 1024;

struct Outcome {
    bool finished = false;
    int status = 0;
    long kilobytes = 0; // the run's largest resident size, its flow's process included
    std::string errors;
};

Outcome runFlow(const fs::path& flow) {
    fs::path errors = flow.string() + ".err";
    std::fflush(nullptr);
    auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        std::FILE* in = std::freopen("/dev/null", "r", stdin);
        std::FILE* out = std::freopen("/dev/null", "w", stdout);
        std::FILE* err = std::freopen(errors.c_str(), "w", stderr);
        (void)in, (void)out, (void)err;
        execl(ORVALO_BINARY, ORVALO_BINARY, "flow", flow.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    Outcome outcome;
    int status = 0;
    // The program's peak, which counts the process its flow runs in, which it waits for.
    rusage usage{};
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() - started > kWatchdog) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return outcome;
        }
        usleep(5000);
    }
    outcome.finished = true;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    outcome.kilobytes = usage.ru_maxrss;
    std::ifstream in(errors);
    std::ostringstream text;
    text << in.rdbuf();
    outcome.errors = text.str();
    return outcome;
}

struct BadFile {
    const char* name;
    // Makes the file at path (and anything it needs beside it).
    std::function<void(const fs::path& path)> make;
    // What the one line of error output says, after "FILE: " or "FILE:LINE: ".
    std::string message;
    int line; // 0: the message names no line
    // A file the command line names that is no file to read is a usage error: status 2 and
    // "orvalo: flow: FILE: what is wrong".
    bool usage = false;
};

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(BadFlowFiles, EachFailsSoonWithOneLineNamingWhatIsWrong) {
    fs::path dir = fs::temp_directory_path() / ("orvalo-bad-flows-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::vector<BadFile> files = {
        {"an unclosed bracket, 1 MiB of it", [](auto& p) { write(p, "- tapOn: " + std::string(kMiB, '[')); },
         "a list or map in brackets runs on past 100000 brackets", 1},
        {"a bracket on each of 200,000 lines",
         [](auto& p) { write(p, "- tapOn: " + repeated("[\n", 200'000)); },
         "a list or map in brackets runs on past 100000 brackets", 1},
        {"quoted closing brackets in a nest",
         [](auto& p) { write(p, "- tapOn: " + repeated("[ \"]\" ", 200'000)); },
         "a list or map in brackets runs on past 100000 brackets", 1},
        {"4 MiB of waits", [](auto& p) { write(p, repeated("- wait: 0\n", 4 * kMiB / 10)); },
         "the file holds more than 100000 values", 33'334},
        {"a map of 49,000 keys with one twice",
         [](auto& p) {
             std::string map = "- tapOn: {";
             for (int i = 0; i < 49'000; ++i)
                 map += "k" + std::to_string(i) + ": " + std::to_string(i) + ", ";
             write(p, map + "k0: 1}\n");
         },
         "the key 'k0' appears twice", 1},
        {"a line of 4 MiB before an unknown step",
         [](auto& p) { write(p, "- inputText: " + std::string(4 * kMiB - 40, 'a') + "\n- spin: 1\n"); },
         "spin: unknown step", 2},
        {"a quote left open at the end", [](auto& p) { write(p, "- wait: 0\n- inputText: \"abc\n"); },
         "a quoted text is not closed", 2},
        {"a quote left open, no line break after it",
         [](auto& p) { write(p, "- wait: 0\n- inputText: \"abc\ndef"); }, "a quoted text is not closed", 2},
        {"a file past 4 MiB", [](auto& p) { write(p, repeated("# a comment\n", 5 * kMiB / 12)); },
         "larger than 4 MiB", 0, true},
        {"a FIFO", [](auto& p) { mkfifo(p.c_str(), 0600); }, "a FIFO, not a regular file", 0, true},
        {"a device that never ends", [](auto& p) { fs::create_symlink("/dev/zero", p); },
         "a device, not a regular file", 0, true},
        {"a FIFO as a sub-flow",
         [](auto& p) {
             mkfifo((p.parent_path() / "fifo.yaml").c_str(), 0600);
             write(p, "- wait: 0\n- runFlow: fifo.yaml\n");
         },
         "fifo.yaml': a FIFO, not a regular file", 2},
        {"random bytes as a sub-flow", [](auto& p) { write(p, "- runFlow: /dev/urandom\n"); },
         "runFlow: '/dev/urandom': a device, not a regular file", 1},
        {"a sub-flow that is not there", [](auto& p) { write(p, "- runFlow: nowhere.yaml\n"); },
         "nowhere.yaml': no such file", 1},
        {"a failure message past a pipe's 64 KiB",
         [](auto& p) {
             write(p, "- assertText: {id: lblAmount, text: \"" + std::string(70'000, 'y') + "\"}\n");
         },
         "\", found \"$0\"", 1},
        {"an empty id", [](auto& p) { write(p, "- tapOn: {id: \"\"}\n"); },
         "tapOn: selector key 'id' is empty", 1},
        {"an empty text as a selector", [](auto& p) { write(p, "- wait: 0\n- tapOn: \"\"\n"); },
         "tapOn: the selector is an empty text: it names no text to find", 2},
        {"an empty text in a selector", [](auto& p) { write(p, "- wait: 0\n- tapOn: {text: \"\"}\n"); },
         "tapOn: selector key 'text' is empty: it names no text to find", 2},
        {"a tags header that is not a list of words",
         [](auto& p) { write(p, "tags: {a: 1}\n---\n- wait: 0\n"); },
         "tags must be a list of words, such as [smoke, pay]", 1},
        {"an env header with a name that is none",
         [](auto& p) { write(p, "env: {1A: x}\n---\n- wait: 0\n"); }, "env: '1A' is not a parameter name", 1},
        {"a parameter no one sets",
         [](auto& p) {
             write(p, "env: {WHO: x}\n---\n- runFlow: {commands: [{tapOn: \"${WHOM}\"}], env: {A: b}}\n");
         },
         "tapOn: ${WHOM} names no parameter", 3},
        {"a step a letter away from another", [](auto& p) { write(p, "- wait: 0\n- tapOnn: Add\n"); },
         "tapOnn: unknown step; did you mean 'tapOn'?", 2},
        {"runFlow with both a file and steps",
         [](auto& p) { write(p, "- runFlow: {file: a.yaml, commands: [dump]}\n"); },
         "runFlow: expected one of file: FILE and commands: [STEPS]", 1},
        {"a condition that names nothing",
         [](auto& p) { write(p, "- runFlow: {file: a.yaml, when: {visible: {}}}\n"); },
         "runFlow: when: the selector names nothing to match", 1},
        {"a wait past an hour", [](auto& p) { write(p, "- waitUntil: {visible: Add, timeout: 1e9}\n"); },
         "waitUntil: timeout in seconds must be a number from 0.0 to 3600.0", 1},
        {"a sideways scroll",
         [](auto& p) { write(p, "- scrollUntilVisible: {element: Nilo, direction: left}\n"); },
         "scrollUntilVisible: direction must be up or down", 1},
        {"a wait for what never shows",
         [](auto& p) { write(p, "- waitUntil: {visible: Nothing, timeout: 2}\n"); },
         "waitUntil: nothing matching {text: \"Nothing\"} was visible after 2.0 s; DollerVC shows", 1},
        {"a scroll past the last contact",
         [](auto& p) {
             write(p, "- pressKey: \"5\"\n- pressKey: Return\n- wait: 0.4\n- scrollUntilVisible: {element: "
                      "Zed}\n");
         },
         "scrollUntilVisible: nothing matching {text: \"Zed\"} came into view before the end of UITableView "
         "'tblContact'",
         4},
    };
    int number = 0;
    for (const BadFile& file : files) {
        SCOPED_TRACE(file.name);
        fs::path path = dir / ("bad" + std::to_string(++number) + ".yaml");
        file.make(path);
        Outcome outcome = runFlow(path);
        ASSERT_TRUE(outcome.finished) << "it runs on";
        EXPECT_EQ(outcome.status, file.usage ? 2 : 1) << outcome.errors.substr(0, 300);
        EXPECT_LT(outcome.kilobytes, kMostKilobytes) << "it keeps " << outcome.kilobytes / 1024 << " MB";
        std::string where = (file.usage ? "orvalo: flow: " : "") + path.string() +
                            (file.line ? ":" + std::to_string(file.line) : std::string()) + ": ";
        std::string first = outcome.errors.substr(0, outcome.errors.find('\n'));
        EXPECT_EQ(first.rfind(where, 0), 0u) << first.substr(0, 300);
        EXPECT_NE(first.find(file.message), std::string::npos) << first.substr(0, 300);
        // One line of its own, then the tally.
        EXPECT_EQ(outcome.errors.substr(first.size()), "\n") << outcome.errors.substr(0, 300);
    }
    fs::remove_all(dir);
}

} // namespace

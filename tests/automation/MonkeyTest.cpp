#include "platform/automation/Monkey.h"

#include "app/AppDelegate.h"
#include "platform/automation/Flow.h"
#include "platform/automation/FlowRunner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace platform;

namespace {

// A check that fails as soon as any money comes in: the monkey must find a way there, shrink it
// to the few steps that matter, and write a flow that fails the same way.
class NothingAdded : public MonkeyChecks {
public:
    std::string check() override {
        return AppDelegate::shared().ammount > 0 ? "added: money came in" : std::string();
    }
};

TEST(Monkey, FindsAFailureShrinksItAndWritesAFlowThatReplaysIt) {
    auto path =
        std::filesystem::temp_directory_path() / ("orvalo-monkey-test-" + std::to_string(getpid()) + ".yaml");
    setMonkeyChecks([] { return std::make_unique<NothingAdded>(); });
    MonkeyOptions options;
    options.events = 5000;
    options.seed = 3;
    options.reproducer = path;
    std::ostringstream out, err;
    EXPECT_EQ(runMonkey("AppDelegate", options, out, err), 1);
    EXPECT_NE(err.str().find("monkey: seed 3: after "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("added: money came in"), std::string::npos) << err.str();

    std::string error;
    auto flow = parseFlow(path, error);
    ASSERT_TRUE(flow) << error;
    EXPECT_EQ(flow->seed, 3u);
    // Home, add cash, a preset or the custom keypad's few keys, and the check itself.
    EXPECT_LE(flow->steps.size(), 12u);
    EXPECT_EQ(flow->steps.back().name, "assertInvariants");

    std::ostringstream replayOut, replayErr;
    EXPECT_EQ(runFlowFiles({path.string()}, "AppDelegate", replayOut, replayErr), 1);
    EXPECT_NE(replayErr.str().find("assertInvariants: added: money came in"), std::string::npos)
        << replayErr.str();
    setMonkeyChecks(nullptr);
    std::filesystem::remove(path);
}

} // namespace

namespace {

// A check that loses a little memory at every event, as a leak in the app would.
class Leaking : public MonkeyChecks {
public:
    std::string check() override {
        new char[48];
        return {};
    }
};

TEST(Monkey, ALeakInTheRunIsReportedWhenTheBuildChecksForLeaks) {
#if defined(__SANITIZE_ADDRESS__)
    setMonkeyChecks([] { return std::make_unique<Leaking>(); });
    MonkeyOptions options;
    options.events = 20;
    options.shrinkAttempts = 0;
    options.reproducer =
        std::filesystem::temp_directory_path() / ("orvalo-monkey-leak-" + std::to_string(getpid()) + ".yaml");
    std::ostringstream out, err;
    EXPECT_EQ(runMonkey("AppDelegate", options, out, err), 1);
    // Named by where the memory was allocated, which shrinking keeps, not by how much was lost.
    EXPECT_NE(err.str().find("after 20 events: leaked: memory allocated in "), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("check (MonkeyTest.cpp:"), std::string::npos) << err.str();
    setMonkeyChecks(nullptr);
    std::filesystem::remove(options.reproducer);
#else
    GTEST_SKIP() << "built without the leak checker";
#endif
}

} // namespace

namespace {

namespace fs = std::filesystem;

// Fails once the balance passes $30, naming it: a shorter run that passes $30 at another balance
// fails another way.
class PastThirty : public MonkeyChecks {
public:
    std::string check() override {
        double balance = AppDelegate::shared().ammount;
        return balance > 30 ? "past: the balance is " + std::to_string(balance) : std::string();
    }
};

TEST(Monkey, ShrinkingKeepsTheFailureItFoundWithItsValues) {
    auto path = fs::temp_directory_path() / ("orvalo-monkey-values-" + std::to_string(getpid()) + ".yaml");
    setMonkeyChecks([] { return std::make_unique<PastThirty>(); });
    MonkeyOptions options;
    options.events = 5000;
    options.seed = 2;
    options.reproducer = path;
    std::ostringstream out, err;
    ASSERT_EQ(runMonkey("AppDelegate", options, out, err), 1);
    const std::string marker = " events: ";
    std::size_t at = err.str().find(marker);
    ASSERT_NE(at, std::string::npos) << err.str();
    std::string failure = err.str().substr(at + marker.size());
    failure = failure.substr(0, failure.find('\n'));
    ASSERT_EQ(failure.rfind("past: the balance is ", 0), 0u) << failure;

    std::ostringstream replayOut, replayErr;
    EXPECT_EQ(runFlowFiles({path.string()}, "AppDelegate", replayOut, replayErr), 1);
    EXPECT_NE(replayErr.str().find("assertInvariants: " + failure + "\n"), std::string::npos)
        << "found " << failure << ", replayed " << replayErr.str();
    setMonkeyChecks(nullptr);
    fs::remove(path);
}

TEST(Monkey, ItsStepLogHasNoNameAnotherUserCouldPlant) {
    fs::path folder = fs::temp_directory_path() / ("orvalo-monkey-tmp-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path victim = folder / "victim";
    std::ofstream(victim) << "untouched";
    // The name the log once had, planted as a link to another file.
    fs::create_symlink(victim, folder / ("orvalo-monkey-" + std::to_string(getpid()) + ".log"));
    const char* previous = std::getenv("TMPDIR");
    std::string saved = previous ? previous : "";
    setenv("TMPDIR", folder.c_str(), 1);

    MonkeyOptions options;
    options.events = 50;
    options.reproducer = folder / "failure.yaml";
    std::ostringstream out, err;
    EXPECT_EQ(runMonkey("AppDelegate", options, out, err), 0) << err.str();

    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::ifstream in(victim);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "untouched");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
        << "the run left a file in the temporary folder";
    fs::remove_all(folder);
}

} // namespace

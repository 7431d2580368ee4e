#include "platform/automation/Flow.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/Monkey.h"

#include "app/AppDelegate.h"

#include <filesystem>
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
    auto path = std::filesystem::temp_directory_path() / ("orvalo-monkey-test-" + std::to_string(getpid()) + ".yaml");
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
    EXPECT_NE(replayErr.str().find("assertInvariants: added: money came in"), std::string::npos) << replayErr.str();
    setMonkeyChecks(nullptr);
    std::filesystem::remove(path);
}

} // namespace

// The flow parser on any text. A text is either a flow whose steps are all known and within the
// limits, or refused with a "FILE:LINE: what is wrong" message; nothing escapes as an exception.
// The flow is read as if it lay in a folder of its own that holds a sub-flow, one that runs
// itself, and one with a header, so that runFlow steps reach real files.

#include "platform/automation/Flow.h"

#include "platform/automation/FlowSteps.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path g_flowPath;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "flow: %s: %s\n", what, detail.c_str());
    std::abort();
}

// Steps and sub-steps in all, each repeat counted once per time.
long countSteps(const std::vector<platform::FlowStep>& steps) {
    long total = 0;
    for (const auto& step : steps) {
        if (!step.definition) fail("a step without its definition", step.name);
        long inner = step.steps.empty() ? 1 : countSteps(step.steps);
        if (step.definition->nested == platform::StepDefinition::Nested::Commands)
            inner *= std::max(1L, step.argument["times"].as<long>());
        total += inner;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::path folder = fs::temp_directory_path() / ("orvalo-fuzz-flow-" + std::to_string(getpid()));
    fs::create_directories(folder / "parts");
    std::ofstream(folder / "parts" / "sub.yaml") << "- wait: 0.5\n- assertScreen: HomeVC\n";
    std::ofstream(folder / "parts" / "self.yaml") << "- runFlow: self.yaml\n";
    std::ofstream(folder / "parts" / "header.yaml") << "seed: 1\n---\n- wait: 1\n";
    std::ofstream(folder / "parts" / "repeat.yaml") << "- repeat: {times: 1000, commands: [wait: 1]}\n";
    g_flowPath = folder / "flow.yaml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<platform::Flow> flow;
    try {
        flow = platform::parseFlowText(text, g_flowPath, error);
    } catch (const std::exception& e) {
        fail("an exception escaped", e.what());
    }
    if (!flow) {
        if (error.rfind(g_flowPath.string() + ":", 0) != 0 && error.find(".yaml:") == std::string::npos)
            fail("a refusal without FILE:LINE", error);
        return 0;
    }
    if (!error.empty()) fail("a flow with an error", error);
    if (flow->steps.empty()) fail("a flow without steps", text);
    if (countSteps(flow->steps) > platform::kMaximumFlowSteps) fail("a flow past the step limit", text);
    return 0;
}

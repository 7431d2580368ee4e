#pragma once

// Runs flows (Flow.h) against a freshly launched app in a headless host.

#include "platform/automation/Flow.h"

#include <iosfwd>
#include <string>

namespace platform {

class HeadlessHost;

class FlowRunner {
public:
    // out receives what steps print (dump).
    FlowRunner(HeadlessHost& host, std::ostream& out);

    // Runs the steps in order and stops at the first failure. Returns an empty text when every
    // step passed, else "FILE:LINE: STEP: what failed".
    std::string run(const Flow& flow);

private:
    // Each returns an empty text on success, else what failed.
    std::string runStep(const FlowStep& step);

    HeadlessHost& m_host;
    std::ostream& m_out;
    const Flow* m_flow = nullptr;
};

// Applies a flow's header to the process: ICU's default locale and time zone, and the random
// source's seed. Returns what is wrong, or an empty text. wallStart receives the start time from `now`, if
// given.
std::string applyFlowHeader(const Flow& flow, double& wallStart);

// Runs each file in a new app and prints failures to err; returns the process exit status.
int runFlowFiles(const std::vector<std::string>& files, const std::string& delegateClassName,
                 std::ostream& out, std::ostream& err);

} // namespace platform

#pragma once

// The JUnit XML report that CI systems read: one test suite for the run, one test case per
// flow, with the failing step's "FILE:LINE: STEP: what failed" as the failure's message.

#include "platform/automation/FlowReport.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace platform {

struct FlowResult {
    enum class Outcome { Passed, Failed, Crashed };

    std::filesystem::path file;
    Outcome outcome = Outcome::Passed;
    std::string message; // what failed, or how the app stopped
    double seconds = 0;  // of the wall clock
    FlowReport report;   // what the flow's process said of its run
};

void writeJUnitReport(std::ostream& out, const std::vector<FlowResult>& results);

// A text safe inside an XML attribute or element, and an HTML5 one: markup escaped, and
// characters that XML 1.0 forbids or HTML5 refuses (control characters but tab and line breaks,
// noncharacters, ill-formed UTF-8) replaced by U+FFFD.
std::string xmlEscaped(std::string_view text);

} // namespace platform

#pragma once

// A run of flows as one page that needs nothing beside it: each flow with its steps, how each
// went and how long it took on the virtual clock, the failure, and every picture the flow wrote
// and that a failed comparison left (expected, actual, difference) inline as PNG data. The page
// is HTML5 written so that an XML parser reads it too (XHTML's syntax), which lets tests check it.

#include "platform/automation/JUnitReport.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace platform {

void writeHtmlReport(std::ostream& out, const std::vector<FlowResult>& results);

// The bytes as base64.
std::string base64(std::string_view bytes);

} // namespace platform

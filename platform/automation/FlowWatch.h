#pragma once

// orvalo flow --watch: after the run, waits for a flow file, a sub-flow, a reference picture or one
// of the app's resource files to change, then runs again the flows that the change touches (those
// whose app read the resource file in their last run), says in one line what ran and how it went,
// and waits again, until SIGINT or SIGTERM stops it.

#include "platform/automation/FlowRunner.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace platform {

// named: the files and folders the run was given; firstRun: how they went. Returns the last run's
// status.
int watchFlows(const std::vector<std::string>& named, const std::string& delegateClassName, std::ostream& out,
               std::ostream& err, const FlowFilesOptions& options, const FlowRun& firstRun);

} // namespace platform

#pragma once

// orvalo flow --watch: after the run, waits for a flow file, a sub-flow, a reference picture or one
// of the app's resource files to change, then runs again the flows that the change touches (every
// flow, for a resource file), and waits again, until SIGINT or SIGTERM stops it.

#include "platform/automation/FlowRunner.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace platform {

// named: the files and folders the run was given; status: the first run's. Returns the last
// run's status.
int watchFlows(const std::vector<std::string>& named, const std::string& delegateClassName, std::ostream& out,
               std::ostream& err, const FlowFilesOptions& options, int status);

} // namespace platform

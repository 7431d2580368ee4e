#pragma once

// Which flows a run runs. A folder stands for the flow files directly in it (*.yaml, in name
// order), less those that another flow there reaches through runFlow: they are sub-flows, run by
// their callers. Tags choose among them: with included tags only flows that carry one of them
// run, and no flow that carries an excluded tag does. A flow that cannot be read runs whatever
// its tags, so that its error is seen.

#include "platform/automation/Flow.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct FlowSelection {
    std::vector<std::string> files;
    long leftOutByTags = 0;
};

FlowSelection selectFlows(const std::vector<std::string>& named, const FlowReadOptions& read,
                          const std::vector<std::string>& includeTags,
                          const std::vector<std::string>& excludeTags);

// A file's name in the one form that two names of it share (without links, "." and ".."), as far
// as the file exists.
std::filesystem::path pathKey(const std::filesystem::path& path);

// Every file a flow reads: the flow itself, its sub-flows and the references its screenshots are
// compared with; only the flow when it cannot be read.
std::vector<std::filesystem::path> flowDependencies(const std::filesystem::path& file,
                                                    const FlowReadOptions& read);

} // namespace platform

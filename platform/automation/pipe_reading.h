#pragma once

// Reading what a child process writes to several pipes at once: each pipe is read as it fills,
// so a child that writes much to one pipe is never left blocked on it while another is read.

#include <string>
#include <vector>

namespace platform {

// Everything written to each descriptor until its other end is closed, in the order given; the
// descriptors are closed.
std::vector<std::string> readUntilClosed(const std::vector<int>& descriptors);

} // namespace platform

#pragma once

#include <string_view>

namespace platform {

// Stops the process with a one-line diagnostic, for the faults that are programming errors
// (a missing outlet, a screen of the wrong class, a malformed resource file).
[[noreturn]] void fatal(std::string_view message);

} // namespace platform

#pragma once

#include <string_view>

namespace platform {

// Stops the process with a one-line diagnostic, for the faults that are programming errors
// (a missing outlet, a screen of the wrong class, a malformed resource file).
[[noreturn]] void fatal(std::string_view message);
// The same for a fault that a resource file caused: where is its "FILE:LINE", and the line reads
// "FILE:LINE: message", as compilers report. An empty where (an object made in code) gives the
// plain form.
[[noreturn]] void fatalAt(std::string_view where, std::string_view message);

} // namespace platform

/*
 * Writes one line to stderr and ends the process with status 70, without running static
 * destructors or atexit handlers.
 */
#include "Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

[[noreturn]] void stop() {
    // Flushed by hand, since _Exit need not flush open streams.
    std::fflush(stderr);
    std::_Exit(70);
}

} // namespace

void fatal(std::string_view message) {
    std::fprintf(stderr, "orvalo: fatal: %.*s\n", static_cast<int>(message.size()), message.data());
    stop();
}

void fatalAt(std::string_view where, std::string_view message) {
    if (where.empty()) fatal(message);
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(where.size()), where.data(),
                 static_cast<int>(message.size()), message.data());
    stop();
}

} // namespace platform

#pragma once

// The process's source of random unsigned 32-bit numbers. It starts from an unpredictable seed,
// so values differ from run to run; tests and flows seed it to make them reproducible.

#include <cstdint>

namespace platform {

// The next number, uniform over the whole 32-bit range.
std::uint32_t arc4random();

// Restarts the sequence from seed: the same seed gives the same numbers.
void seedRandomSource(std::uint64_t seed);

} // namespace platform

/*
 * Draws every number from one Mersenne Twister engine, seeded by std::random_device on first use.
 */
#include "platform/foundation/random_source.h"

#include <random>

namespace platform {

namespace {

std::mt19937& engine() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

std::uint32_t arc4random() {
    return static_cast<std::uint32_t>(engine()());
}

void seedRandomSource(std::uint64_t seed) {
    // Passed as two halves because seed_seq keeps only 32 bits of each value.
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    engine().seed(sequence);
}

} // namespace platform

/*
 * Reads seconds from the steady clock, and wall time from the system clock or, given a start, from
 * that start plus steady time elapsed.
 */
#include "Clock.h"

namespace platform {

// A clock started at 1000 when now() is 40 keeps 960, so wallNow() reads 1005 once now() is 45.
MonotonicClock::MonotonicClock(double wallStart) : m_wallOffset(wallStart - now()) {}

double MonotonicClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double MonotonicClock::wallNow() const {
    if (m_wallOffset) return *m_wallOffset + now();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace platform

#pragma once

// Time for the whole toolkit comes from one clock object, so that every timed behaviour
// (the main queue's delayed work, animations, transitions) can run on a virtual clock in
// tests and in the headless host, and on the monotonic clock in the window host.

#include <chrono>
#include <memory>
#include <optional>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic time line; only differences are meaningful.
    virtual double now() const = 0;
    // Wall-clock time in seconds since the Unix epoch, for dates shown to people.
    virtual double wallNow() const = 0;
};

class MonotonicClock final : public Clock {
public:
    MonotonicClock() = default;
    // A wall clock that reads wallStart now and runs on from there, whatever the system's says.
    explicit MonotonicClock(double wallStart);
    double now() const override;
    double wallNow() const override;

private:
    // Added to the monotonic time to give the wall time, when the wall clock is set.
    std::optional<double> m_wallOffset;
};

// Starts at 0 and moves only when advanced, so tests decide exactly when work is due.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double wallStart = 0) : m_wallStart(wallStart) {}
    double now() const override { return m_now; }
    double wallNow() const override { return m_wallStart + m_now; }
    void advance(double seconds) { m_now += seconds; }
    void setNow(double seconds) { m_now = seconds; }
    // Makes the wall clock read seconds now, without moving the monotonic time line.
    void setWallNow(double seconds) { m_wallStart = seconds - m_now; }

private:
    double m_now = 0;
    double m_wallStart = 0;
};

} // namespace platform

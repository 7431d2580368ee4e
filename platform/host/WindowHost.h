#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

class WindowObserver;

struct WindowOptions {
    double scale = 0;     // screen pixels per point; 0 fits the window to the display
    bool verbose = false; // report start-up time, screen changes and peak memory on stderr
    bool stats = false;   // report frames, their intervals, pixels redrawn and CPU at exit
    // Where the wall clock starts (seconds since the epoch); the system's when unset.
    std::optional<double> wallStart;
    // Told what the person does, such as a flow recorder.
    std::shared_ptr<WindowObserver> observer;
};

// Runs the app in a window on the real clock until the window closes; returns the exit
// status.
int runWindow(const std::string& delegateClassName, const WindowOptions& options);

} // namespace platform

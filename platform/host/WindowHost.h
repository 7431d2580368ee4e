#pragma once

#include <string>

namespace platform {

// Runs the app in a window on the real clock until the window closes; returns the exit
// status. scale 0 fits the window to the display.
int runWindow(const std::string& delegateClassName, double scale);

} // namespace platform

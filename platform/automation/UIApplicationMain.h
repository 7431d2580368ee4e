#pragma once

// The process entry's hand-over: parses the command line, finds the resources, then runs the
// app in a window, or runs flows headless (`orvalo flow FILE…`). Returns the exit status.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

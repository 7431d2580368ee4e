#pragma once

#include "platform/automation/HeadlessHost.h"

#include <cstdlib>
#include <utility>

// The app, launched once for the whole benchmark program on a virtual clock, as the tests run
// it: the storyboard is parsed once, as in the app.
inline platform::HeadlessHost& benchHost() {
    static platform::HeadlessHost* host = nullptr;
    if (!host) {
        host = new platform::HeadlessHost;
        host->launch("AppDelegate");
        // Registered after the launch, so it runs before the statics that the launch made (which
        // the host's teardown uses) are destroyed.
        std::atexit([] { delete std::exchange(host, nullptr); });
    }
    return *host;
}

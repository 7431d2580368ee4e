#pragma once

#include "platform/host/HeadlessHost.h"

// The app, launched once for the whole benchmark program on a virtual clock, as the tests run
// it: the storyboard is parsed once, as in the app.
inline platform::HeadlessHost& benchHost() {
    static platform::HeadlessHost host;
    static const bool launched = (host.launch("AppDelegate"), true);
    (void)launched;
    return host;
}

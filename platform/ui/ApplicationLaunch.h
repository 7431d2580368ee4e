#pragma once

#include "platform/ui/SceneManifest.h"

#include <memory>
#include <string_view>

class UIApplication;

namespace platform {

// Launches the application as the phone does when it uses scenes: creates the shared
// application and its delegate by registered class name (an absent or unknown class is fatal),
// lets the delegate finish launching while there is no window yet, asks it for the connecting
// session's configuration, then creates the window scene, its window and its delegate,
// connects them, installs the storyboard's initial controller as the window's root and shows
// the window, and activates the scene. The host then runs the main queue.
std::shared_ptr<UIApplication> ApplicationLaunch(std::string_view delegateClassName,
                                                 const SceneManifest& manifest);

} // namespace platform

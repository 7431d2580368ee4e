#pragma once

#include <memory>
#include <string>

class UIWindow;

namespace platform {

// Prepares the process for the app (resource loader, image assets), then launches the
// application with the named delegate class and the scene manifest of the resources folder.
void launchApplication(const std::string& delegateClassName);

// Installs the resource loader and the image folder; safe to call more than once.
void prepareResources();

// The application's first window, the one the hosts draw and send input to; nothing before
// launch or after teardown.
std::shared_ptr<UIWindow> mainWindow();

// Ends the application: closes every presented screen at once, drops pending main-queue work
// and releases the application, so screens held by one another's callbacks in an open flow
// are freed too.
void tearDownApplication();

} // namespace platform

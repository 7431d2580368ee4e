/*
 * Starts the application and ends it. Launching installs the resource loader and the image folders
 * first, then hands the delegate class name and the scene manifest to ApplicationLaunch; from then
 * on the windows are reached through the shared UIApplication. Teardown starts from that same
 * shared object. Both it and mainWindow return early when there is none, so they may be called
 * before a launch.
 */
#include "platform/resources/AppLauncher.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Fatal.h"
#include "platform/graphics/ImageAssets.h"
#include "platform/resources/ResourceDirectory.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/resources/SceneManifestFile.h"
#include "platform/ui/ApplicationLaunch.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <cstdlib>

namespace platform {

void prepareResources() {
    installResourceLoader();
    ImageAssets::setDirectory((resourceDirectory() / "images").string());
    // The raster folder is optional: without one no raster directory is set and the launch goes
    // on.
    if (auto rasters = findBesideProgram("icon-rasters")) ImageAssets::setRasterDirectory(rasters->string());
    // The build runs the app once with this set, to rasterise the icons at the sizes it draws.
    if (const char* output = std::getenv("ORVALO_WRITE_ICON_RASTERS"); output && *output)
        ImageAssets::setRasterOutput(output);
}

void launchApplication(const std::string& delegateClassName) {
    prepareResources();
    ApplicationLaunch(delegateClassName, loadSceneManifest(resourceDirectory() / kSceneManifestFile));
}

} // namespace platform

namespace platform {

std::shared_ptr<UIWindow> mainWindow() {
    auto application = UIApplication::sharedApplication();
    if (!application) return nullptr;
    auto windows = application->windows();
    return windows.empty() ? nullptr : windows.front();
}

void tearDownApplication() {
    auto application = UIApplication::sharedApplication();
    if (!application) return;
    // A running transition would make the dismissal a request to ignore.
    TransitionCoordinator::shared().reset();
    for (auto& window : application->windows())
        if (auto root = window->rootViewController(); root && root->presentedViewController())
            root->dismissViewControllerAnimated(false);
    // Cleared after the dismissals, so that work they may have queued is dropped too, and before
    // the application is let go.
    DispatchQueue::main().clear();
    UIApplication::setSharedApplication(nullptr);
}

} // namespace platform

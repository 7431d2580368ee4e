/*
 * Starts the application from its resource directory, handing the delegate's class name and the
 * scene manifest to the launch.
 */
#include "platform/host/AppLauncher.h"

#include "platform/foundation/Fatal.h"
#include "platform/graphics/ImageAssets.h"
#include "platform/resources/ResourceDirectory.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/resources/SceneManifestFile.h"
#include "platform/ui/ApplicationLaunch.h"

namespace platform {

void prepareResources() {
    installResourceLoader();
    ImageAssets::setDirectory((resourceDirectory() / "images").string());
}

void launchApplication(const std::string& delegateClassName) {
    // Comes first, so that the loader and the image directory are set before the manifest is read.
    prepareResources();
    ApplicationLaunch(delegateClassName, loadSceneManifest(resourceDirectory() / "SceneManifest.xml"));
}

} // namespace platform

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The folder that holds the storyboards, interface files, the scene manifest and the image
// assets. Found beside the running binary (a "resources" folder next to it, or the installed
// share/orvalo/resources), whatever the working directory; ORVALO_RESOURCES overrides it.
std::optional<std::filesystem::path> findResourceDirectory();

// A folder the build lays beside the program (or installs in share/orvalo), such as the icons'
// rasters; nothing when there is none.
std::optional<std::filesystem::path> findBesideProgram(const std::string& name);

// The file in the folder that says which storyboard and delegate each scene takes: what a launch
// opens first, so a folder that holds it is a resources folder.
inline constexpr const char* kSceneManifestFile = "SceneManifest.xml";

// The folder in use; set once at start-up by the host, or by tests.
const std::filesystem::path& resourceDirectory();
void setResourceDirectory(std::filesystem::path directory);

} // namespace platform

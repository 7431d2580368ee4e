#pragma once

#include "platform/resources/ResourceFile.h"
#include "platform/ui/SceneManifest.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Reads the application's scene manifest:
//   <sceneManifest>
//     <configuration name="Phone" role="UIWindowSceneSessionRoleApplication"
//                    delegateClass="NotesSceneDelegate" storyboard="Notes"/>
//   </sceneManifest>
// A malformed manifest, or one that names a storyboard the resources folder lacks, is fatal,
// naming the file and line.
SceneManifest loadSceneManifest(const std::filesystem::path& path);
// Reads the text alone, reporting the problem instead; nothing on failure.
std::optional<SceneManifest> parseSceneManifest(std::string_view text, const std::filesystem::path& path,
                                                ResourceError& error);

} // namespace platform

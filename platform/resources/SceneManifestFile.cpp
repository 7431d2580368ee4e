#include "platform/resources/SceneManifestFile.h"

#include "platform/foundation/Fatal.h"
#include "platform/resources/ResourceFile.h"

#include <algorithm>
#include <pugixml.hpp>

namespace platform {

std::optional<SceneManifest> parseSceneManifest(std::string_view text, const std::filesystem::path& path,
                                                std::string& error) {
    auto where = [&](std::ptrdiff_t offset) {
        return path.string() + ":" + std::to_string(lineAtOffset(text, offset)) + ": ";
    };

    pugi::xml_document document;
    auto result = document.load_buffer(text.data(), text.size());
    if (!result) {
        error = where(result.offset) + "malformed XML: " + result.description();
        return std::nullopt;
    }
    pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "sceneManifest") {
        error = where(root.offset_debug()) + "expected <sceneManifest>";
        return std::nullopt;
    }
    SceneManifest manifest;
    for (pugi::xml_node node : root.children("configuration")) {
        SceneManifest::Configuration configuration;
        configuration.name = node.attribute("name").value();
        configuration.delegateClassName = node.attribute("delegateClass").value();
        configuration.storyboardName = node.attribute("storyboard").value();
        if (auto role = node.attribute("role")) configuration.role = role.value();
        if (configuration.name.empty()) {
            error = where(node.offset_debug()) + "a configuration needs a name";
            return std::nullopt;
        }
        manifest.configurations.push_back(std::move(configuration));
    }
    for (pugi::xml_node node : root.children())
        if (node.type() == pugi::node_element && std::string_view(node.name()) != "configuration") {
            error = where(node.offset_debug()) + "unknown element <" + node.name() + ">";
            return std::nullopt;
        }
    return manifest;
}

SceneManifest loadSceneManifest(const std::filesystem::path& path) {
    std::string error;
    auto text = readResourceText(path, error);
    if (!text) fatal(error);
    auto manifest = parseSceneManifest(*text, path, error);
    if (!manifest) fatal(error);
    return *manifest;
}

} // namespace platform

#include "platform/resources/SceneManifestFile.h"

#include "platform/foundation/Fatal.h"

#include <algorithm>
#include <fstream>
#include <pugixml.hpp>

namespace platform {

std::optional<SceneManifest> parseSceneManifest(std::string_view text, const std::filesystem::path& path,
                                                std::string& error) {
    auto lineAt = [&](std::ptrdiff_t offset) {
        auto end =
            text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
        return 1 + std::count(text.begin(), end, '\n');
    };
    auto where = [&](std::ptrdiff_t offset) {
        return path.string() + ":" + std::to_string(lineAt(offset)) + ": ";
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
    std::ifstream in(path, std::ios::binary);
    if (!in) fatal(path.string() + ": cannot be opened");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto manifest = parseSceneManifest(text, path, error);
    if (!manifest) fatal(error);
    return *manifest;
}

} // namespace platform

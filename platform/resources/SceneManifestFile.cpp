#include "platform/resources/SceneManifestFile.h"

#include "platform/foundation/Fatal.h"
#include "platform/foundation/text_units.h"
#include "platform/resources/ResourceLoader.h"

#include <algorithm>
#include <pugixml.hpp>
#include <set>

namespace platform {

namespace {

constexpr std::string_view kConfigurationAttributes[] = {"name", "role", "delegateClass", "storyboard"};

} // namespace

std::optional<SceneManifest> parseSceneManifest(std::string_view text, const std::filesystem::path& path,
                                                ResourceError& error) {
    auto failAt = [&](std::ptrdiff_t offset, std::string message) {
        error = {path.string() + ":" + std::to_string(lineAtOffset(text, offset)), std::move(message)};
        return std::nullopt;
    };
    if (auto bad = checkResourceEncoding(text, path)) {
        error = *bad;
        return std::nullopt;
    }
    pugi::xml_document document;
    auto result = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) return failAt(result.offset, "malformed XML: " + std::string(result.description()));
    pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "sceneManifest")
        return failAt(root.offset_debug(), "expected <sceneManifest>");
    for (pugi::xml_node node : document.children())
        if (node != root) return failAt(node.offset_debug(), "nothing may follow or precede <sceneManifest>");
    if (root.first_attribute())
        return failAt(root.offset_debug(), "unknown attribute '" +
                                               std::string(root.first_attribute().name()) +
                                               "' on <sceneManifest>");

    SceneManifest manifest;
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element)
            return failAt(node.offset_debug(), "unexpected text inside <sceneManifest>");
        if (std::string_view(node.name()) != "configuration")
            return failAt(node.offset_debug(), "unknown element <" + std::string(node.name()) + ">");
        if (node.first_child()) return failAt(node.offset_debug(), "a <configuration> holds nothing");
        std::set<std::string_view> seen;
        for (auto& attribute : node.attributes()) {
            std::string_view name = attribute.name();
            if (std::find(std::begin(kConfigurationAttributes), std::end(kConfigurationAttributes), name) ==
                std::end(kConfigurationAttributes))
                return failAt(node.offset_debug(),
                              "unknown attribute '" + std::string(name) + "' on <configuration>");
            if (!seen.insert(name).second)
                return failAt(node.offset_debug(), "attribute '" + std::string(name) + "' is given twice");
            if (!isValidUTF8(attribute.value()))
                return failAt(node.offset_debug(), std::string(name) + ": not valid UTF-8");
        }
        SceneManifest::Configuration configuration;
        configuration.name = node.attribute("name").value();
        configuration.delegateClassName = node.attribute("delegateClass").value();
        configuration.storyboardName = node.attribute("storyboard").value();
        if (auto role = node.attribute("role")) configuration.role = role.value();
        configuration.origin = path.string() + ":" + std::to_string(lineAtOffset(text, node.offset_debug()));
        if (configuration.name.empty())
            return failAt(node.offset_debug(), "<configuration> needs name=\"…\"");
        if (manifest.find(configuration.name))
            return failAt(node.offset_debug(), "configuration '" + configuration.name + "' is defined twice");
        manifest.configurations.push_back(std::move(configuration));
    }
    return manifest;
}

SceneManifest loadSceneManifest(const std::filesystem::path& path) {
    ResourceError error;
    auto text = readResourceText(path, error);
    if (!text) fatalAt(error.where, error.message);
    auto manifest = parseSceneManifest(*text, path, error);
    if (!manifest) fatalAt(error.where, error.message);
    // The storyboard is opened only once the app runs; a missing one is the manifest's fault.
    for (auto& configuration : manifest->configurations) {
        if (configuration.storyboardName.empty()) continue;
        auto storyboard = resourceFilePath(configuration.storyboardName, ResourceKind::Storyboard);
        std::error_code ec;
        if (!storyboard || !std::filesystem::is_regular_file(*storyboard, ec))
            fatalAt(configuration.origin,
                    "storyboard '" + configuration.storyboardName + "': no such file " +
                        (storyboard ? storyboard->string() : "in the resources folder"));
    }
    return *manifest;
}

} // namespace platform

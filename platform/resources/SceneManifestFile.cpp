/*
 * Turns scene manifest XML into a list of configurations and refuses whatever it does not
 * recognise, so a misspelling is reported rather than ignored. Parsing stops at the first problem
 * and hands it back as a place and a message. Loading wraps that parse: it reads the text, makes a
 * failure fatal, then checks on disk the storyboards that the configurations name. Each
 * configuration carries its own file and line, so this later check can still point at the element
 * responsible.
 */
#include "platform/resources/SceneManifestFile.h"

#include "platform/foundation/Fatal.h"
#include "platform/foundation/file_text.h"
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
    TextLines lines(text);
    // Fills error and yields std::nullopt, so one return statement both reports and leaves.
    // Offsets must index the same text that lines was built from.
    auto failAt = [&](std::ptrdiff_t offset, std::string message) {
        error = {path.string() + ":" + std::to_string(lines.lineAt(offset)), std::move(message)};
        return std::nullopt;
    };
    pugi::xml_document document;
    if (auto bad = readResourceXML(text, path, "sceneManifest", document)) {
        error = *bad;
        return std::nullopt;
    }
    pugi::xml_node root = document.document_element();
    if (root.first_attribute())
        return failAt(nodeOffset(root), "unknown attribute '" + std::string(root.first_attribute().name()) +
                                            "' on <sceneManifest>");

    SceneManifest manifest;
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element)
            return failAt(nodeOffset(node), "unexpected text inside <sceneManifest>");
        if (std::string_view(node.name()) != "configuration")
            return failAt(nodeOffset(node), "unknown element <" + std::string(node.name()) + ">");
        if (node.first_child()) return failAt(nodeOffset(node), "a <configuration> holds nothing");
        // pugixml keeps repeated attributes, and attribute() below would quietly take the first,
        // so duplicates are caught here. The views point into document, which outlives the set.
        std::set<std::string_view> seen;
        for (auto& attribute : node.attributes()) {
            std::string_view name = attribute.name();
            if (std::find(std::begin(kConfigurationAttributes), std::end(kConfigurationAttributes), name) ==
                std::end(kConfigurationAttributes))
                return failAt(nodeOffset(node),
                              "unknown attribute '" + std::string(name) + "' on <configuration>");
            if (!seen.insert(name).second)
                return failAt(nodeOffset(node), "attribute '" + std::string(name) + "' is given twice");
        }
        SceneManifest::Configuration configuration;
        configuration.name = node.attribute("name").value();
        configuration.delegateClassName = node.attribute("delegateClass").value();
        configuration.storyboardName = node.attribute("storyboard").value();
        // Assigned only when present, so an absent role leaves the value a Configuration starts
        // with; role="" does replace it.
        if (auto role = node.attribute("role")) configuration.role = role.value();
        configuration.origin = path.string() + ":" + std::to_string(lines.lineAt(nodeOffset(node)));
        // pugixml reads a missing attribute as an empty string, so this catches both name="" and
        // no name at all.
        if (configuration.name.empty()) return failAt(nodeOffset(node), "<configuration> needs name=\"…\"");
        // Checked against the configurations already stored, so the later of two equal names is
        // the one reported.
        if (manifest.find(configuration.name))
            return failAt(nodeOffset(node), "configuration '" + configuration.name + "' is defined twice");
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
        // An absent storyboard attribute and storyboard="" look the same here, and both are
        // allowed.
        if (configuration.storyboardName.empty()) continue;
        std::string what = "storyboard '" + configuration.storyboardName + "': ";
        auto storyboard = resourceFilePath(configuration.storyboardName, ResourceKind::Storyboard);
        if (!storyboard) fatalAt(configuration.origin, what + "not a name of a file in the resources folder");
        if (auto missing = unreadableFile(*storyboard, kLargestResourceFile))
            fatalAt(configuration.origin, what + storyboard->string() + ": " + *missing);
    }
    return *manifest;
}

} // namespace platform

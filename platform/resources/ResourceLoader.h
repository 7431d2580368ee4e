#pragma once

// Opens storyboards and interface files from the resources folder. Each file is parsed once,
// when first opened, and instantiated from its parsed form for every request.

#include "platform/resources/ResourceFile.h"
#include "platform/ui/UIStoryboard.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class XMLStoryboard final : public UIStoryboard {
public:
    explicit XMLStoryboard(std::shared_ptr<const ResourceFile> file);

    std::shared_ptr<UIViewController>
    instantiateViewControllerWithIdentifier(std::string_view identifier) override;
    std::shared_ptr<UIViewController> instantiateInitialViewController() override { return nullptr; }
    const std::string& name() const override { return m_name; }
    std::string sceneOrigin(std::string_view identifier) const override;

private:
    std::shared_ptr<const ResourceFile> m_file;
    std::string m_name;
};

// Installs the storyboard provider and interface file loader that read "<name>.storyboard"
// and "<name>.xib" files from the resources folder.
void installResourceLoader();

// Where the resource of that name lives in the resources folder; nothing for a name that would
// reach outside it.
std::optional<std::filesystem::path> resourceFilePath(std::string_view name, ResourceKind kind);

// Parsed files, shared by every request for the same name; a missing or malformed one is fatal.
std::shared_ptr<const ResourceFile> storyboardFile(std::string_view name);
std::shared_ptr<const ResourceFile> interfaceFile(std::string_view name);

// Builds the objects of an interface file wired to owner; fatal on a missing file.
std::vector<std::shared_ptr<NSObject>> loadInterface(std::string_view name,
                                                     const std::shared_ptr<NSObject>& owner);

}

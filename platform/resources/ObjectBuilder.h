#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/resources/ResourceFile.h"

#include <memory>
#include <optional>

class UIView;

namespace platform {

// Builds live objects from a parsed resource file: creates each node's class, sets its
// properties, adds children, fills cell prototypes, then wires outlets and actions to the
// owner (and to enclosing objects that declare the outlet). Problems that only show with a
// live owner are fatal with the file and line.
class ObjectBuilder {
public:
    ObjectBuilder(std::shared_ptr<const ResourceFile> file, std::shared_ptr<NSObject> owner);

    // defaultFrame sizes a root that the file gives no frame, before its children are added, so
    // their autoresizing starts from that size.
    std::shared_ptr<NSObject> build(const ResourceNode& node, std::optional<CGRect> defaultFrame = {});
    // Wires the outlets and actions collected while building; call once after build().
    void connect();

private:
    struct Pending {
        const ResourceNode* node;
        std::shared_ptr<NSObject> object;
        std::vector<std::shared_ptr<NSObject>> scope; // enclosing objects, nearest last
    };

    std::shared_ptr<NSObject> buildNode(const ResourceNode& node,
                                        std::vector<std::shared_ptr<NSObject>> scope,
                                        std::optional<CGRect> defaultFrame = {});
    [[noreturn]] void fail(const ResourceNode& node, const std::string& message) const;

    std::shared_ptr<const ResourceFile> m_file;
    std::shared_ptr<NSObject> m_owner;
    std::vector<Pending> m_pending;
    std::optional<CGSize> m_cellSize; // when building a table's cell prototype
};

}

#pragma once

// The parsed form of a storyboard or interface file. Files are XML of our own schema:
//
//   <storyboard name="Main">
//     <scene identifier="HomeVC" class="HomeVC">
//       <view backgroundColor="#000000">             the scene's root view
//         <tableView outlet="uitable" dataSource="owner" delegate="owner" frame="0 0 390 844">
//           <prototype identifier="CellCash" class="CellHome" rowHeight="140">
//             <label outlet="labelBalance" frame="24 40 342 56" font="largeTitle"/>
//           </prototype>
//         </tableView>
//       </view>
//     </scene>
//   </storyboard>
//
//   <interface name="TabImageNView">
//     <view class="TabImageNView" frame="0 0 60 30">   each top-level element is one object
//       <label outlet="lblAmmount" frame="0 0 60 30"/>
//     </view>
//   </interface>
//
// Elements name a kind of view (view, label, button, imageView, textField, slider,
// activityIndicator, tableView, scrollView, prototype); `class` names a registered subclass of
// it. `frame` ("x y w h" in points on the 390 × 844 canvas), `autoresizing`, `tag`, `outlet`,
// `action` (with `event`), on tables `dataSource`/`delegate` and on text fields `delegate` ("owner")
// are structural; every
// other attribute sets the registered property of that name.
//
// An outlet connects to the nearest object up the tree whose class has an outlet of that name
// (a custom view, a cell), else to the owner (the scene's controller, an interface file's owner).
// An action targets the owner, also from inside a cell.
//
// Files are parsed and checked once, when first opened; a malformed file stops the process
// with "FILE:LINE: what is wrong".

#include "platform/ui/ClassRegistry.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ResourceNode {
    std::string element;
    const ClassInfo* classInfo = nullptr;
    int line = 0;

    std::optional<std::string> frame;
    std::optional<std::string> autoresizing;
    std::optional<long> tag;
    std::string outlet;
    std::string action;
    std::string event;
    bool dataSourceIsOwner = false;
    bool delegateIsOwner = false;
    std::vector<std::pair<std::string, std::string>> properties; // in file order

    // Cell prototypes of a table, and the prototype's own identifier and row height.
    std::vector<ResourceNode> prototypes;
    std::string identifier;
    std::optional<double> rowHeight;

    std::vector<ResourceNode> children;
};

struct ResourceScene {
    std::string identifier;
    const ClassInfo* classInfo = nullptr;
    int line = 0;
    std::optional<ResourceNode> rootView;
};

struct ResourceFile {
    std::filesystem::path path;
    std::string name;
    std::vector<ResourceScene> scenes;  // storyboards
    std::vector<ResourceNode> topLevel; // interface files

    const ResourceScene* scene(std::string_view identifier) const;
    // "FILE:LINE"
    std::string where(int line) const;
};

enum class ResourceKind { Storyboard, Interface };

// The whole text of a file, or nothing with error set to "FILE: cannot be opened".
std::optional<std::string> readResourceText(const std::filesystem::path& path, std::string& error);
// The 1-based line of a byte offset in text (0 for no offset), for FILE:LINE messages.
int lineAtOffset(std::string_view text, std::ptrdiff_t offset);

// Parses and checks a file; a malformed one is fatal. Exposed separately for tests, which
// can check the error text without stopping.
std::shared_ptr<const ResourceFile> loadResourceFile(const std::filesystem::path& path, ResourceKind kind);
// The same, reporting the first problem instead of stopping.
std::shared_ptr<const ResourceFile> parseResourceFile(const std::filesystem::path& path, ResourceKind kind,
                                                      std::string& error);
std::shared_ptr<const ResourceFile> parseResourceText(std::string_view text,
                                                      const std::filesystem::path& path, ResourceKind kind,
                                                      std::string& error);

} // namespace platform

#pragma once

// The parsed form of a storyboard or interface file. Files are XML of our own schema:
//
//   <storyboard name="Notes">
//     <scene identifier="NotesScreen" class="NotesScreen">
//       <view backgroundColor="#000000">             the scene's root view
//         <tableView outlet="notesTable" dataSource="owner" delegate="owner" frame="0 0 390 844">
//           <prototype identifier="NoteRow" class="NoteCell" rowHeight="64">
//             <label outlet="titleLabel" frame="16 8 358 48" font="headline"/>
//           </prototype>
//         </tableView>
//       </view>
//     </scene>
//   </storyboard>
//
//   <interface name="BadgeView">
//     <view class="BadgeView" frame="0 0 60 30">   each top-level element is one object
//       <label outlet="countLabel" frame="0 0 60 30"/>
//     </view>
//   </interface>
//
// A scene's attributes besides `identifier` and `class` set the controller's registered
// properties, such as `tabBarItem.accessibilityLabel`.
//
// Elements name a kind of view (view, label, button, imageView, textField, slider,
// activityIndicator, tableView, scrollView, prototype); `class` names a registered subclass of
// it. `outlet`, `action` (with `event`), on tables `dataSource`/`delegate`, on text fields
// `delegate` ("owner"), and on prototypes `identifier` and `rowHeight` wire the object; every other
// attribute, `frame`, `autoresizing` and `tag` among them, sets the registered property of that
// name and is checked by it, so each value has one spelling and one wording of its errors.
//
// An outlet connects to the nearest object up the tree whose class has an outlet of that name
// (a custom view, a cell), else to the owner (the scene's controller, an interface file's owner).
// An action targets the owner, also from inside a cell.
//
// Files are UTF-8 without a byte-order mark, parsed and checked once, when first opened; a
// malformed file stops the process with "FILE:LINE: what is wrong".

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIControl.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace platform {

// How deep views may nest below a scene's root view or an interface file's top level. Real
// screens use a handful of levels; the limit keeps loading, layout and drawing, which all
// recurse, far from the end of the stack.
inline constexpr int kMaximumViewNesting = 64;

struct ResourceNode {
    std::string element;
    const ClassInfo* classInfo = nullptr;
    int line = 0;

    std::string outlet;
    std::string action;
    std::optional<UIControlEvents> event;
    bool dataSourceIsOwner = false;
    bool delegateIsOwner = false;
    std::vector<std::pair<std::string, std::string>> properties; // in file order

    // Cell prototypes of a table, and the prototype's own identifier and row height.
    std::vector<ResourceNode> prototypes;
    std::string identifier;
    std::optional<double> rowHeight;

    std::vector<ResourceNode> children;

    bool hasProperty(std::string_view name) const;
};

struct ResourceScene {
    std::string identifier;
    const ClassInfo* classInfo = nullptr;
    int line = 0;
    // The controller's own properties, set from the scene's other attributes, in file order.
    std::vector<std::pair<std::string, std::string>> properties;
    std::optional<ResourceNode> rootView;
};

struct ResourceFile {
    std::filesystem::path path;
    std::string name;
    int line = 0;                       // of the root element
    std::vector<ResourceScene> scenes;  // storyboards
    std::vector<ResourceNode> topLevel; // interface files

    const ResourceScene* scene(std::string_view identifier) const;
    // "FILE:LINE"
    std::string where(int line) const;
};

enum class ResourceKind { Storyboard, Interface };

// The file name of a resource: "<name>.storyboard" or "<name>.xib".
std::string resourceFileName(std::string_view name, ResourceKind kind);

// A problem in a resource file: where ("FILE:LINE", or "FILE" when the file cannot be read) and
// what.
struct ResourceError {
    std::string where;
    std::string message;
    std::string text() const { return where + ": " + message; }
};

// The whole text of a file; nothing, with the error, when it cannot be read (platform/foundation/
// file_text.h says which files are).
std::optional<std::string> readResourceText(const std::filesystem::path& path, ResourceError& error);
// Where a node starts in its file's text, for FILE:LINE messages: an element at its "<", text at
// its first character that is not a blank.
std::ptrdiff_t nodeOffset(const pugi::xml_node& node);
// The 1-based line of a byte offset in text (0 for no offset), for FILE:LINE messages.
int lineAtOffset(std::string_view text, std::ptrdiff_t offset);
// The same for many offsets in one text: counting goes on from the last offset asked about when
// the next lies after it, as the offsets of a file's nodes do in document order, so that the
// lines of all its nodes cost one pass over the text, not one each.
class TextLines {
public:
    explicit TextLines(std::string_view text) : m_text(text) {}
    int lineAt(std::ptrdiff_t offset);

private:
    std::string_view m_text;
    std::ptrdiff_t m_counted = 0; // the offset counted up to
    int m_line = 1;               // its line
};
// Reads the text of a resource file as XML whose one top-level element is <root>: UTF-8 without a
// byte-order mark, and neither characters nor character references that XML forbids. Nothing
// when it is, else the first fault.
std::optional<ResourceError> readResourceXML(std::string_view text, const std::filesystem::path& path,
                                             std::string_view root, pugi::xml_document& document);

// Parses and checks a file; a malformed one is fatal.
std::shared_ptr<const ResourceFile> loadResourceFile(const std::filesystem::path& path, ResourceKind kind);
// The same, reporting the first problem instead of stopping, for tests.
std::shared_ptr<const ResourceFile> parseResourceFile(const std::filesystem::path& path, ResourceKind kind,
                                                      ResourceError& error);
std::shared_ptr<const ResourceFile> parseResourceText(std::string_view text,
                                                      const std::filesystem::path& path, ResourceKind kind,
                                                      ResourceError& error);

} // namespace platform

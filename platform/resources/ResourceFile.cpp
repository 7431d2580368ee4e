/*
 * Reads storyboard and interface files into trees of nodes whose classes, properties, outlets and
 * actions are checked against the class registry, so that a bad file is reported with its path and
 * line. The text is read with a size limit, screened for bad characters and unclosed comments,
 * loaded by pugixml and checked for its root element; then Parser walks the elements depth first.
 * The first fault stops the work and comes back as a ResourceError with no file. Classes must be
 * registered before a parse, since every class name is looked up in ClassRegistry::shared().
 */
#include "platform/resources/ResourceFile.h"

#include "platform/foundation/Fatal.h"
#include "platform/foundation/file_text.h"
#include "platform/foundation/text_units.h"
#include "platform/ui/UITableView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <set>

namespace platform {

namespace {

struct ElementKind {
    std::string_view element;
    std::string_view className;
};

// The class here is the least an element can be: a class attribute may name a subclass of it,
// never an unrelated class. A new row also makes the element acceptable to parseNode wherever a
// view may stand.
constexpr ElementKind kElements[] = {
    {"view", "UIView"},
    {"label", "UILabel"},
    {"button", "UIButton"},
    {"imageView", "UIImageView"},
    {"textField", "UITextField"},
    {"slider", "UISlider"},
    {"activityIndicator", "UIActivityIndicatorView"},
    {"tableView", "UITableView"},
    {"scrollView", "UIScrollView"},
    {"prototype", "UITableViewCell"},
};

// The events an action can be sent for; without `event`, a control's usual one.
const std::pair<std::string_view, UIControlEvents> kEvents[] = {
    {"touchUpInside", UIControlEventTouchUpInside},
    {"touchDown", UIControlEventTouchDown},
    {"valueChanged", UIControlEventValueChanged},
    {"editingChanged", UIControlEventEditingChanged},
};

// Joins the first members of a table's entries for an error message; kEvents gives "touchUpInside,
// touchDown, valueChanged, editingChanged".
std::string choices(const auto& table) {
    std::string text;
    for (auto& entry : table)
        text += (text.empty() ? "" : ", ") + std::string(entry.first);
    return text;
}

// An outlet's place: the object whose outlet it fills (a node's serial number, or 0 for the
// owner) and the outlet's name.
using OutletPlace = std::pair<int, std::string>;

// The serial tells apart two enclosing objects of the same class, so each can have its own outlet
// of one name filled.
struct Enclosing {
    const ClassInfo* classInfo;
    int serial;
};

// Walks one document and fills one ResourceFile; an instance serves a single run, since the
// outlets, serial numbers and error gathered are not reset for another. The parse methods return
// false once something has been reported, and their callers pass that up at once.
class Parser {
public:
    Parser(std::string_view text, const std::filesystem::path& path, ResourceKind kind)
        : m_text(text), m_lines(text), m_kind(kind) {
        m_file = std::make_shared<ResourceFile>();
        m_file->path = path;
    }

    // The XML document lives only as long as this call. A file that was partly filled when a fault
    // turned up is dropped, so callers get a whole file or none.
    std::shared_ptr<const ResourceFile> run(ResourceError& error) {
        pugi::xml_document document;
        bool storyboard = m_kind == ResourceKind::Storyboard;
        if (auto bad =
                readResourceXML(m_text, m_file->path, storyboard ? "storyboard" : "interface", document)) {
            error = *bad;
            return nullptr;
        }
        if (storyboard)
            parseStoryboard(document.document_element());
        else
            parseInterface(document.document_element());
        if (m_error) {
            error = *m_error;
            return nullptr;
        }
        return m_file;
    }

private:
    int lineAt(std::ptrdiff_t offset) const { return m_lines.lineAt(offset); }
    int lineOf(const pugi::xml_node& node) const { return lineAt(nodeOffset(node)); }

    bool fail(const pugi::xml_node& node, const std::string& message) {
        // Only the first fault is kept, so a later report cannot hide the cause. Returning false
        // lets a caller report and give up in one statement.
        if (!m_error) m_error = ResourceError{m_file->where(lineOf(node)), message};
        return false;
    }

    // No attribute given twice: XML forbids it, and pugixml does not check.
    bool checkAttributes(const pugi::xml_node& node) {
        std::set<std::string_view> seen;
        for (auto& attribute : node.attributes())
            if (!seen.insert(attribute.name()).second)
                return fail(node, "attribute '" + std::string(attribute.name()) + "' is given twice");
        return true;
    }

    // The same for an element that takes only the named attributes.
    bool checkAttributes(const pugi::xml_node& node, std::initializer_list<std::string_view> allowed) {
        // Unknown names are looked for before repeated ones, so an attribute that is both is
        // reported as unknown.
        for (auto& attribute : node.attributes())
            if (std::find(allowed.begin(), allowed.end(), attribute.name()) == allowed.end())
                return fail(node, "unknown attribute '" + std::string(attribute.name()) + "' on <" +
                                      node.name() + ">");
        return checkAttributes(node);
    }

    // The value of an attribute that must be given; empty, after reporting, when it is not.
    std::string required(const pugi::xml_node& node, const char* attribute) {
        // pugixml gives an empty string for an attribute that is absent, so a missing attribute
        // and an empty one are reported alike.
        std::string value = node.attribute(attribute).value();
        if (value.empty()) fail(node, "<" + std::string(node.name()) + "> needs " + attribute + "=\"…\"");
        return value;
    }

    bool parseRoot(const pugi::xml_node& root) {
        if (!checkAttributes(root, {"name"})) return false;
        m_file->line = lineOf(root);
        m_file->name = required(root, "name");
        if (m_file->name.empty()) return false;
        // The name must repeat the file's stem: Main.storyboard has to say name="Main". A file
        // that was renamed or copied without changing its root is caught here.
        std::string stem = m_file->path.stem().string();
        if (m_file->name != stem)
            return fail(root, "name '" + m_file->name + "' differs from the file's name '" + stem + "'");
        return true;
    }

    // Elements only: text between elements is a typing slip.
    bool checkChildIsElement(const pugi::xml_node& parent, const pugi::xml_node& child) {
        // pugixml's default options drop comments, processing instructions and text of blanks
        // alone, so what is left besides elements is text or CDATA.
        if (child.type() == pugi::node_element) return true;
        return fail(child, "unexpected text inside <" + std::string(parent.name()) + ">");
    }

    void parseStoryboard(const pugi::xml_node& root) {
        if (!parseRoot(root)) return;
        for (pugi::xml_node child : root.children()) {
            if (!checkChildIsElement(root, child)) return;
            if (std::string_view(child.name()) != "scene")
                return void(fail(child, "expected <scene>, found <" + std::string(child.name()) + ">"));
            if (!parseScene(child)) return;
        }
    }

    // Reads one scene: its controller class, the controller's properties, then at most one root
    // view. The scene is added to the file only at the end, so the search for a scene of the same
    // identifier never meets the one being read.
    bool parseScene(const pugi::xml_node& node) {
        ResourceScene scene;
        scene.line = lineOf(node);
        if (!checkAttributes(node)) return false;
        scene.identifier = required(node, "identifier");
        if (scene.identifier.empty()) return false;
        std::string className = required(node, "class");
        if (className.empty()) return false;
        if (m_file->scene(scene.identifier))
            return fail(node, "scene '" + scene.identifier + "' is defined twice");
        scene.classInfo = ClassRegistry::shared().find(className);
        if (!scene.classInfo) return fail(node, "unknown class '" + className + "'");
        const ClassInfo* controller = ClassRegistry::shared().find("UIViewController");
        if (!controller || !scene.classInfo->isSubclassOf(*controller))
            return fail(node, "class '" + className + "' is not a view controller");
        if (!scene.classInfo->canCreate()) return fail(node, "class '" + className + "' cannot be created");
        // Attributes other than the two read above are properties of the controller. Each is tried
        // on a scratch object first, then stored as name and text in the order given.
        for (auto& attribute : node.attributes()) {
            std::string name = attribute.name();
            if (name == "identifier" || name == "class") continue;
            if (!scene.classInfo->property(name))
                return fail(node, "unknown property '" + name + "' for " + scene.classInfo->name());
            if (std::string error = checkValue(*scene.classInfo, name, attribute.value()); !error.empty())
                return fail(node, name + ": " + error);
            scene.properties.emplace_back(name, attribute.value());
        }
        // Must be set before the views are parsed: checkOutlet and checkAction look names up in
        // the owner's class.
        m_owner = scene.classInfo;
        // The owner is serial 0 in every scene, so places left over from the previous scene would
        // make a second controller's {0, "titleLabel"} look like an outlet connected twice.
        m_outlets.clear();
        for (pugi::xml_node child : node.children()) {
            if (!checkChildIsElement(node, child)) return false;
            if (scene.rootView) return fail(child, "a scene holds one root view");
            ResourceNode view;
            if (!parseNode(child, view, {}, 1)) return false;
            // The element table accepts a prototype anywhere, so one standing as a scene's root
            // has to be turned away here.
            if (view.element == "prototype")
                return fail(child, "a cell prototype must be inside a <tableView>");
            scene.rootView = std::move(view);
        }
        m_file->scenes.push_back(std::move(scene));
        return true;
    }

    void parseInterface(const pugi::xml_node& root) {
        if (!parseRoot(root)) return;
        // With no owner class, checkOutlet and checkAction let through names that they would
        // otherwise look up in the owner.
        m_owner = nullptr; // the owner is known only when the file is loaded
        for (pugi::xml_node child : root.children()) {
            if (!checkChildIsElement(root, child)) return;
            ResourceNode object;
            if (!parseNode(child, object, {}, 1)) return;
            m_file->topLevel.push_back(std::move(object));
        }
        if (m_file->topLevel.empty()) fail(root, "an interface file holds at least one object");
    }

    // Gives the registered base class for an element name, or null once the reason has been
    // reported: either the element is unknown or its class was never registered.
    const ClassInfo* elementClass(const pugi::xml_node& node, const std::string& element) {
        for (auto& kind : kElements)
            if (kind.element == element) {
                const ClassInfo* base = ClassRegistry::shared().find(kind.className);
                if (!base) fail(node, "class '" + std::string(kind.className) + "' is not registered");
                return base;
            }
        fail(node, "unknown element <" + element + ">");
        return nullptr;
    }

    // enclosing: the objects around this one, nearest last, for outlets; depth: 1 for a root.
    bool parseNode(const pugi::xml_node& node, ResourceNode& out, std::vector<Enclosing> enclosing,
                   int depth) {
        // Bounds the recursion below, so a deeply nested file ends in an error and not in an
        // exhausted stack.
        if (depth > kMaximumViewNesting)
            return fail(node, "views nest deeper than " + std::to_string(kMaximumViewNesting) + " levels");
        out.element = node.name();
        out.line = lineOf(node);
        if (!checkAttributes(node)) return false;
        const ClassInfo* base = elementClass(node, out.element);
        if (!base) return false;
        out.classInfo = base;
        // The class is settled before the other attributes are read, because they are checked
        // against its properties. That way class="…" may stand anywhere among the attributes.
        if (auto attribute = node.attribute("class")) {
            const ClassInfo* info = ClassRegistry::shared().find(attribute.value());
            if (!info) return fail(node, "unknown class '" + std::string(attribute.value()) + "'");
            if (!info->isSubclassOf(*base))
                return fail(node, "class '" + info->name() + "' is not a kind of " + base->name());
            if (!info->canCreate()) return fail(node, "class '" + info->name() + "' cannot be created");
            out.classInfo = info;
        }
        bool isPrototype = out.element == "prototype";
        for (auto& attribute : node.attributes())
            if (!parseAttribute(node, out, attribute.name(), attribute.value())) return false;
        // These checks need all the attributes, which may come in any order, so they wait until
        // the loop is done. An event may thus be written before its action.
        if (isPrototype && out.identifier.empty()) return fail(node, "a cell prototype needs an identifier");
        if (out.event && out.action.empty()) return fail(node, "event given without an action");
        // Done before this object joins the enclosing list, so an object is never taken as the
        // holder of its own outlet.
        if (!checkOutlet(node, out, enclosing) || !checkAction(node, out)) return false;

        // Serials start at 1, which leaves 0 for the owner, and they go on counting from scene to
        // scene. The list is this call's own copy, so the push is seen by the children but not by
        // siblings.
        enclosing.push_back({out.classInfo, ++m_serial});
        for (pugi::xml_node child : node.children()) {
            if (!checkChildIsElement(node, child)) return false;
            ResourceNode parsed;
            // A prototype's outlets belong to its cells, not to the views around the table.
            bool childIsPrototype = std::string_view(child.name()) == "prototype";
            if (!parseNode(child, parsed, childIsPrototype ? std::vector<Enclosing>{} : enclosing, depth + 1))
                return false;
            if (childIsPrototype) {
                if (out.element != "tableView")
                    return fail(child, "a cell prototype must be inside a <tableView>");
                // Identifiers are compared within one table only; two tables may each have a
                // prototype with the same identifier.
                for (auto& other : out.prototypes)
                    if (other.identifier == parsed.identifier)
                        return fail(child, "cell identifier '" + parsed.identifier + "' is used twice");
                out.prototypes.push_back(std::move(parsed));
            } else {
                out.children.push_back(std::move(parsed));
            }
        }
        return true;
    }

    // Sorts an attribute into the node's own fields or its property list. The structural names are
    // tried first and never reach the property list. The tests go by the element and not by the
    // class, so dataSource on a <view> is looked up as an ordinary property whatever class the
    // view names.
    bool parseAttribute(const pugi::xml_node& node, ResourceNode& out, const std::string& name,
                        const std::string& value) {
        auto nameGiven = [&](std::string& field) {
            if (value.empty()) return fail(node, name + ": " + badValueMessage("a name", value));
            field = value;
            return true;
        };
        bool isPrototype = out.element == "prototype";
        if (name == "class") return true;
        if (name == "outlet") return nameGiven(out.outlet);
        if (name == "action") return nameGiven(out.action);
        if (name == "event") {
            for (auto& [word, event] : kEvents)
                if (word == value) {
                    out.event = event;
                    return true;
                }
            return fail(node, name + ": " + badValueMessage("one of " + choices(kEvents), value));
        }
        if ((name == "dataSource" && out.element == "tableView") ||
            (name == "delegate" && (out.element == "tableView" || out.element == "textField"))) {
            // Only the word "owner" is accepted, so the node needs no more than a flag for each of
            // the two connections.
            if (value != "owner") return fail(node, name + ": " + badValueMessage("owner", value));
            (name == "dataSource" ? out.dataSourceIsOwner : out.delegateIsOwner) = true;
            return true;
        }
        if (isPrototype && name == "identifier") return nameGiven(out.identifier);
        if (isPrototype && name == "rowHeight") {
            // The prototype's own row height for its table, so the table's property checks it.
            const ClassInfo& table = UITableView::staticClassInfo();
            if (std::string error = checkValue(table, name, value); !error.empty())
                return fail(node, name + ": " + error);
            // checkValue has just set the height on the scratch table, so the converted number is
            // read back from there and the text is not parsed a second time. This line depends on
            // the check running right before it.
            out.rowHeight = std::dynamic_pointer_cast<UITableView>(m_scratch[&table])->rowHeight();
            return true;
        }
        // checkValue calls the property it looks up, so the property has to be known to exist
        // first.
        if (!out.classInfo->property(name))
            return fail(node, "unknown property '" + name + "' for " + out.classInfo->name());
        if (std::string error = checkValue(*out.classInfo, name, value); !error.empty())
            return fail(node, name + ": " + error);
        out.properties.emplace_back(name, value);
        return true;
    }

    // Finds which object's outlet this one fills. The search runs from the nearest enclosing
    // object outwards and stops at the first whose class has the outlet; if none has, holder stays
    // 0 and the owner is meant. A label in a view with serial 3 whose class has the outlet "title"
    // takes the place {3, "title"}, and a second label claiming that place is an error.
    bool checkOutlet(const pugi::xml_node& node, const ResourceNode& out,
                     const std::vector<Enclosing>& enclosing) {
        if (out.outlet.empty()) return true;
        int holder = 0;
        for (auto it = enclosing.rbegin(); it != enclosing.rend() && !holder; ++it)
            if (it->classInfo->outlet(out.outlet)) holder = it->serial;
        if (!holder && m_owner && !m_owner->outlet(out.outlet))
            return fail(node, "no object here has an outlet '" + out.outlet + "' (the owner is " +
                                  m_owner->name() + ")");
        if (!m_outlets.insert({holder, out.outlet}).second)
            return fail(node, "outlet '" + out.outlet + "' is connected twice");
        return true;
    }

    // Two conditions: the object must be a kind of UIControl, and the owner, where it is known,
    // must have the action.
    bool checkAction(const pugi::xml_node& node, const ResourceNode& out) {
        if (out.action.empty()) return true;
        const ClassInfo* control = ClassRegistry::shared().find("UIControl");
        if (!control || !out.classInfo->isSubclassOf(*control))
            return fail(node, "an action needs a control, and " + out.classInfo->name() + " is not one");
        if (m_owner && !m_owner->action(out.action))
            return fail(node, m_owner->name() + " has no action '" + out.action + "'");
        return true;
    }

    // A property's value is checked by setting it on a scratch object of the class, so a bad
    // value is reported when the file is opened, with its line.
    std::string checkValue(const ClassInfo& info, const std::string& name, const std::string& value) {
        // One scratch object per class serves the whole parse, so values set by earlier checks
        // stay on it; nothing but the row height is read back. An empty string means the value was
        // accepted, and a class that gives no object has its values passed unchecked.
        auto& scratch = m_scratch[&info];
        if (!scratch) scratch = info.create();
        if (!scratch) return {};
        return (*info.property(name))(*scratch, value);
    }

    // Not owned: the caller's text must outlast the parser.
    std::string_view m_text;
    mutable TextLines m_lines; // asked in document order, node after node
    ResourceKind m_kind;
    std::shared_ptr<ResourceFile> m_file;
    const ClassInfo* m_owner = nullptr;
    std::map<const ClassInfo*, std::shared_ptr<NSObject>> m_scratch;
    std::set<OutletPlace> m_outlets; // of the scene or interface file being read
    int m_serial = 0;
    std::optional<ResourceError> m_error;
};

} // namespace

bool ResourceNode::hasProperty(std::string_view name) const {
    return std::any_of(properties.begin(), properties.end(),
                       [&](auto& property) { return property.first == name; });
}

// The pointer is into this file's own list, so it must not be kept longer than the file.
const ResourceScene* ResourceFile::scene(std::string_view identifier) const {
    for (auto& scene : scenes)
        if (scene.identifier == identifier) return &scene;
    return nullptr;
}

std::string ResourceFile::where(int line) const {
    return path.string() + ":" + std::to_string(line);
}

// "Main" becomes "Main.storyboard" for a storyboard and "Main.xib" for the other kind.
std::string resourceFileName(std::string_view name, ResourceKind kind) {
    return std::string(name) + (kind == ResourceKind::Storyboard ? ".storyboard" : ".xib");
}

std::shared_ptr<const ResourceFile> parseResourceText(std::string_view text,
                                                      const std::filesystem::path& path, ResourceKind kind,
                                                      ResourceError& error) {
    return Parser(text, path, kind).run(error);
}

std::shared_ptr<const ResourceFile> parseResourceFile(const std::filesystem::path& path, ResourceKind kind,
                                                      ResourceError& error) {
    auto text = readResourceText(path, error);
    if (!text) return nullptr;
    return parseResourceText(*text, path, kind, error);
}

// A file that cannot be read is reported by its path alone, since there is no line to name.
std::optional<std::string> readResourceText(const std::filesystem::path& path, ResourceError& error) {
    std::string why;
    auto text = readTextFile(path, kLargestResourceFile, why);
    if (!text) error = {path.string(), why};
    return text;
}

// A text node starts right after the tag before it, often a line or more above its first visible
// character. Leading blanks are therefore skipped: text "\n\n  oops" at offset 10 gives 14, where
// the word stands. Text of blanks alone gives its end.
std::ptrdiff_t nodeOffset(const pugi::xml_node& node) {
    if (node.type() != pugi::node_pcdata && node.type() != pugi::node_cdata) return node.offset_debug();
    std::string_view text = node.value();
    return node.offset_debug() +
           static_cast<std::ptrdiff_t>(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
}

int lineAtOffset(std::string_view text, std::ptrdiff_t offset) {
    return TextLines(text).lineAt(offset);
}

int TextLines::lineAt(std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    offset = std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(m_text.size()));
    if (offset < m_counted) m_counted = 0, m_line = 1;
    m_line += static_cast<int>(std::count(m_text.begin() + m_counted, m_text.begin() + offset, '\n'));
    m_counted = offset;
    return m_line;
}

namespace {

std::string hexByte(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// The characters that XML allows in a document.
bool isXMLCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A comment left open runs on to the end of the next one, taking what lies between with it; XML
// forbids "--" inside a comment, which pugixml does not check, so the first "--" after "<!--"
// must be its end. As (offset of the comment, what), or nothing.
std::optional<std::pair<size_t, std::string>> openComment(std::string_view text) {
    // Each step moves past the "<!" just seen. Other markup that begins so, such as a DOCTYPE, is
    // passed over.
    for (size_t at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
        // Dashes inside CDATA are plain text, so the search resumes at the section's end. A
        // section left open is for the XML parser to report.
        if (text.compare(at, 9, "<![CDATA[") == 0) {
            at = text.find("]]>", at);
            if (at == std::string_view::npos) return std::nullopt;
            continue;
        }
        if (text.compare(at, 4, "<!--") != 0) continue;
        // The search starts after the opening four characters, so their own dashes are not taken
        // for an end. In "<!-- a <!-- b -->" the first "--" found is at offset 9, inside the
        // second opening; no ">" follows it, so the comment at offset 0 is reported.
        size_t dashes = text.find("--", at + 4);
        if (dashes == std::string_view::npos) return std::pair{at, std::string("a comment is not closed")};
        if (text.compare(dashes, 3, "-->") != 0)
            return std::pair{at, "a comment is not closed before the '--' on line " +
                                     std::to_string(lineAtOffset(text, static_cast<std::ptrdiff_t>(dashes)))};
        at = dashes;
    }
    return std::nullopt;
}

// The first fault in the characters of text, as (offset, what), before the text is read as XML:
// pugixml takes any bytes, and turns a reference such as "&#0;" into a string it cuts short.
std::optional<std::pair<size_t, std::string>> characterFault(std::string_view text) {
    constexpr std::string_view marks[] = {"\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE"};
    // Marks are looked for before the UTF-8 check, so that a file starting with the bytes FE FF is
    // told about its mark and not about an invalid byte.
    for (std::string_view mark : marks)
        if (text.starts_with(mark))
            return std::pair{
                size_t{0},
                std::string("starts with a byte-order mark; resource files are UTF-8 without one")};
    if (size_t offset = validUTF8Prefix(text); offset < text.size())
        return std::pair{offset,
                         "not valid UTF-8 (byte " + hexByte(static_cast<unsigned char>(text[offset])) + ")"};
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // Of the bytes below 0x20 only tab, line feed and carriage return pass. Bytes from 0x80 up
        // belong to sequences already found valid above.
        if (!isXMLCharacter(byte) && byte < 0x20) {
            return std::pair{i, "control character " + hexByte(byte) + " is not allowed in XML"};
        }
        if (text.compare(i, 2, "&#") != 0) continue;
        size_t end = std::min(text.find(';', i), text.size());
        std::string_view digits = text.substr(i + 2, end - i - 2);
        // XML allows only a lowercase x here; with "X" the digits fail to parse and the reference
        // is reported.
        bool hex = digits.starts_with('x');
        if (hex) digits.remove_prefix(1);
        std::uint64_t code = 0;
        auto [stop, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // The whole text up to the ";" must be one number: "&#x41;" gives 65 and passes, while
        // "&#65a;" stops early, "&#;" has no digits and "&#0;" names a forbidden character. The
        // range is tested before the cast, because 4294967361 cut down to 32 bits would come out
        // as 65.
        if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size() ||
            code > 0x10FFFF || !isXMLCharacter(static_cast<char32_t>(code)))
            return std::pair{i, "character reference '" +
                                    std::string(text.substr(i, std::min<size_t>(end - i + 1, 16))) +
                                    "' names no character that XML allows"};
    }
    return std::nullopt;
}

} // namespace

// Fills the document and returns nothing on success; a returned value is the fault. The raw text
// is screened first, since pugixml would accept or alter what those checks look for.
std::optional<ResourceError> readResourceXML(std::string_view text, const std::filesystem::path& path,
                                             std::string_view root, pugi::xml_document& document) {
    auto at = [&](std::ptrdiff_t offset, std::string message) {
        // lineAtOffset gives 0 when pugixml knows no offset, so the line is raised to 1 at least.
        return ResourceError{path.string() + ":" + std::to_string(std::max(1, lineAtOffset(text, offset))),
                             std::move(message)};
    };
    if (auto fault = characterFault(text))
        return at(static_cast<std::ptrdiff_t>(fault->first), fault->second);
    if (auto fault = openComment(text)) return at(static_cast<std::ptrdiff_t>(fault->first), fault->second);
    // As a fragment, so that text or a second element beside the root is kept, to be reported.
    auto result = document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_fragment,
                                       pugi::encoding_utf8);
    if (!result) return at(result.offset, "malformed XML: " + std::string(result.description()));
    pugi::xml_node element = document.document_element();
    // Parsed as a fragment, an empty text is no error to pugixml, so a missing root shows up only
    // here. It is reported at the end of the text.
    if (!element)
        return at(static_cast<std::ptrdiff_t>(text.size()), "no <" + std::string(root) + "> element");
    if (element.name() != root)
        return at(nodeOffset(element),
                  "expected <" + std::string(root) + ">, found <" + std::string(element.name()) + ">");
    // document_element gives the first element, so a second element, or text before or after the
    // root, is found by walking the top level.
    for (pugi::xml_node node : document.children())
        if (node != element)
            return at(nodeOffset(node), "nothing may stand beside <" + std::string(root) + ">");
    return std::nullopt;
}

// For callers that cannot go on without the file: the fault that parseResourceFile would return is
// made fatal, with its place.
std::shared_ptr<const ResourceFile> loadResourceFile(const std::filesystem::path& path, ResourceKind kind) {
    ResourceError error;
    auto file = parseResourceFile(path, kind, error);
    if (!file) fatalAt(error.where, error.message);
    return file;
}

} // namespace platform

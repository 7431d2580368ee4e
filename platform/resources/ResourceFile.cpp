#include "platform/resources/ResourceFile.h"

#include "platform/foundation/Fatal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>

namespace platform {

namespace {

struct ElementKind {
    std::string_view element;
    std::string_view className;
};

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

const std::string_view kAutoresizingWords[] = {
    "flexibleLeftMargin",   "flexibleWidth", "flexibleRightMargin", "flexibleTopMargin", "flexibleHeight",
    "flexibleBottomMargin", "leftMargin",    "rightMargin",         "topMargin",         "bottomMargin"};

class Parser {
public:
    Parser(std::string_view text, const std::filesystem::path& path, ResourceKind kind)
        : m_text(text), m_kind(kind) {
        m_file = std::make_shared<ResourceFile>();
        m_file->path = path;
    }

    std::shared_ptr<const ResourceFile> run(std::string& error) {
        pugi::xml_document document;
        pugi::xml_parse_result result =
            document.load_buffer(m_text.data(), m_text.size(), pugi::parse_default);
        if (!result) {
            error = m_file->where(lineAt(result.offset)) + ": malformed XML: " + result.description();
            return nullptr;
        }
        pugi::xml_node root = document.document_element();
        if (m_kind == ResourceKind::Storyboard)
            parseStoryboard(root);
        else
            parseInterface(root);
        if (!m_error.empty()) {
            error = m_error;
            return nullptr;
        }
        return m_file;
    }

private:
    int lineAt(std::ptrdiff_t offset) const { return lineAtOffset(m_text, offset); }
    int lineOf(const pugi::xml_node& node) const { return lineAt(node.offset_debug()); }

    bool fail(const pugi::xml_node& node, const std::string& message) {
        if (m_error.empty()) m_error = m_file->where(lineOf(node)) + ": " + message;
        return false;
    }

    void parseStoryboard(const pugi::xml_node& root) {
        if (std::string_view(root.name()) != "storyboard") {
            fail(root, "expected <storyboard>, found <" + std::string(root.name()) + ">");
            return;
        }
        m_file->name = root.attribute("name").value();
        for (auto& attribute : root.attributes())
            if (std::string_view(attribute.name()) != "name")
                return void(
                    fail(root, "unknown attribute '" + std::string(attribute.name()) + "' on <storyboard>"));
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            if (std::string_view(child.name()) != "scene")
                return void(fail(child, "expected <scene>, found <" + std::string(child.name()) + ">"));
            if (!parseScene(child)) return;
        }
    }

    bool parseScene(const pugi::xml_node& node) {
        ResourceScene scene;
        scene.line = lineOf(node);
        scene.identifier = node.attribute("identifier").value();
        std::string className = node.attribute("class").value();
        for (auto& attribute : node.attributes()) {
            std::string_view name = attribute.name();
            if (name != "identifier" && name != "class")
                return fail(node, "unknown attribute '" + std::string(name) + "' on <scene>");
        }
        if (scene.identifier.empty()) return fail(node, "<scene> needs an identifier");
        if (m_file->scene(scene.identifier))
            return fail(node, "scene '" + scene.identifier + "' is defined twice");
        if (className.empty()) className = "UIViewController";
        scene.classInfo = ClassRegistry::shared().find(className);
        if (!scene.classInfo) return fail(node, "unknown class '" + className + "'");
        const ClassInfo* controller = ClassRegistry::shared().find("UIViewController");
        if (!controller || !scene.classInfo->isSubclassOf(*controller))
            return fail(node, "class '" + className + "' is not a view controller");
        m_owner = scene.classInfo;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            if (scene.rootView) return fail(child, "a scene holds one root view");
            ResourceNode view;
            if (!parseNode(child, view, {})) return false;
            if (view.element == "prototype")
                return fail(child, "a cell prototype must be inside a <tableView>");
            scene.rootView = std::move(view);
        }
        m_file->scenes.push_back(std::move(scene));
        return true;
    }

    void parseInterface(const pugi::xml_node& root) {
        if (std::string_view(root.name()) != "interface") {
            fail(root, "expected <interface>, found <" + std::string(root.name()) + ">");
            return;
        }
        m_file->name = root.attribute("name").value();
        m_owner = nullptr; // the owner is known only when the file is loaded
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            ResourceNode object;
            if (!parseNode(child, object, {})) return;
            m_file->topLevel.push_back(std::move(object));
        }
    }

    // ancestors: the classes of the enclosing objects, nearest last, for outlet checks.
    bool parseNode(const pugi::xml_node& node, ResourceNode& out, std::vector<const ClassInfo*> ancestors) {
        out.element = node.name();
        out.line = lineOf(node);
        std::string_view defaultClass;
        for (auto& kind : kElements)
            if (kind.element == out.element) defaultClass = kind.className;
        if (defaultClass.empty()) return fail(node, "unknown element <" + out.element + ">");
        const ClassInfo* base = ClassRegistry::shared().find(defaultClass);
        if (!base) return fail(node, "class '" + std::string(defaultClass) + "' is not registered");
        out.classInfo = base;
        if (auto attribute = node.attribute("class")) {
            const ClassInfo* info = ClassRegistry::shared().find(attribute.value());
            if (!info) return fail(node, "unknown class '" + std::string(attribute.value()) + "'");
            if (!info->isSubclassOf(*base))
                return fail(node, "class '" + info->name() + "' is not a kind of " + base->name());
            if (!info->canCreate()) return fail(node, "class '" + info->name() + "' cannot be created");
            out.classInfo = info;
        }
        bool isPrototype = out.element == "prototype";

        for (auto& attribute : node.attributes()) {
            std::string name = attribute.name();
            std::string value = attribute.value();
            if (name == "class") continue;
            if (name == "frame") {
                if (!checkNumbers(value, 4))
                    return fail(node,
                                "frame: expected four numbers \"x y width height\", got '" + value + "'");
                out.frame = value;
            } else if (name == "autoresizing") {
                std::istringstream words(value);
                for (std::string word; words >> word;)
                    if (std::find(std::begin(kAutoresizingWords), std::end(kAutoresizingWords), word) ==
                        std::end(kAutoresizingWords))
                        return fail(node, "autoresizing: unknown flag '" + word + "'");
                out.autoresizing = value;
            } else if (name == "tag") {
                long tag = 0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tag);
                if (ec != std::errc() || end != value.data() + value.size() || value.empty())
                    return fail(node, "tag: expected a whole number, got '" + value + "'");
                out.tag = tag;
            } else if (name == "outlet") {
                out.outlet = value;
            } else if (name == "action") {
                out.action = value;
            } else if (name == "event") {
                if (value != "touchUpInside" && value != "valueChanged" && value != "editingChanged" &&
                    value != "touchDown")
                    return fail(
                        node,
                        "event: expected touchUpInside, touchDown, valueChanged or editingChanged, got '" +
                            value + "'");
                out.event = value;
            } else if ((name == "dataSource" && out.element == "tableView") ||
                       (name == "delegate" && (out.element == "tableView" || out.element == "textField"))) {
                if (value != "owner") return fail(node, name + ": only \"owner\" can be connected");
                (name == "dataSource" ? out.dataSourceIsOwner : out.delegateIsOwner) = true;
            } else if (isPrototype && name == "identifier") {
                out.identifier = value;
            } else if (isPrototype && name == "rowHeight") {
                if (!checkNumbers(value, 1))
                    return fail(node, "rowHeight: expected a number, got '" + value + "'");
                out.rowHeight = std::strtod(value.c_str(), nullptr);
            } else {
                if (!out.classInfo->property(name))
                    return fail(node, "unknown property '" + name + "' for " + out.classInfo->name());
                if (std::string error = checkValue(*out.classInfo, name, value); !error.empty())
                    return fail(node, name + ": " + error);
                out.properties.emplace_back(name, value);
            }
        }
        if (isPrototype && out.identifier.empty()) return fail(node, "a cell prototype needs an identifier");
        if (!out.event.empty() && out.action.empty()) return fail(node, "event given without an action");

        if (!out.outlet.empty()) {
            bool found = false;
            for (auto it = ancestors.rbegin(); it != ancestors.rend() && !found; ++it)
                found = (*it)->outlet(out.outlet);
            if (!found && m_owner && !m_owner->outlet(out.outlet))
                return fail(node, "no object here has an outlet '" + out.outlet + "' (the owner is " +
                                      m_owner->name() + ")");
        }
        if (!out.action.empty()) {
            const ClassInfo* control = ClassRegistry::shared().find("UIControl");
            if (!control || !out.classInfo->isSubclassOf(*control))
                return fail(node, "an action needs a control, and " + out.classInfo->name() + " is not one");
            if (m_owner && !m_owner->action(out.action))
                return fail(node, m_owner->name() + " has no action '" + out.action + "'");
        }

        ancestors.push_back(out.classInfo);
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_comment) continue;
            if (child.type() != pugi::node_element)
                return fail(node, "unexpected text inside <" + out.element + ">");
            ResourceNode parsed;
            std::vector<const ClassInfo*> scope =
                std::string_view(child.name()) == "prototype" ? std::vector<const ClassInfo*>{} : ancestors;
            if (!parseNode(child, parsed, scope)) return false;
            if (parsed.element == "prototype") {
                if (out.element != "tableView")
                    return fail(child, "a cell prototype must be inside a <tableView>");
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

    static bool checkNumbers(const std::string& text, int count) {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        for (int i = 0; i < count; ++i) {
            double value;
            if (!(in >> value) || !std::isfinite(value)) return false;
        }
        std::string rest;
        return !(in >> rest);
    }

    // A property's value is checked by setting it on a scratch object of the class, so a bad
    // value is reported when the file is opened, with its line.
    std::string checkValue(const ClassInfo& info, const std::string& name, const std::string& value) {
        auto& scratch = m_scratch[&info];
        if (!scratch) scratch = info.create();
        if (!scratch) return {};
        return (*info.property(name))(*scratch, value);
    }

    std::string_view m_text;
    ResourceKind m_kind;
    std::shared_ptr<ResourceFile> m_file;
    const ClassInfo* m_owner = nullptr;
    std::map<const ClassInfo*, std::shared_ptr<NSObject>> m_scratch;
    std::string m_error;
};

} // namespace

const ResourceScene* ResourceFile::scene(std::string_view identifier) const {
    for (auto& scene : scenes)
        if (scene.identifier == identifier) return &scene;
    return nullptr;
}

std::string ResourceFile::where(int line) const {
    return path.string() + ":" + std::to_string(line);
}

std::shared_ptr<const ResourceFile> parseResourceText(std::string_view text,
                                                      const std::filesystem::path& path, ResourceKind kind,
                                                      std::string& error) {
    return Parser(text, path, kind).run(error);
}

std::shared_ptr<const ResourceFile> parseResourceFile(const std::filesystem::path& path, ResourceKind kind,
                                                      std::string& error) {
    auto text = readResourceText(path, error);
    if (!text) return nullptr;
    return parseResourceText(*text, path, kind, error);
}

std::optional<std::string> readResourceText(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be opened";
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int lineAtOffset(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    auto end = text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

std::shared_ptr<const ResourceFile> loadResourceFile(const std::filesystem::path& path, ResourceKind kind) {
    std::string error;
    auto file = parseResourceFile(path, kind, error);
    if (!file) fatal(error);
    return file;
}

} // namespace platform

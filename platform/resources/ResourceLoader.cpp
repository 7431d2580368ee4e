/*
 * Turns parsed storyboard and interface files into live controllers and views. Once
 * installResourceLoader has run, storyboard requests go through a provider that keeps one
 * XMLStoryboard per name, and interface files go through loadInterface; both draw on one cache of
 * parsed files. Objects are made in a fixed order: build the tree, connect it, then wake its
 * views. A scene's controller is created at once, its view tree only when the view loader runs.
 */
#include "platform/resources/ResourceLoader.h"

#include "platform/foundation/Fatal.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/ResourceDirectory.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

// The key is the full file name, so a storyboard and an interface file both called "Notes" get
// separate entries, "Notes.storyboard" and "Notes.xib".
std::shared_ptr<const ResourceFile> cachedFile(std::string_view name, ResourceKind kind) {
    static std::map<std::string, std::shared_ptr<const ResourceFile>, std::less<>> cache;
    std::string key = resourceFileName(name, kind);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto path = resourceFilePath(name, kind);
    if (!path) fatal("invalid resource name '" + std::string(name) + "'");
    auto file = loadResourceFile(*path, kind);
    cache.emplace(key, file);
    return file;
}

// Depth first, so a view's awakeFromNib runs after those of all its subviews. Call it only after
// connect().
void wakeViews(const std::shared_ptr<UIView>& view) {
    for (auto& subview : view->subviews())
        wakeViews(subview);
    view->awakeFromNib();
}

} // namespace

XMLStoryboard::XMLStoryboard(std::shared_ptr<const ResourceFile> file)
    : m_file(std::move(file)), m_name(m_file->name) {}

std::shared_ptr<UIViewController>
XMLStoryboard::instantiateViewControllerWithIdentifier(std::string_view identifier) {
    const ResourceScene* scene = m_file->scene(identifier);
    if (!scene)
        fatalAt(m_file->where(m_file->line),
                "storyboard '" + m_name + "' has no scene with identifier '" + std::string(identifier) + "'");
    auto controller = std::dynamic_pointer_cast<UIViewController>(scene->classInfo->create());
    if (!controller)
        fatalAt(m_file->where(scene->line),
                "class '" + scene->classInfo->name() + "' did not create a view controller");
    controller->setOrigin(m_file->where(scene->line));
    // The lookup result is dereferenced unchecked, so every name here must be a property the
    // scene's class registers. A setter returns an empty string on success.
    for (auto& [name, value] : scene->properties)
        if (std::string error = (*scene->classInfo->property(name))(*controller, value); !error.empty())
            fatalAt(m_file->where(scene->line), name + ": " + error);
    controller->setStoryboard(std::static_pointer_cast<UIStoryboard>(shared_from_this()));
    // scene points into the parsed file, so the loader holds its own reference to keep that
    // pointer valid even if the storyboard goes first. The controller comes in as a parameter;
    // capturing it would make it own itself.
    auto file = m_file;
    controller->setViewLoader([file, scene](UIViewController& owner) -> std::shared_ptr<UIView> {
        if (!scene->rootView) return nullptr;
        ObjectBuilder builder(file, owner.shared_from_this());
        auto view = std::static_pointer_cast<UIView>(
            builder.build(*scene->rootView, CGRect(CGPoint{}, UIWindow::screenSize)));
        builder.connect();
        wakeViews(view);
        return view;
    });
    return controller;
}

std::string XMLStoryboard::sceneOrigin(std::string_view identifier) const {
    const ResourceScene* scene = m_file->scene(identifier);
    return scene ? m_file->where(scene->line) : std::string();
}

std::optional<std::filesystem::path> resourceFilePath(std::string_view name, ResourceKind kind) {
    // Any ".." is refused, not just a whole path component, so "a..b" yields nothing too.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
        return std::nullopt;
    return resourceDirectory() / resourceFileName(name, kind);
}

std::shared_ptr<const ResourceFile> storyboardFile(std::string_view name) {
    return cachedFile(name, ResourceKind::Storyboard);
}

std::shared_ptr<const ResourceFile> interfaceFile(std::string_view name) {
    return cachedFile(name, ResourceKind::Interface);
}

std::vector<std::shared_ptr<NSObject>> loadInterface(std::string_view name,
                                                     const std::shared_ptr<NSObject>& owner) {
    auto file = interfaceFile(name);
    ObjectBuilder builder(file, owner);
    std::vector<std::shared_ptr<NSObject>> objects;
    for (const ResourceNode& node : file->topLevel)
        objects.push_back(builder.build(node));
    // Waits until all top-level objects are built, and comes before any of them wakes.
    builder.connect();
    // Top-level objects that are not views are returned without being woken.
    for (auto& object : objects)
        if (auto view = std::dynamic_pointer_cast<UIView>(object)) wakeViews(view);
    return objects;
}

void installResourceLoader() {
    UIStoryboard::setProvider([](std::string_view name) -> std::shared_ptr<UIStoryboard> {
        static std::map<std::string, std::shared_ptr<UIStoryboard>, std::less<>> opened;
        if (auto it = opened.find(name); it != opened.end()) return it->second;
        auto storyboard = std::make_shared<XMLStoryboard>(storyboardFile(name));
        opened.emplace(std::string(name), storyboard);
        return storyboard;
    });
    UINib::setLoader(loadInterface);
}

} // namespace platform

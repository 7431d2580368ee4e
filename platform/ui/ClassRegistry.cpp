/*
 * Keeps the table of classes by name and answers questions about a class by walking its chain of
 * base pointers. A lookup starts at the object's own class and stops at the first match, so a
 * derived class's entry hides its base's. Action names pass through normalizedSelector both when
 * stored and when sought, so the two spellings meet at one key.
 */
#include "platform/ui/ClassRegistry.h"

namespace platform {

ClassInfo::ClassInfo(std::string name, const ClassInfo* base, Factory factory)
    : m_name(std::move(name)), m_base(base), m_factory(std::move(factory)) {}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const {
    // Compares addresses, not names, and starts at this class, so a class counts as a subclass of
    // itself.
    for (const ClassInfo* info = this; info; info = info->m_base)
        if (info == &other) return true;
    return false;
}

const ClassInfo::PropertySetter* ClassInfo::property(std::string_view name) const {
    for (const ClassInfo* info = this; info; info = info->m_base)
        if (auto it = info->m_properties.find(name); it != info->m_properties.end()) return &it->second;
    return nullptr;
}

const ClassInfo::OutletSetter* ClassInfo::outlet(std::string_view name) const {
    for (const ClassInfo* info = this; info; info = info->m_base)
        if (auto it = info->m_outlets.find(name); it != info->m_outlets.end()) return &it->second;
    return nullptr;
}

const ClassInfo::ActionInvoker* ClassInfo::action(std::string_view selector) const {
    std::string key = normalizedSelector(selector);
    for (const ClassInfo* info = this; info; info = info->m_base)
        if (auto it = info->m_actions.find(key); it != info->m_actions.end()) return &it->second;
    return nullptr;
}

void ClassInfo::addAction(std::string selector, ActionInvoker invoker) {
    // A second action under the same normalized selector replaces the first: "save" overwrites
    // "save:".
    m_actions[normalizedSelector(selector)] = std::move(invoker);
}

ClassRegistry& ClassRegistry::shared() {
    // Built on first call, so static initialisers in other source files can register in whatever
    // order they run.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::add(const ClassInfo& info) {
    // Only the address is kept, so info must outlive the registry's use of it.
    m_classes[info.name()] = &info;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::names() const {
    std::vector<std::string> result;
    for (auto& [name, info] : m_classes)
        result.push_back(name);
    return result;
}

namespace {

std::string_view withoutColon(std::string_view selector) {
    // Drops one colon at most: "move:to:" becomes "move:to".
    if (!selector.empty() && selector.back() == ':') selector.remove_suffix(1);
    return selector;
}

} // namespace

std::string normalizedSelector(std::string_view selector) {
    return std::string(withoutColon(selector));
}

bool sameSelector(std::string_view a, std::string_view b) {
    return withoutColon(a) == withoutColon(b);
}

} // namespace platform

const platform::ClassInfo& NSObject::staticClassInfo() {
    static const platform::ClassInfo* info = [] {
        // Never deleted, so pointers to it stay valid. The null base ends every walk up the chain,
        // and the null factory makes create() return null.
        auto* created = new platform::ClassInfo("NSObject", nullptr, nullptr);
        platform::ClassRegistry::shared().add(*created);
        return created;
    }();
    return *info;
}

const std::string& NSObject::className() const {
    return classInfo().name();
}

bool NSObject::isKindOfClass(const platform::ClassInfo& info) const {
    return classInfo().isSubclassOf(info);
}

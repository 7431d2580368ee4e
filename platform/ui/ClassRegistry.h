#pragma once

// The class registry: every class that a storyboard, an interface file or a flow can name
// registers itself here, beside its definition, with
//
//     ORVALO_REGISTER_CLASS(NotesScreen, UIViewController) {
//         c.property("title", &NotesScreen::setTitle);
//         c.outlet("titleLabel", &NotesScreen::titleLabel);
//         c.action("saveTapped:", &NotesScreen::saveTapped);
//     }
//
// Each class's table is built once, on first use, from typed member pointers, so a property's
// value text is parsed into the setter's own parameter type (PropertyParser<T>) and an outlet
// checks the class of what it is given.

#include "platform/ui/NSObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// Parses the text of a resource attribute into T. Specialised for every type a registered
// property can take (PropertyParser.h); the result is the value or an error message.
template <typename T> struct PropertyParser;

template <typename T> struct Parsed {
    std::optional<T> value;
    std::string error;
};

// How every bad value in a resource file is worded.
inline std::string badValueMessage(std::string_view expected, std::string_view text) {
    return "expected " + std::string(expected) + ", got '" + std::string(text) + "'";
}

// The closed range of values that a numeric property accepts from a resource file.
struct ValueRange {
    double minimum;
    double maximum;
};

class ClassInfo {
public:
    using Factory = std::function<std::shared_ptr<NSObject>()>;
    // Each returns an empty text on success and an error message otherwise.
    using PropertySetter = std::function<std::string(NSObject&, std::string_view)>;
    using OutletSetter = std::function<std::string(NSObject&, const std::shared_ptr<NSObject>&)>;
    using ActionInvoker = std::function<void(NSObject&, const std::shared_ptr<NSObject>& sender)>;

    ClassInfo(std::string name, const ClassInfo* base, Factory factory);

    const std::string& name() const { return m_name; }
    const ClassInfo* base() const { return m_base; }
    bool isSubclassOf(const ClassInfo& other) const;
    std::shared_ptr<NSObject> create() const { return m_factory ? m_factory() : nullptr; }
    bool canCreate() const { return static_cast<bool>(m_factory); }

    // Looked up in this class, then in its bases.
    const PropertySetter* property(std::string_view name) const;
    const OutletSetter* outlet(std::string_view name) const;
    // Selectors match with or without their trailing colon.
    const ActionInvoker* action(std::string_view selector) const;

    void addProperty(std::string name, PropertySetter setter) {
        m_properties[std::move(name)] = std::move(setter);
    }
    void addOutlet(std::string name, OutletSetter setter) { m_outlets[std::move(name)] = std::move(setter); }
    void addAction(std::string selector, ActionInvoker invoker);

private:
    std::string m_name;
    const ClassInfo* m_base;
    Factory m_factory;
    std::map<std::string, PropertySetter, std::less<>> m_properties;
    std::map<std::string, OutletSetter, std::less<>> m_outlets;
    std::map<std::string, ActionInvoker, std::less<>> m_actions;
};

class ClassRegistry {
public:
    static ClassRegistry& shared();
    void add(const ClassInfo& info);
    const ClassInfo* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, const ClassInfo*, std::less<>> m_classes;
};

// Selectors are written with or without their trailing colon; these compare them either way.
std::string normalizedSelector(std::string_view selector);
bool sameSelector(std::string_view a, std::string_view b);

template <typename T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

    template <typename C, typename Arg> void property(std::string name, void (C::*setter)(Arg)) {
        using Value = std::remove_cvref_t<Arg>;
        m_info.addProperty(std::move(name), [setter](NSObject& object, std::string_view text) -> std::string {
            Parsed<Value> parsed = PropertyParser<Value>::parse(text);
            if (!parsed.value) return parsed.error;
            (static_cast<T&>(object).*setter)(std::move(*parsed.value));
            return {};
        });
    }

    // A numeric property whose values must lie in range.
    template <typename C, typename Arg>
    void property(std::string name, void (C::*setter)(Arg), ValueRange range) {
        using Value = std::remove_cvref_t<Arg>;
        static_assert(std::is_arithmetic_v<Value>, "only numbers have a range");
        m_info.addProperty(std::move(name),
                           [setter, range](NSObject& object, std::string_view text) -> std::string {
                               Parsed<Value> parsed = PropertyParser<Value>::parse(text, range);
                               if (!parsed.value) return parsed.error;
                               (static_cast<T&>(object).*setter)(*parsed.value);
                               return {};
                           });
    }

    // A property whose text names one of a fixed set of values.
    template <typename C, typename E>
    void enumProperty(std::string name, void (C::*setter)(E), std::vector<std::pair<std::string, E>> values) {
        m_info.addProperty(std::move(name),
                           [setter, values](NSObject& object, std::string_view text) -> std::string {
                               for (auto& [key, value] : values)
                                   if (key == text) {
                                       (static_cast<T&>(object).*setter)(value);
                                       return {};
                                   }
                               std::string expected;
                               for (auto& entry : values)
                                   expected += (expected.empty() ? "" : ", ") + entry.first;
                               return badValueMessage("one of " + expected, text);
                           });
    }

    // A property with its own parsing, for values that need more than one setter call.
    void customProperty(std::string name, std::function<std::string(T&, std::string_view)> apply) {
        m_info.addProperty(std::move(name), [apply](NSObject& object, std::string_view text) {
            return apply(static_cast<T&>(object), text);
        });
    }

    template <typename C, typename V> void outlet(std::string name, std::weak_ptr<V> C::*member) {
        m_info.addOutlet(
            name, [member, name](NSObject& owner, const std::shared_ptr<NSObject>& value) -> std::string {
                auto typed = std::dynamic_pointer_cast<V>(value);
                if (value && !typed) return "outlet '" + name + "' cannot hold a " + value->className();
                static_cast<T&>(owner).*member = typed;
                return {};
            });
    }

    template <typename C>
    void action(std::string selector, void (C::*method)(const std::shared_ptr<NSObject>&)) {
        m_info.addAction(std::move(selector),
                         [method](NSObject& target, const std::shared_ptr<NSObject>& sender) {
                             (static_cast<T&>(target).*method)(sender);
                         });
    }
    template <typename C> void action(std::string selector, void (C::*method)()) {
        m_info.addAction(std::move(selector), [method](NSObject& target, const std::shared_ptr<NSObject>&) {
            (static_cast<T&>(target).*method)();
        });
    }

private:
    ClassInfo& m_info;
};

template <typename T> std::shared_ptr<NSObject> makeObject() {
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else
        return std::make_shared<T>();
}

// The registry creates every ClassInfo itself, so an extension may add to one; this is the one
// place that does.
template <typename T> void extendClass(void (*describe)(ClassBuilder<T>&)) {
    ClassBuilder<T> builder(const_cast<ClassInfo&>(T::staticClassInfo()));
    describe(builder);
}

// Creates an object of a registered class by name; nothing when the name is unknown, the class
// cannot be created, or it is not a T.
template <typename T> std::shared_ptr<T> createObject(std::string_view className) {
    const ClassInfo* info = ClassRegistry::shared().find(className);
    if (!info) return nullptr;
    return std::dynamic_pointer_cast<T>(info->create());
}

}

#define ORVALO_REGISTER_CLASS_IMPL(Name, BaseInfo, Factory)                                                  \
    static void orvaloDescribe_##Name(platform::ClassBuilder<Name>& c);                                      \
    const platform::ClassInfo& Name::staticClassInfo() {                                                     \
        static const platform::ClassInfo* info = [] {                                                        \
            auto* created = new platform::ClassInfo(#Name, BaseInfo, Factory);                               \
            platform::ClassBuilder<Name> builder(*created);                                                  \
            orvaloDescribe_##Name(builder);                                                                  \
            platform::ClassRegistry::shared().add(*created);                                                 \
            return created;                                                                                  \
        }();                                                                                                 \
        return *info;                                                                                        \
    }                                                                                                        \
    [[maybe_unused]] static const platform::ClassInfo& orvaloRegistration_##Name = Name::staticClassInfo();  \
    static void orvaloDescribe_##Name([[maybe_unused]] platform::ClassBuilder<Name>& c)

// Adds registered properties, outlets or actions to a class from outside its own library, for
// properties that a higher layer gives every instance (such as button state colours):
//
//     ORVALO_EXTEND_CLASS(UIButton, StateColours) { c.customProperty("highlightedColor", …); }
#define ORVALO_EXTEND_CLASS(Name, Extension)                                                                 \
    static void orvaloExtend_##Name##_##Extension(platform::ClassBuilder<Name>& c);                          \
    [[maybe_unused]] static const bool orvaloExtended_##Name##_##Extension =                                 \
        (platform::extendClass<Name>(&orvaloExtend_##Name##_##Extension), true);                             \
    static void orvaloExtend_##Name##_##Extension([[maybe_unused]] platform::ClassBuilder<Name>& c)

// Registers Name, derived from Base, creatable by name with its default constructor.
#define ORVALO_REGISTER_CLASS(Name, Base)                                                                    \
    ORVALO_REGISTER_CLASS_IMPL(Name, &Base::staticClassInfo(),                                               \
                               platform::ClassInfo::Factory(&platform::makeObject<Name>))

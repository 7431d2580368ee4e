#pragma once

// The root of every class that resource files can name. Such classes are created through
// the class registry (ClassRegistry.h), which knows each one's name, base class, factory,
// settable properties, outlets and actions.

#include <memory>
#include <string>

namespace platform {
class ClassInfo;
}

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

    static const platform::ClassInfo& staticClassInfo();
    virtual const platform::ClassInfo& classInfo() const { return staticClassInfo(); }
    const std::string& className() const;
    bool isKindOfClass(const platform::ClassInfo& info) const;

    template <typename T> std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <typename T> std::shared_ptr<const T> sharedAs() const {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }
    template <typename T> std::weak_ptr<T> weakAs() { return sharedAs<T>(); }

    // The outlet name a resource file connected this object under, for automation and
    // diagnostics; empty when none.
    const std::string& outletName() const { return m_outletName; }
    void setOutletName(std::string name) { m_outletName = std::move(name); }

    // Where a resource file asked for this object, "FILE:LINE" (a controller's scene, a view's
    // element), so that a fault found later can name it; empty for objects made in code.
    const std::string& origin() const { return m_origin; }
    void setOrigin(std::string origin) { m_origin = std::move(origin); }

private:
    std::string m_outletName;
    std::string m_origin;
};

// Declares the registry hooks inside a class body. The matching ORVALO_REGISTER_CLASS in the
// class's .cpp file defines them.
#define ORVALO_CLASS(Name)                                                                                   \
public:                                                                                                      \
    static const platform::ClassInfo& staticClassInfo();                                                     \
    const platform::ClassInfo& classInfo() const override {                                                  \
        return staticClassInfo();                                                                            \
    }                                                                                                        \
                                                                                                             \
private:

#pragma once

#include <memory>
#include <string>

// What a scene is made of: the class of its delegate and the storyboard of its window, by
// name. The application delegate returns one for each connecting session; what it leaves unset
// is filled in from the scene manifest's configuration of the same name.
class UISceneConfiguration {
public:
    UISceneConfiguration(std::string name, std::string role)
        : m_name(std::move(name)), m_role(std::move(role)) {}
    static std::shared_ptr<UISceneConfiguration> configurationWithName(std::string name, std::string role) {
        return std::make_shared<UISceneConfiguration>(std::move(name), std::move(role));
    }

    const std::string& name() const { return m_name; }
    const std::string& role() const { return m_role; }
    const std::string& delegateClassName() const { return m_delegateClassName; }
    void setDelegateClassName(std::string name) { m_delegateClassName = std::move(name); }
    const std::string& storyboardName() const { return m_storyboardName; }
    void setStoryboardName(std::string name) { m_storyboardName = std::move(name); }

private:
    std::string m_name;
    std::string m_role;
    std::string m_delegateClassName;
    std::string m_storyboardName;
};

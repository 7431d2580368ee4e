#pragma once

#include <memory>
#include <string>

class UIScene;
class UISceneConfiguration;

inline constexpr const char* UIWindowSceneSessionRoleApplication = "UIWindowSceneSessionRoleApplication";

// The record of one scene of the application: its role, its configuration and, while it is
// connected, the scene itself.
class UISceneSession {
public:
    UISceneSession(std::string role, std::string persistentIdentifier);

    const std::string& role() const { return m_role; }
    const std::string& persistentIdentifier() const { return m_persistentIdentifier; }
    std::shared_ptr<UISceneConfiguration> configuration() const { return m_configuration; }
    void setConfiguration(std::shared_ptr<UISceneConfiguration> configuration);
    std::shared_ptr<UIScene> scene() const { return m_scene.lock(); }
    void setScene(const std::shared_ptr<UIScene>& scene) { m_scene = scene; }

private:
    std::string m_role;
    std::string m_persistentIdentifier;
    std::shared_ptr<UISceneConfiguration> m_configuration;
    std::weak_ptr<UIScene> m_scene;
};

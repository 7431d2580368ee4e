/*
 * Stores a scene's record with only a weak reference to the scene, since the scene shares
 * ownership of its session.
 */
#include "platform/ui/UISceneSession.h"

#include "platform/ui/UISceneConfiguration.h"

UISceneSession::UISceneSession(std::string role, std::string persistentIdentifier)
    : m_role(std::move(role)), m_persistentIdentifier(std::move(persistentIdentifier)) {}

void UISceneSession::setConfiguration(std::shared_ptr<UISceneConfiguration> configuration) {
    m_configuration = std::move(configuration);
}

#pragma once

#include "platform/ui/UIResponder.h"

#include <memory>

class UISceneDelegate;
class UISceneSession;

enum class UISceneActivationState {
    Unattached = -1,
    ForegroundActive = 0,
    ForegroundInactive = 1,
    Background = 2
};

// One instance of the application's interface. The scene keeps its delegate.
class UIScene : public UIResponder {
public:
    explicit UIScene(std::shared_ptr<UISceneSession> session);
    ~UIScene() override;

    std::shared_ptr<UISceneSession> session() const { return m_session; }
    std::shared_ptr<UISceneDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<UISceneDelegate> delegate) { m_delegate = std::move(delegate); }
    UISceneActivationState activationState() const { return m_activationState; }

    // Moves the scene to state, telling the delegate what it passes through on the way.
    void transitionTo(UISceneActivationState state);

private:
    std::shared_ptr<UISceneSession> m_session;
    std::shared_ptr<UISceneDelegate> m_delegate;
    UISceneActivationState m_activationState = UISceneActivationState::Unattached;
};

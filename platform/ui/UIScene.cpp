/*
 * Walks a scene through its activation states one step at a time and reports each step to the
 * delegate, if one is set.
 */
#include "platform/ui/UIScene.h"

#include "platform/ui/UISceneDelegate.h"
#include "platform/ui/UISceneSession.h"

UIScene::UIScene(std::shared_ptr<UISceneSession> session) : m_session(std::move(session)) {}

UIScene::~UIScene() = default;

void UIScene::transitionTo(UISceneActivationState state) {
    using S = UISceneActivationState;
    // Every way between the background and the active state runs through the inactive one.
    while (m_activationState != state) {
        // From active to Unattached, the delegate hears sceneWillResignActive,
        // sceneDidEnterBackground, then sceneDidDisconnect. The state is stored before each call,
        // so the delegate reads the new one.
        S from = m_activationState;
        S next = S::ForegroundInactive;
        if (from == S::ForegroundInactive)
            next = state == S::ForegroundActive ? S::ForegroundActive : S::Background;
        else if (from == S::Background && state == S::Unattached)
            next = S::Unattached;
        m_activationState = next;
        // The copy keeps the delegate alive during its call, even if that call replaces it on the
        // scene.
        auto delegate = m_delegate;
        if (!delegate) continue;
        if (next == S::ForegroundActive)
            delegate->sceneDidBecomeActive(*this);
        else if (from == S::ForegroundActive)
            delegate->sceneWillResignActive(*this);
        else if (next == S::ForegroundInactive)
            delegate->sceneWillEnterForeground(*this);
        else if (next == S::Background)
            delegate->sceneDidEnterBackground(*this);
        else
            delegate->sceneDidDisconnect(*this);
    }
}

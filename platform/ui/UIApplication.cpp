/*
 * Keeps the shared application pointer and works out the windows afresh from the connected scenes
 * on each call, so there is no second list to keep in step.
 */
#include "platform/ui/UIApplication.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UIWindowScene.h"

ORVALO_REGISTER_CLASS(UIApplication, UIResponder) {}

namespace {

std::shared_ptr<UIApplication>& shared() {
    static std::shared_ptr<UIApplication> application;
    return application;
}

} // namespace

UIApplication::UIApplication() = default;

UIApplication::~UIApplication() = default;

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
    return shared();
}

void UIApplication::setSharedApplication(std::shared_ptr<UIApplication> application) {
    shared() = std::move(application);
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> result;
    // Scenes that are not window scenes are skipped.
    for (auto& scene : m_connectedScenes)
        if (auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene))
            result.insert(result.end(), windowScene->windows().begin(), windowScene->windows().end());
    return result;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
    // The list is a temporary that lives as long as the loop; the returned shared pointer keeps
    // the window valid afterwards.
    for (auto& window : windows())
        if (window->isKeyWindow()) return window;
    return nullptr;
}

void UIApplication::connectScene(std::shared_ptr<UIScene> scene) {
    if (scene) m_connectedScenes.push_back(std::move(scene));
}

UIResponder* UIApplication::nextResponder() const {
    // A cast across to an unrelated base: no delegate, or one that is not a responder, gives null
    // and ends the chain here.
    return dynamic_cast<UIResponder*>(m_delegate.get());
}

#pragma once

#include "platform/ui/UIResponder.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UIWindowSceneDelegate.h"

// The window scene's delegate: it only keeps the scene's window for the platform.
class SceneDelegate : public UIResponder, public UIWindowSceneDelegate {
    ORVALO_CLASS(SceneDelegate)
public:
    std::shared_ptr<UIWindow> window() const override { return m_window; }
    void setWindow(std::shared_ptr<UIWindow> window) override { m_window = std::move(window); }

private:
    std::shared_ptr<UIWindow> m_window;
};

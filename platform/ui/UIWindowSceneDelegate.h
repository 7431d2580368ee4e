#pragma once

#include "platform/ui/UISceneDelegate.h"

#include <memory>

class UIWindow;

// A window scene's delegate, in which the platform keeps the scene's window.
class UIWindowSceneDelegate : public UISceneDelegate {
public:
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
    virtual void setWindow(std::shared_ptr<UIWindow>) {}
};

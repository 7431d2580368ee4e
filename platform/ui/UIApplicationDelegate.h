#pragma once

#include "platform/ui/UISceneDelegate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class UIApplication;
class UISceneConfiguration;
class UISceneSession;
class UIWindow;

using UIApplicationLaunchOptions = std::map<std::string, std::string>;

// The protocol of the application's delegate. Every call is optional.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication&, const UIApplicationLaunchOptions&) {
        return true;
    }
    // Nothing: the scene manifest's first configuration of the session's role is used.
    virtual std::shared_ptr<UISceneConfiguration>
    configurationForConnectingSceneSession(UIApplication&, UISceneSession&, const UISceneConnectionOptions&) {
        return nullptr;
    }
    virtual void didDiscardSceneSessions(UIApplication&,
                                         const std::vector<std::shared_ptr<UISceneSession>>&) {}

    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
    virtual void setWindow(std::shared_ptr<UIWindow>) {}
};

#pragma once

#include <map>
#include <string>

class UIScene;
class UISceneSession;

// What the platform passes when a scene connects; nothing is read from it here.
using UISceneConnectionOptions = std::map<std::string, std::string>;

// The protocol of a scene's delegate. Every call is optional; the defaults do nothing.
class UISceneDelegate {
public:
    virtual ~UISceneDelegate() = default;

    virtual void sceneWillConnectToSession(UIScene&, UISceneSession&, const UISceneConnectionOptions&) {}
    virtual void sceneDidDisconnect(UIScene&) {}
    virtual void sceneDidBecomeActive(UIScene&) {}
    virtual void sceneWillResignActive(UIScene&) {}
    virtual void sceneWillEnterForeground(UIScene&) {}
    virtual void sceneDidEnterBackground(UIScene&) {}
};

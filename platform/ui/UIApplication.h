#pragma once

// The application object: one per process, created at launch (ApplicationLaunch.h) with its
// delegate, and the owner of the connected scenes and through them of the windows.

#include "platform/ui/UIResponder.h"

#include <memory>
#include <vector>

class UIApplicationDelegate;
class UIScene;
class UIWindow;

class UIApplication : public UIResponder {
    ORVALO_CLASS(UIApplication)
public:
    UIApplication();
    ~UIApplication() override;

    // Nothing before launch.
    static std::shared_ptr<UIApplication> sharedApplication();
    static void setSharedApplication(std::shared_ptr<UIApplication> application);

    std::shared_ptr<UIApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    // The windows of the connected window scenes, the first scene's first.
    std::vector<std::shared_ptr<UIWindow>> windows() const;
    std::shared_ptr<UIWindow> keyWindow() const;
    const std::vector<std::shared_ptr<UIScene>>& connectedScenes() const { return m_connectedScenes; }
    void connectScene(std::shared_ptr<UIScene> scene);

    // The delegate, when it is a responder.
    UIResponder* nextResponder() const override;

private:
    std::shared_ptr<UIApplicationDelegate> m_delegate;
    std::vector<std::shared_ptr<UIScene>> m_connectedScenes;
};

#pragma once

#include "platform/ui/UIScene.h"

#include <memory>
#include <vector>

class UIWindow;

// A scene shown in windows. It keeps its windows, in the order they joined it.
class UIWindowScene : public UIScene {
public:
    using UIScene::UIScene;

    const std::vector<std::shared_ptr<UIWindow>>& windows() const { return m_windows; }
    // Called by UIWindow::setWindowScene.
    void addWindow(const std::shared_ptr<UIWindow>& window);
    void removeWindow(const std::shared_ptr<UIWindow>& window);

private:
    std::vector<std::shared_ptr<UIWindow>> m_windows;
};

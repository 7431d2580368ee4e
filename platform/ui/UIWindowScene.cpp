/*
 * Shares ownership of a scene's windows, ignoring a null or repeated add and the removal of a
 * window not listed.
 */
#include "platform/ui/UIWindowScene.h"

#include "platform/ui/UIWindow.h"

#include <algorithm>

void UIWindowScene::addWindow(const std::shared_ptr<UIWindow>& window) {
    if (window && std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
        m_windows.push_back(window);
}

void UIWindowScene::removeWindow(const std::shared_ptr<UIWindow>& window) {
    std::erase(m_windows, window);
}

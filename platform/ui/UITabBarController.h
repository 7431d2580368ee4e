#pragma once

#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarControllerDelegate.h"
#include "platform/ui/UIViewController.h"

#include <cstddef>
#include <memory>
#include <vector>

// Shows one of its children at a time above a tab bar with one item per child (each child's
// tabBarItem). The content area is the view's bounds above the bar.
class UITabBarController : public UIViewController {
    ORVALO_CLASS(UITabBarController)
public:
    UITabBarController();
    ~UITabBarController() override;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const {
        return childViewControllers();
    }
    // Replaces every child. The selected index is kept when the new set has as many controllers
    // as the old one, and is 0 otherwise.
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    std::size_t selectedIndex() const { return m_selectedIndex; }
    // An index past the last controller is ignored.
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;

    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    UITabBar& tabBar() const { return *m_tabBar; }

    void loadView() override;

protected:
    std::vector<std::shared_ptr<UIViewController>> childViewControllersForAppearance() const override;

private:
    void userSelected(std::size_t index);
    void showSelected();
    CGRect contentFrame() const;

    std::shared_ptr<UITabBar> m_tabBar;
    std::size_t m_selectedIndex = 0;
    std::weak_ptr<UITabBarControllerDelegate> m_delegate;
};

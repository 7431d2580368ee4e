#pragma once

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <vector>

// A stack of controllers of which the top one is shown, below a navigation bar unless the bar is
// hidden (a hidden bar takes no space). Pushes slide the new top in from the trailing edge and
// pops slide the old top out to it, on the main queue's clock; a push or pop while the stack is
// moving is ignored.
class UINavigationController : public UIViewController {
    ORVALO_CLASS(UINavigationController)
public:
    static constexpr CGFloat statusBarHeight = 47;

    UINavigationController();
    ~UINavigationController() override;
    static std::shared_ptr<UINavigationController>
    initWithRootViewController(std::shared_ptr<UIViewController> root);
    static std::shared_ptr<UINavigationController> create(std::shared_ptr<UIViewController> root) {
        return initWithRootViewController(std::move(root));
    }

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_stack; }
    // Replaces the stack at once.
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    std::shared_ptr<UIViewController> topViewController() const;

    // Ignored for a controller already in a container, and while the stack is moving.
    void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // The controller taken off, or nothing when only the root is left or the stack is moving.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);

    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    UINavigationBar& navigationBar() const { return *m_navigationBar; }

    // Unless one is set on the navigation controller itself, its root's, so that a screen
    // wrapped for a tab bar keeps its own item.
    std::shared_ptr<UITabBarItem> tabBarItem() override;

    void loadView() override;

protected:
    std::vector<std::shared_ptr<UIViewController>> childViewControllersForAppearance() const override;

private:
    CGRect contentFrame() const;
    void layoutBar();
    void place(UIViewController& controller);

    std::vector<std::shared_ptr<UIViewController>> m_stack;
    std::shared_ptr<UINavigationBar> m_navigationBar;
    bool m_navigationBarHidden = false;
};

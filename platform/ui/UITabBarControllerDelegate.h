#pragma once

#include <memory>

class UITabBarController;
class UIViewController;

// The protocol of a tab bar controller's delegate, asked about selections the user makes. Both
// calls are optional: the defaults behave as if there were no delegate.
class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;

    virtual bool shouldSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) {
        return true;
    }
    virtual void didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) {}
};

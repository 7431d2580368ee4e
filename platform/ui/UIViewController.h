#pragma once

// View controllers. A controller owns a screen's root view, loaded on first use, and stands in
// three relations. Containment: a navigation or tab bar controller shows its children's views
// inside its own. Presentation: a controller shows one other controller above itself until it
// is dismissed; controllers presented one above another form a stack that moves as a whole,
// animated on the main queue's clock (TransitionCoordinator). The responder chain: a root view
// hands on what it does not handle to its controller, and the controller to the controller that
// presented it, or else to its view's superview.
//
// As on the phone, presentation belongs to the top of a containment tree: a child that presents
// or dismisses acts for its outermost ancestor, so a screen inside a navigation controller inside
// the tab bar controller presents from the tab bar controller.

#include "platform/ui/UIResponder.h"
#include "platform/ui/UITabBarItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIStoryboard;
class UITabBarController;
class UINavigationController;
class UIView;
class UIWindow;

enum class UIModalPresentationStyle : int {
    fullScreen = 0,
    pageSheet = 1,
    formSheet = 2,
    currentContext = 3,
    custom = 4,
    overFullScreen = 5,
    overCurrentContext = 6,
    popover = 7,
    automatic = -2,
};

class UIViewController : public UIResponder {
    ORVALO_CLASS(UIViewController)
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

public:
    using ViewLoader = std::function<std::shared_ptr<UIView>(UIViewController&)>;

    UIViewController();
    ~UIViewController() override;

    // The root view, loaded on first access: by loadView, then viewDidLoad.
    std::shared_ptr<UIView> view();
    void setView(std::shared_ptr<UIView> view);
    bool isViewLoaded() const { return m_view != nullptr; }
    std::shared_ptr<UIView> viewIfLoaded() const { return m_view; }
    void loadViewIfNeeded();
    // Set by the storyboard that created the controller.
    void setViewLoader(ViewLoader loader) { m_viewLoader = std::move(loader); }
    // The default takes the view from the loader, or makes a plain view of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}

    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // Sends viewWillAppear or viewWillDisappear to this controller and the children on screen
    // with it, once per change; endAppearanceTransition sends the matching did-call.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    std::shared_ptr<UIStoryboard> storyboard() const { return m_storyboard; }
    void setStoryboard(std::shared_ptr<UIStoryboard> storyboard) { m_storyboard = std::move(storyboard); }
    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title);
    // Created on first use.
    virtual std::shared_ptr<UITabBarItem> tabBarItem();

    // Containment.
    std::shared_ptr<UIViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController*) {}
    virtual void didMoveToParentViewController(UIViewController*) {}
    // The nearest ancestor of that kind; absent when there is none.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;

    // Presentation.
    UIModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { m_modalPresentationStyle = style; }
    // Ignored, with its completion never run, when the presenting side already presents a
    // controller or its stack is moving, or when viewController is already presented or inside
    // a container. The presented view loads before the movement; the completion runs once it has
    // ended. Without animation the change and the completion happen before the call returns.
    void presentViewController(const std::shared_ptr<UIViewController>& viewController, bool animated,
                               std::function<void()> completion = {});
    // Sent to a controller that presents others, closes all of them in one movement (only the
    // top one is seen moving); sent to one that presents nothing, closes it. Ignored, with its
    // completion never run, while the stack is moving or when there is nothing to close.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // The controller presented by this one or by its outermost ancestor.
    std::shared_ptr<UIViewController> presentedViewController() const;
    // The controller that presented this one or its nearest presented ancestor.
    std::shared_ptr<UIViewController> presentingViewController() const;
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    // Whether what lies beneath stops being drawn once this controller is presented.
    bool presentationHidesBeneath() const;

    UIResponder* nextResponder() const override;

protected:
    // The children whose views are on screen while this controller's view is; they receive the
    // appearance calls together with it.
    virtual std::vector<std::shared_ptr<UIViewController>> childViewControllersForAppearance() const {
        return m_children;
    }
    // Whether the controller is appearing or has appeared, so that a child it shows now must
    // appear too.
    bool hasOwnTabBarItem() const { return m_tabBarItem != nullptr; }
    bool isShowing() const {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }

private:
    std::shared_ptr<UIViewController> self() { return sharedAs<UIViewController>(); }
    // The outermost ancestor, which presents and is presented for the whole containment tree.
    std::shared_ptr<UIViewController> presentationHost();
    // The controller at the bottom of the presentation stack this one belongs to.
    const void* presentationStack();
    UIWindow* presentationWindow() const;

    std::shared_ptr<UIView> m_view;
    ViewLoader m_viewLoader;
    bool m_loadingView = false;
    std::shared_ptr<UIStoryboard> m_storyboard;
    std::string m_title;
    std::shared_ptr<UITabBarItem> m_tabBarItem;

    std::weak_ptr<UIViewController> m_parent;
    std::vector<std::shared_ptr<UIViewController>> m_children;

    UIModalPresentationStyle m_modalPresentationStyle = UIModalPresentationStyle::automatic;
    std::shared_ptr<UIViewController> m_presented;
    std::weak_ptr<UIViewController> m_presenting;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;

    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
};

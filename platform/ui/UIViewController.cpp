/*
 * Drives one screen: loads its view on first use, passes appearance changes down to child
 * controllers, and presents or dismisses other controllers over it. Containment runs through
 * m_parent and m_children, presentation through m_presented and m_presenting, which are kept on
 * the topmost parent, the host. Presenting and dismissing both set flags, begin the appearance
 * changes and slide the views, then leave the rest to a finish step that runs at once or after the
 * slide. A request made while a transition runs in the same stack is dropped.
 */
#include "platform/ui/UIViewController.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

ORVALO_REGISTER_CLASS(UIViewController, UIResponder) {
    c.customProperty("title", [](UIViewController& controller, std::string_view text) {
        controller.setTitle(std::string(text));
        return std::string();
    });
    // The name assistive tools give the controller's tab, whose images may say nothing.
    c.customProperty("tabBarItem.accessibilityLabel",
                     [](UIViewController& controller, std::string_view text) {
                         controller.tabBarItem()->setAccessibilityLabel(std::string(text));
                         return std::string();
                     });
    c.enumProperty("modalPresentationStyle", &UIViewController::setModalPresentationStyle,
                   {{"fullScreen", UIModalPresentationStyle::fullScreen},
                    {"pageSheet", UIModalPresentationStyle::pageSheet},
                    {"formSheet", UIModalPresentationStyle::formSheet},
                    {"currentContext", UIModalPresentationStyle::currentContext},
                    {"custom", UIModalPresentationStyle::custom},
                    {"overFullScreen", UIModalPresentationStyle::overFullScreen},
                    {"overCurrentContext", UIModalPresentationStyle::overCurrentContext},
                    {"popover", UIModalPresentationStyle::popover},
                    {"automatic", UIModalPresentationStyle::automatic}});
}

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    // The view may outlive this controller or already belong to another, whose link must stay.
    if (m_view && m_view->viewController() == this) m_view->setViewController(nullptr);
}

// View.

std::shared_ptr<UIView> UIViewController::view() {
    // While the view is being loaded this can return null, as a nested request does not start a
    // second load.
    loadViewIfNeeded();
    return m_view;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    // Passing null while a view is set makes the next view() load again, with another viewDidLoad.
    if (view == m_view) return;
    if (m_view && m_view->viewController() == this) m_view->setViewController(nullptr);
    m_view = std::move(view);
    if (m_view) m_view->setViewController(this);
}

void UIViewController::loadViewIfNeeded() {
    // A loader that wires outlets may ask for the view while it is being built.
    if (m_view || m_loadingView) return;
    m_loadingView = true;
    loadView();
    // Covers a loadView that set nothing, so the view exists by the time viewDidLoad runs.
    if (!m_view) setView(UIView::create(CGRect(CGPoint{}, UIWindow::screenSize)));
    m_loadingView = false;
    viewDidLoad();
}

void UIViewController::loadView() {
    std::shared_ptr<UIView> view = m_viewLoader ? m_viewLoader(*this) : nullptr;
    setView(view ? view : UIView::create(CGRect(CGPoint{}, UIWindow::screenSize)));
}

void UIViewController::setTitle(std::string title) {
    m_title = std::move(title);
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!m_tabBarItem) m_tabBarItem = std::make_shared<UITabBarItem>();
    return m_tabBarItem;
}

// Appearance.

void UIViewController::viewWillAppear(bool) {}
void UIViewController::viewDidAppear(bool) {}
void UIViewController::viewWillDisappear(bool) {}
void UIViewController::viewDidDisappear(bool) {}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    Appearance target = isAppearing ? Appearance::Appearing : Appearance::Disappearing;
    Appearance settled = isAppearing ? Appearance::Appeared : Appearance::Disappeared;
    // A repeated call in the same direction is ignored, so no callback comes twice. A reversal
    // goes through: appearing can turn into disappearing, and viewDidAppear is then not sent.
    if (m_appearance == target || m_appearance == settled) return;
    m_appearance = target;
    m_appearanceAnimated = animated;
    if (isAppearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    for (auto& child : childViewControllersForAppearance())
        child->beginAppearanceTransition(isAppearing, animated);
}

void UIViewController::endAppearanceTransition() {
    if (m_appearance == Appearance::Appearing) {
        // The state settles before the callback, so a callback that starts the next transition
        // finds the right state.
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    }
    // Goes to all children, not just those begun with, since one without a transition under way
    // makes no callback of its own. The copy allows callbacks to change m_children.
    for (auto& child : std::vector(m_children))
        child->endAppearanceTransition();
}

// Containment.

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this) return;
    if (child->m_parent.lock().get() == this) return;
    // The old parent's link is cut first, so the child hears of leaving it before
    // willMoveToParentViewController names the new one.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    m_children.push_back(child);
    child->m_parent = self();
}

void UIViewController::removeFromParentViewController() {
    auto parent = m_parent.lock();
    if (!parent) return;
    // The parent's list may hold the last reference to this controller. Its view is not touched
    // and stays where it is.
    auto keep = self();
    auto& siblings = parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

// Starts at the parent, so a navigation controller does not find itself, and follows containment
// only: from a presented screen the search does not cross to the presenter.
std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    for (auto parent = m_parent.lock(); parent; parent = parent->m_parent.lock())
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(parent)) return navigation;
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto parent = m_parent.lock(); parent; parent = parent->m_parent.lock())
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(parent)) return tabs;
    return nullptr;
}

// Presentation.

std::shared_ptr<UIViewController> UIViewController::presentationHost() {
    auto host = self();
    while (auto parent = host->m_parent.lock())
        host = parent;
    return host;
}

// Gives every controller of a stack the same key for the coordinator: when A presents B and B
// presents C, all three climb to A.
const void* UIViewController::presentationStack() {
    auto bottom = presentationHost();
    while (auto presenting = bottom->m_presenting.lock())
        bottom = presenting->presentationHost();
    return bottom.get();
}

UIWindow* UIViewController::presentationWindow() const {
    // Reads m_view and not view(), so that asking does not load it.
    return m_view ? m_view->window() : nullptr;
}

bool UIViewController::presentationHidesBeneath() const {
    // Only under these two styles does the controller below go through disappearing and later
    // appearing; under the others it gets no callbacks.
    return m_modalPresentationStyle == UIModalPresentationStyle::fullScreen ||
           m_modalPresentationStyle == UIModalPresentationStyle::currentContext;
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    const UIViewController* host = this;
    while (auto parent = host->m_parent.lock())
        host = parent.get();
    return host->m_presented;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    for (const UIViewController* controller = this; controller;) {
        if (auto presenting = controller->m_presenting.lock()) return presenting;
        auto parent = controller->m_parent.lock();
        controller = parent.get();
    }
    return nullptr;
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& viewController,
                                             bool animated, std::function<void()> completion) {
    auto host = presentationHost();
    auto presented = viewController;
    // Refuses null, the host itself, and a controller that is contained or presented already. As
    // with the checks below, completion is then not called.
    if (!presented || presented == host || presented->m_parent.lock() || presented->m_presenting.lock())
        return;
    auto& coordinator = platform::TransitionCoordinator::shared();
    const void* stack = presentationStack();
    if (host->m_presented || coordinator.isTransitionRunning(stack)) return;

    // The links are set before view(), which may run viewDidLoad, so that code there can see who
    // presents it.
    host->m_presented = presented;
    presented->m_presenting = host;
    presented->m_beingPresented = true;
    auto view = presented->view();
    UIWindow* window = host->presentationWindow();
    bool hidesBeneath = presented->presentationHidesBeneath();
    if (hidesBeneath) host->beginAppearanceTransition(false, animated);
    if (window) {
        view->setFrame(window->bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        window->addSubview(view);
    }
    presented->beginAppearanceTransition(true, animated);

    // Holds both controllers until the slide ends. The view is read again from m_view because it
    // may have been replaced meanwhile.
    auto finish = [host, presented, hidesBeneath, completion = std::move(completion)] {
        presented->m_beingPresented = false;
        if (auto& shown = presented->m_view) {
            platform::TransitionCoordinator::endSlide(*shown);
            if (UIWindow* shownIn = shown->window()) shownIn->updatePresentationVisibility();
        }
        presented->endAppearanceTransition();
        if (hidesBeneath) host->endAppearanceTransition();
        if (completion) completion();
    };
    if (!animated) return finish();
    // Starts one window height down and ends in place: in a window 800 high the offset goes from
    // 800 to 0.
    if (window) platform::TransitionCoordinator::slide(*view, 0, window->bounds().height(), 0, 0);
    coordinator.run(stack, std::move(finish));
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    auto host = presentationHost();
    // A host that presents something closes what is above it; otherwise its presenter closes it.
    // With A, B, C stacked, a call on A closes B and C, and a call on B or C closes C.
    auto base = host->m_presented ? host : host->m_presenting.lock();
    if (!base) return;
    auto& coordinator = platform::TransitionCoordinator::shared();
    const void* stack = presentationStack();
    if (coordinator.isTransitionRunning(stack)) return;

    std::vector<std::shared_ptr<UIViewController>> closing;
    for (auto controller = base->m_presented; controller; controller = controller->m_presented)
        closing.push_back(controller);
    auto top = closing.back();
    // Can be true though base never disappeared, as when a full-screen controller lay over a
    // sheet: base is then still Appeared and beginAppearanceTransition ignores the call.
    bool uncovers =
        std::any_of(closing.begin(), closing.end(), [](auto& c) { return c->presentationHidesBeneath(); });
    UIWindow* window = top->presentationWindow();

    for (auto& controller : closing)
        controller->m_beingDismissed = true;
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    if (uncovers) base->beginAppearanceTransition(true, animated);
    if (window) window->updatePresentationVisibility();

    // Held weakly, as the window may be gone before the slide is over.
    std::weak_ptr<UIWindow> weakWindow = window ? window->weakAs<UIWindow>() : std::weak_ptr<UIWindow>();
    auto finish = [base, closing, uncovers, weakWindow, completion = std::move(completion)] {
        for (auto& controller : closing)
            if (auto& leaving = controller->m_view) platform::TransitionCoordinator::removeSlidOut(*leaving);
        // The links are undone before the last callbacks and completion, which thus see the stack
        // already closed. closing keeps the controllers alive once base lets go.
        base->m_presented = nullptr;
        for (auto& controller : closing) {
            controller->m_presented = nullptr;
            controller->m_presenting.reset();
            controller->m_beingDismissed = false;
        }
        if (auto shownIn = weakWindow.lock()) shownIn->updatePresentationVisibility();
        for (auto& controller : closing)
            controller->endAppearanceTransition();
        if (uncovers) base->endAppearanceTransition();
        if (completion) completion();
    };
    if (!animated) return finish();
    // Every screen that closes leaves with the top one: the stack moves down as one.
    if (window)
        for (auto& controller : closing)
            if (controller->m_view)
                platform::TransitionCoordinator::slide(*controller->m_view, 0, 0, 0,
                                                       window->bounds().height());
    coordinator.run(stack, std::move(finish));
}

UIResponder* UIViewController::nextResponder() const {
    // A presented screen's view lies in the window, but its chain goes on to the presenter.
    // Neither branch loads a view.
    if (auto presenting = m_presenting.lock()) return presenting.get();
    if (m_view) return m_view->superview();
    return nullptr;
}

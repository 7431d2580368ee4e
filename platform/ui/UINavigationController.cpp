#include "platform/ui/UINavigationController.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

ORVALO_REGISTER_CLASS(UINavigationController, UIViewController) {
    c.customProperty("navigationBarHidden", [](UINavigationController& navigation, std::string_view text) {
        auto parsed = platform::PropertyParser<bool>::parse(text);
        // A value that does not parse returns the parser's error and leaves the bar as it was.
        if (!parsed.value) return parsed.error;
        navigation.setNavigationBarHidden(*parsed.value, false);
        return std::string();
    });
}

UINavigationController::UINavigationController() : m_navigationBar(std::make_shared<UINavigationBar>()) {}

UINavigationController::~UINavigationController() = default;

std::shared_ptr<UINavigationController>
UINavigationController::initWithRootViewController(std::shared_ptr<UIViewController> root) {
    auto navigation = std::make_shared<UINavigationController>();
    if (root) navigation->setViewControllers({std::move(root)});
    return navigation;
}

void UINavigationController::loadView() {
    auto view = UIView::create(CGRect(CGPoint{}, UIWindow::screenSize));
    view->addSubview(m_navigationBar);
    // This controller owns the bar and the bar owns the closure, so a strong pointer here would
    // form a cycle and neither would be freed.
    std::weak_ptr<UINavigationController> weakSelf = sharedAs<UINavigationController>();
    m_navigationBar->onBack = [weakSelf] {
        if (auto self = weakSelf.lock()) self->popViewControllerAnimated(true);
    };
    // Must come before the next two calls: layoutBar() and place() both return without doing
    // anything while viewIfLoaded() is null.
    setView(view);
    layoutBar();
    if (auto top = topViewController()) place(*top);
}

std::shared_ptr<UITabBarItem> UINavigationController::tabBarItem() {
    if (hasOwnTabBarItem() || m_stack.empty()) return UIViewController::tabBarItem();
    return m_stack.front()->tabBarItem();
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return m_stack.empty() ? nullptr : m_stack.back();
}

std::vector<std::shared_ptr<UIViewController>>
UINavigationController::childViewControllersForAppearance() const {
    // Controllers beneath the top are left out, since their views are not on show.
    if (auto top = topViewController()) return {top};
    return {};
}

CGRect UINavigationController::contentFrame() const {
    auto view = viewIfLoaded();
    if (!view) return {};
    CGRect bounds = view->bounds();
    if (m_navigationBarHidden) return bounds;
    // 47 + 44 = 91 points: in a view 800 high the content starts at 91 and is 709 high.
    CGFloat top = statusBarHeight + UINavigationBar::height;
    return {bounds.minX(), bounds.minY() + top, bounds.width(), bounds.height() - top};
}

void UINavigationController::layoutBar() {
    auto view = viewIfLoaded();
    if (!view) return;
    m_navigationBar->setHidden(m_navigationBarHidden);
    m_navigationBar->setFrame(CGRect(0, statusBarHeight, view->bounds().width(), UINavigationBar::height));
    // The root has nothing to go back to. As this depends on the stack's size, layoutBar() has to
    // run after each change to m_stack.
    m_navigationBar->setBackButtonHidden(m_stack.size() < 2);
}

// Puts controller's view in the content area, below the bar.
void UINavigationController::place(UIViewController& controller) {
    auto view = viewIfLoaded();
    if (!view) return;
    auto content = controller.view();
    content->setFrame(contentFrame());
    // The frame is set once here; the mask makes the content follow later size changes of the
    // container.
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->insertSubviewBelow(content, m_navigationBar.get());
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    if (hidden == m_navigationBarHidden) return;
    m_navigationBarHidden = hidden;
    layoutBar();
    // The content area grows or shrinks by the bar's space, so the top view needs its frame set
    // again.
    if (auto top = topViewController(); top && isViewLoaded()) place(*top);
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers) {
    auto oldTop = topViewController();
    // Read once, so that the begin and end calls below stay paired even if a callback changes what
    // is showing.
    bool showing = isShowing();
    if (oldTop && showing) oldTop->beginAppearanceTransition(false, false);
    for (auto& controller : m_stack) {
        // A view that has since been moved under another parent is left where it is.
        if (auto view = controller->viewIfLoaded();
            view && isViewLoaded() && view->superview() == viewIfLoaded().get())
            view->removeFromSuperview();
        controller->willMoveToParentViewController(nullptr);
        // Parents are cleared before the new list is checked, so a controller that is in both the
        // old and the new stack passes the parent test below and is kept.
        controller->removeFromParentViewController();
    }
    if (oldTop && showing) oldTop->endAppearanceTransition();
    m_stack.clear();
    for (auto& controller : controllers) {
        // Skips null entries, controllers held by another container and repeats: {A, null, A, B}
        // becomes {A, B}.
        if (!controller || controller->parentViewController() ||
            std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
            continue;
        addChildViewController(controller);
        controller->didMoveToParentViewController(this);
        m_stack.push_back(controller);
    }
    layoutBar();
    auto top = topViewController();
    if (!top || !isViewLoaded()) return;
    if (showing) top->beginAppearanceTransition(true, false);
    // Placed between the begin and end calls, so the controller is told it will appear before its
    // view goes in.
    place(*top);
    if (showing) top->endAppearanceTransition();
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller,
                                                bool animated) {
    auto& coordinator = platform::TransitionCoordinator::shared();
    // One controller cannot have two parents or be both presented and pushed, and a second slide
    // would start from a half-moved stack.
    if (!controller || controller->parentViewController() || controller->presentingViewController() ||
        coordinator.isTransitionRunning(this))
        return;
    auto old = topViewController();
    addChildViewController(controller);
    m_stack.push_back(controller);
    layoutBar();
    bool showing = isShowing();
    // With no container view there is nothing to slide or show, so the move to the new parent is
    // completed at once.
    if (!isViewLoaded()) return controller->didMoveToParentViewController(this);

    place(*controller);
    if (showing) {
        if (old) old->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    auto self = sharedAs<UINavigationController>();
    // The closure holds strong pointers to the container and both controllers, so they live until
    // the slide has ended even if everyone else lets go.
    auto finish = [self, old, controller, showing] {
        if (auto view = controller->viewIfLoaded()) platform::TransitionCoordinator::endSlide(*view);
        // The old top may have come back meanwhile only through a change of the whole stack.
        if (auto view = old ? old->viewIfLoaded() : nullptr; view && self->topViewController() != old)
            view->removeFromSuperview();
        controller->didMoveToParentViewController(self.get());
        if (showing) {
            if (old) old->endAppearanceTransition();
            controller->endAppearanceTransition();
        }
    };
    // The first controller has no old screen to slide over, so it appears without animation.
    if (!animated || !old) return finish();
    // The view already has its final frame, so the slide is an offset from it: from one container
    // width to the side, say 390, back to 0. A pop runs the same path from 0 to 390.
    platform::TransitionCoordinator::slide(*controller->view(), viewIfLoaded()->bounds().width(), 0, 0, 0);
    coordinator.run(this, std::move(finish));
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    auto& coordinator = platform::TransitionCoordinator::shared();
    // The root is never popped; setViewControllers() is the way to replace it.
    if (m_stack.size() < 2 || coordinator.isTransitionRunning(this)) return nullptr;
    auto popped = m_stack.back();
    m_stack.pop_back();
    auto top = m_stack.back();
    layoutBar();
    popped->willMoveToParentViewController(nullptr);
    bool showing = isShowing();
    auto poppedView = popped->viewIfLoaded();
    if (isViewLoaded()) {
        auto topView = top->view();
        topView->setFrame(contentFrame());
        // The revealed view goes directly beneath the outgoing one, so it is uncovered as that
        // slides away. If the outgoing view is not in this container, the usual place below the
        // bar will do.
        if (poppedView && poppedView->superview() == viewIfLoaded().get())
            viewIfLoaded()->insertSubviewBelow(topView, poppedView.get());
        else
            place(*top);
    }
    if (showing) {
        popped->beginAppearanceTransition(false, animated);
        top->beginAppearanceTransition(true, animated);
    }
    // Keeps popped alive after it has left m_stack, even when the caller drops the returned
    // pointer.
    auto finish = [popped, top, showing] {
        if (auto view = popped->viewIfLoaded()) platform::TransitionCoordinator::removeSlidOut(*view);
        // The parent link lasts until the slide is over, so a controller returned from an animated
        // pop still counts as contained for a while and cannot be pushed elsewhere yet.
        popped->removeFromParentViewController();
        if (showing) {
            popped->endAppearanceTransition();
            top->endAppearanceTransition();
        }
    };
    // Without both views there is nothing to slide, but finish must still run to detach the
    // controller and close the appearance calls.
    if (!animated || !isViewLoaded() || !poppedView) {
        finish();
        return popped;
    }
    platform::TransitionCoordinator::slide(*poppedView, 0, 0, viewIfLoaded()->bounds().width(), 0);
    coordinator.run(this, std::move(finish));
    return popped;
}

/*
 * Keeps one bar item per child and swaps the selected child's view into the area above the bar. A
 * tap goes from the bar's onSelectItem to userSelected, which asks the delegate and then calls
 * setSelectedIndex; a direct call of setSelectedIndex does not involve the delegate. Each change
 * of selection ends in showSelected, which brings both the bar and the view hierarchy in line with
 * m_selectedIndex.
 */
#include "platform/ui/UITabBarController.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarControllerDelegate.h"
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

ORVALO_REGISTER_CLASS(UITabBarController, UIViewController) {}

UITabBarController::UITabBarController() : m_tabBar(std::make_shared<UITabBar>()) {}

UITabBarController::~UITabBarController() = default;

void UITabBarController::loadView() {
    auto view = UIView::create(CGRect(CGPoint{}, UIWindow::screenSize));
    m_tabBar->setFrame(
        CGRect(0, view->bounds().height() - UITabBar::height, view->bounds().width(), UITabBar::height));
    view->addSubview(m_tabBar);
    // The controller owns the bar and the bar owns this callback, so capturing a shared pointer
    // would keep both alive for good.
    std::weak_ptr<UITabBarController> weakSelf = sharedAs<UITabBarController>();
    m_tabBar->onSelectItem = [weakSelf](std::size_t index) {
        if (auto self = weakSelf.lock()) self->userSelected(index);
    };
    // Must come before showSelected, which does nothing but update the bar while no view is set.
    // Children assigned before loading get their place here.
    setView(view);
    showSelected();
}

CGRect UITabBarController::contentFrame() const {
    auto view = viewIfLoaded();
    if (!view) return {};
    CGRect bounds = view->bounds();
    return {bounds.minX(), bounds.minY(), bounds.width(), bounds.height() - UITabBar::height};
}

std::vector<std::shared_ptr<UIViewController>> UITabBarController::childViewControllersForAppearance() const {
    if (auto selected = selectedViewController()) return {selected};
    return {};
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    auto& controllers = viewControllers();
    // With no children the index is 0 and still out of range, so the result is null.
    return m_selectedIndex < controllers.size() ? controllers[m_selectedIndex] : nullptr;
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers) {
    // A copy, because the loop below takes each controller out of the list that viewControllers()
    // refers to.
    auto old = viewControllers();
    auto oldSelected = selectedViewController();
    bool showing = isShowing();
    if (oldSelected && showing) oldSelected->beginAppearanceTransition(false, false);
    for (auto& controller : old) {
        // viewIfLoaded avoids loading a child's view just to remove it, and the superview test
        // leaves alone a view that has been placed elsewhere.
        if (auto view = controller->viewIfLoaded();
            view && isViewLoaded() && view->superview() == viewIfLoaded().get())
            view->removeFromSuperview();
        controller->willMoveToParentViewController(nullptr);
        controller->removeFromParentViewController();
    }
    if (oldSelected && showing) oldSelected->endAppearanceTransition();

    // Going from three children to four selects the first. Replacing three with three while index
    // 2 is selected shows the new third one.
    if (controllers.size() != old.size()) m_selectedIndex = 0;
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (auto& controller : controllers) {
        addChildViewController(controller);
        controller->didMoveToParentViewController(this);
        items.push_back(controller->tabBarItem());
    }
    // The bar needs the new items before showSelected passes it an index, as it discards an index
    // beyond the items it holds.
    m_tabBar->setItems(std::move(items));
    showSelected();
}

void UITabBarController::setSelectedIndex(std::size_t index) {
    if (index >= viewControllers().size() || index == m_selectedIndex) return;
    // Taken before m_selectedIndex changes, since the selected controller is looked up from it.
    // The old view leaves, between its appearance calls, before the new one enters.
    auto old = selectedViewController();
    bool showing = isShowing();
    if (old && showing) old->beginAppearanceTransition(false, false);
    if (auto view = old ? old->viewIfLoaded() : nullptr; view && view->superview() == viewIfLoaded().get())
        view->removeFromSuperview();
    if (old && showing) old->endAppearanceTransition();
    m_selectedIndex = index;
    showSelected();
}

// Puts the selected child's view in the content area; the bar shows its item as selected.
void UITabBarController::showSelected() {
    auto selected = selectedViewController();
    m_tabBar->setSelectedIndex(selected ? std::optional<std::size_t>(m_selectedIndex) : std::nullopt);
    auto view = viewIfLoaded();
    if (!selected || !view) return;
    auto content = selected->view();
    // A view already in place is left alone, so its controller gets no second round of appearance
    // calls.
    if (content->superview() == view.get()) return;
    bool showing = isShowing();
    content->setFrame(contentFrame());
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (showing) selected->beginAppearanceTransition(true, false);
    // Placing the content beneath the bar keeps the bar drawn on top.
    view->insertSubviewBelow(content, m_tabBar.get());
    if (showing) selected->endAppearanceTransition();
}

void UITabBarController::userSelected(std::size_t index) {
    auto& controllers = viewControllers();
    if (index >= controllers.size()) return;
    // Held by value, so both delegate calls get the same controller even if the first one replaces
    // the children.
    auto controller = controllers[index];
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->shouldSelectViewController(*this, controller)) return;
    // Returns early for a tap on the current tab, but the delegate is still told of it.
    setSelectedIndex(index);
    if (delegate) delegate->didSelectViewController(*this, controller);
}

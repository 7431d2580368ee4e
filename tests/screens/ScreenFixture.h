#pragma once

// The app launched headless on the home tab, with helpers that drive it the way a finger
// does: through hit-testing, with touches held while screens move.

#include "app/AppDelegate.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIWindow.h"
#include "screens/home/HomeVC.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::TransitionCoordinator::shared().reset();
        host.launch("AppDelegate");
        app().tabBarController->setSelectedIndex(0);
        host.settle();
    }
    // A test may end with a flow open. Its screens hold each other through their callbacks until
    // their stack is dismissed, so close it before the app is dropped.
    void TearDown() override {
        platform::TransitionCoordinator::shared().reset();
        app().tabBarController->dismissViewControllerAnimated(false);
    }

    static AppDelegate& app() { return AppDelegate::shared(); }

    std::shared_ptr<HomeVC> home() const {
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(
            app().tabBarController->viewControllers().at(0));
        return std::dynamic_pointer_cast<HomeVC>(navigation->topViewController());
    }

    std::shared_ptr<UIViewController> top() const { return host.window()->topViewController(); }
    template <typename Screen> std::shared_ptr<Screen> topAs() const {
        return std::dynamic_pointer_cast<Screen>(top());
    }

    static std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root,
                                            const std::function<bool(UIView&)>& matches) {
        if (matches(*root)) return root;
        for (auto& subview : root->subviews())
            if (auto found = findView(subview, matches)) return found;
        return nullptr;
    }

    // The control wired to selector (with or without its colon) in the top screen, among those
    // a finger can reach.
    std::shared_ptr<UIControl> control(const std::string& selector,
                                       std::optional<long> tag = std::nullopt) const {
        auto found = findView(top()->view(), [&](UIView& view) {
            auto* candidate = dynamic_cast<UIControl*>(&view);
            return candidate && (!tag || view.tag() == *tag) && view.canReceiveTouches() &&
                   candidate->sendsAction(selector);
        });
        EXPECT_TRUE(found) << "no control for " << selector << " on " << top()->className();
        return std::dynamic_pointer_cast<UIControl>(found);
    }

    CGPoint centreInWindow(const UIView& view) const {
        CGRect bounds = view.bounds();
        return view.convertPointToView({bounds.midX(), bounds.midY()}, nullptr);
    }
    void tap(const UIView& view) { host.tap(centreInWindow(view)); }
    void tap(const std::string& selector, std::optional<long> tag = std::nullopt) {
        auto wired = control(selector, tag);
        if (wired) tap(*wired);
    }

    // Lets a presentation or dismissal that has started run to its end.
    void finishMoving() { host.advance(platform::TransitionCoordinator::duration); }
    // Moves the clock to exactly when seconds after start.
    void advanceTo(double start, double seconds) { host.advance(start + seconds - host.clock().now()); }

    void openAddCash() {
        tap("addCashBtnAction:");
        finishMoving();
    }

    mutable platform::HeadlessHost host;
};

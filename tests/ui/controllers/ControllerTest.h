#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A controller that counts what happens to it.
class RecordingController : public UIViewController {
public:
    int viewDidLoadCount = 0;
    int didAppearCount = 0;
    int touchesBeganCount = 0;
    void viewDidLoad() override { ++viewDidLoadCount; }
    void viewDidAppear(bool) override { ++didAppearCount; }
    void touchesBegan(const UITouchSet&, const UIEvent*) override { ++touchesBeganCount; }
};

// The shape of the app: a visible window whose root is a tab bar controller of navigation
// controllers, with `home` at the root of the first; the main queue runs on a virtual clock.
class ControllerTest : public ::testing::Test {
protected:
    static constexpr double kTransition = platform::TransitionCoordinator::duration;

    void SetUp() override {
        platform::DispatchQueue::main().clear();
        platform::DispatchQueue::main().setClock(clock);
        platform::TransitionCoordinator::shared().reset();
        tabs->setViewControllers({UINavigationController::initWithRootViewController(home),
                                  UINavigationController::initWithRootViewController(other)});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        platform::DispatchQueue::main().clear();
        platform::TransitionCoordinator::shared().reset();
    }

    void advance(double seconds) {
        clock->advance(seconds);
        platform::DispatchQueue::main().runDue();
    }
    // Just past the end of a movement started now.
    void finishTransition() { advance(kTransition + 0.001); }

    static std::shared_ptr<RecordingController> screen(UIModalPresentationStyle style) {
        auto controller = std::make_shared<RecordingController>();
        controller->setModalPresentationStyle(style);
        return controller;
    }

    // Presents each of screens from the one before, starting at from, letting each movement end.
    void presentChain(std::shared_ptr<UIViewController> from,
                      const std::vector<std::shared_ptr<UIViewController>>& screens) {
        for (auto& next : screens) {
            from->presentViewController(next, true);
            finishTransition();
            ASSERT_EQ(from->presentedViewController(), next);
            from = next;
        }
    }

    bool inWindow(const std::shared_ptr<UIViewController>& controller) const {
        auto view = controller->viewIfLoaded();
        return view && view->superview() == window.get();
    }

    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UITabBarController> tabs = std::make_shared<UITabBarController>();
    std::shared_ptr<RecordingController> home = std::make_shared<RecordingController>();
    std::shared_ptr<RecordingController> other = std::make_shared<RecordingController>();
};

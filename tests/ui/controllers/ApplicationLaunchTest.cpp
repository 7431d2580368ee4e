/*
 * Launches an application from a delegate class name and a scene manifest, then checks the order
 * of the calls made on the way and the links left between application, scene and window. Two test
 * delegates and a storyboard append to one shared list, g_events, as they are called, and the main
 * test compares that list with the full expected sequence. A second test checks that delegate
 * names the launch can't use end the process with code 70 and a message.
 */
#include "platform/ui/ApplicationLaunch.h"

#include "ControllerTest.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UISceneConfiguration.h"
#include "platform/ui/UISceneSession.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIWindowScene.h"
#include "platform/ui/UIWindowSceneDelegate.h"

#include <string>
#include <vector>

namespace {

// The launch makes the delegates itself from their class names, so the test can't hand them a
// recorder and they write here instead.
std::vector<std::string> g_events;

}

class LaunchTestAppDelegate : public UIResponder, public UIApplicationDelegate {
    ORVALO_CLASS(LaunchTestAppDelegate)
public:
    bool applicationDidFinishLaunchingWithOptions(UIApplication& application,
                                                  const UIApplicationLaunchOptions&) override {
        // Putting the window count in the text lets the order check also prove that no window
        // exists yet at this point.
        g_events.push_back("didFinishLaunching with " + std::to_string(application.windows().size()) +
                           " windows");
        return true;
    }
    std::shared_ptr<UISceneConfiguration>
    configurationForConnectingSceneSession(UIApplication&, UISceneSession& session,
                                           const UISceneConnectionOptions&) override {
        g_events.push_back("configuration for " + session.role());
        // The configuration is given just a name and a role; the name selects the second manifest
        // entry, which supplies the scene delegate class and the storyboard.
        return UISceneConfiguration::configurationWithName("Default Configuration", session.role());
    }
};

ORVALO_REGISTER_CLASS(LaunchTestAppDelegate, UIResponder) {}

class LaunchTestSceneDelegate : public UIResponder, public UIWindowSceneDelegate {
    ORVALO_CLASS(LaunchTestSceneDelegate)
public:
    std::shared_ptr<UIWindow> window() const override { return m_window; }
    void setWindow(std::shared_ptr<UIWindow> window) override {
        g_events.push_back("setWindow");
        m_window = std::move(window);
    }
    void sceneWillConnectToSession(UIScene&, UISceneSession&, const UISceneConnectionOptions&) override {
        // The suffix appears when a window is already set and still hidden, so a null or visible
        // window gives plain "willConnect" and fails the comparison.
        g_events.push_back(std::string("willConnect") +
                           (m_window && m_window->isHidden() ? " to a hidden window" : ""));
    }
    void sceneWillEnterForeground(UIScene&) override { g_events.push_back("willEnterForeground"); }
    void sceneDidBecomeActive(UIScene&) override { g_events.push_back("didBecomeActive"); }

private:
    std::shared_ptr<UIWindow> m_window;
};

ORVALO_REGISTER_CLASS(LaunchTestSceneDelegate, UIResponder) {}

namespace {

// Keeps the controller it hands out in initial, so the test can check that the window's root is
// that same object.
class InitialStoryboard : public UIStoryboard {
public:
    std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(std::string_view) override {
        return nullptr;
    }
    std::shared_ptr<UIViewController> instantiateInitialViewController() override {
        g_events.push_back("initial controller");
        initial = std::make_shared<RecordingController>();
        return initial;
    }
    const std::string& name() const override { return m_name; }

    std::shared_ptr<RecordingController> initial;

private:
    std::string m_name = "Main";
};

// The first entry is a decoy: a launch that took it instead of matching the configuration name
// would look for "Missing" and not reach "Main".
const platform::SceneManifest kManifest{{{"Other Configuration", "Missing", "Missing"},
                                         {"Default Configuration", "LaunchTestSceneDelegate", "Main"}}};

TEST(ApplicationLaunchTest, LaunchFinishesBeforeTheSceneAndItsWindowExist) {
    g_events.clear();
    auto storyboard = std::make_shared<InitialStoryboard>();
    UIStoryboard::setProvider([&](std::string_view name) {
        EXPECT_EQ(name, "Main");
        return storyboard;
    });

    auto application = platform::ApplicationLaunch("LaunchTestAppDelegate", kManifest);

    EXPECT_EQ(UIApplication::sharedApplication(), application);
    ASSERT_NE(std::dynamic_pointer_cast<LaunchTestAppDelegate>(application->delegate()), nullptr);
    // Whole lists are compared, so an extra, absent or misplaced call fails. The window is set
    // before the scene connects, and its root controller is made after that.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"didFinishLaunching with 0 windows",
                                        "configuration for UIWindowSceneSessionRoleApplication", "setWindow",
                                        "willConnect to a hidden window", "initial controller",
                                        "willEnterForeground", "didBecomeActive"}));
    ASSERT_EQ(application->windows().size(), 1u);
    auto window = application->windows().front();
    EXPECT_EQ(window->bounds().size, UIWindow::screenSize);
    EXPECT_EQ(window->rootViewController(), storyboard->initial);
    EXPECT_EQ(storyboard->initial->didAppearCount, 1);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(application->keyWindow(), window);

    ASSERT_EQ(application->connectedScenes().size(), 1u);
    auto scene = std::dynamic_pointer_cast<UIWindowScene>(application->connectedScenes().front());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->activationState(), UISceneActivationState::ForegroundActive);
    EXPECT_EQ(scene->session()->configuration()->storyboardName(), "Main");
    auto sceneDelegate = std::dynamic_pointer_cast<LaunchTestSceneDelegate>(scene->delegate());
    ASSERT_NE(sceneDelegate, nullptr);
    EXPECT_EQ(sceneDelegate->window(), window);
    EXPECT_EQ(window->windowScene(), scene);
    // The provider's lambda refers to the local storyboard, so it must not stay installed after
    // the test returns.
    UIStoryboard::setProvider(nullptr);
}

// EXPECT_EXIT runs each launch in a child process, so the exit doesn't stop the test run, and
// matches the message against its standard error. The three names fail for different reasons: not
// registered, empty, and a known class that isn't an application delegate.
TEST(ApplicationLaunchDeathTest, AnUnknownDelegateClassIsFatal) {
    EXPECT_EXIT(platform::ApplicationLaunch("NoSuchDelegate", kManifest), testing::ExitedWithCode(70),
                "unknown application delegate class 'NoSuchDelegate'");
    EXPECT_EXIT(platform::ApplicationLaunch("", kManifest), testing::ExitedWithCode(70),
                "no application delegate");
    EXPECT_EXIT(platform::ApplicationLaunch("UIViewController", kManifest), testing::ExitedWithCode(70),
                "'UIViewController' does not adopt UIApplicationDelegate");
}

} // namespace

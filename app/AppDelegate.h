#pragma once

// The application delegate: the one object every screen reaches. It holds the balance, the
// storyboard "Main" and the root tab bar controller, and builds the tab bar.

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UISceneConfiguration.h"
#include "platform/ui/UISceneSession.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIWindow.h"

#include <functional>
#include <memory>
#include <string_view>

class AppDelegate : public UIResponder, public UIApplicationDelegate, public UITabBarControllerDelegate {
    ORVALO_CLASS(AppDelegate)
public:
    AppDelegate();

    // The shared application's delegate; stops the process when it is absent or not an AppDelegate.
    static AppDelegate& shared();

    // The protocol's window property, which the program never uses.
    std::shared_ptr<UIWindow> window() const override { return m_window; }
    void setWindow(std::shared_ptr<UIWindow> window) override { m_window = std::move(window); }

    std::shared_ptr<UITabBarController> tabBarController;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UIStoryboard> storyboardMain;
    double ammount;
    // The home tab's icon while the balance is nothing; above nothing, the icon shows the balance.
    static constexpr const char* emptyBalanceIcon = "Group 9";
    // Told of every amount the app moves into the balance (positive) or out of it (negative), as
    // it moves it, for checks that keep a ledger of their own.
    std::function<void(double amount)> moneyMoved;
    void noteMoneyMoved(double amount) const {
        if (moneyMoved) moneyMoved(amount);
    }

    bool applicationDidFinishLaunchingWithOptions(UIApplication& application,
                                                  const UIApplicationLaunchOptions& options) override;
    std::shared_ptr<UISceneConfiguration>
    configurationForConnectingSceneSession(UIApplication& application, UISceneSession& session,
                                           const UISceneConnectionOptions& options) override;
    void didDiscardSceneSessions(UIApplication& application,
                                 const std::vector<std::shared_ptr<UISceneSession>>& sessions) override;

    void showTabsAtLaunch();
    void setupTabBar(double balance);

    // Draws the view of an interface file, with the short balance in its lblAmmount label.
    template <typename View>
    std::shared_ptr<UIImage> renderTabImage(std::string_view interfaceName, double balance);
    // The view that renderTabImage draws.
    template <typename View>
    std::shared_ptr<View> tabImageView(std::string_view interfaceName, double balance);

private:
    std::shared_ptr<UIImage> renderView(UIView& view);

    std::shared_ptr<UIWindow> m_window;
};

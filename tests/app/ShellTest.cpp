/*
 * Launches the app on a headless host before each test, then checks the shell it builds: the tab
 * bar, its five navigation stacks and the home tab's icon. The tests reach the running app through
 * the shared AppDelegate and call its setupTabBar with a balance to rebuild the tabs. The host
 * supplies the window they inspect. A rebuild replaces the screens, so tab items and screens have
 * to be fetched again after each call.
 */
#include "app/AppDelegate.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/ViewDump.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITabBarItem.h"
#include "screens/home/HomeVC.h"
#include "screens/pay/DollerVC.h"

#include <gtest/gtest.h>

namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override { host.launch("AppDelegate"); }

    AppDelegate& app() { return AppDelegate::shared(); }
    // Reads the first tab afresh on every call, because setupTabBar replaces the screens and an
    // item kept from before would belong to a discarded tab.
    std::shared_ptr<UITabBarItem> homeItem() {
        return app().tabBarController->viewControllers().at(0)->tabBarItem();
    }
    // Collects each stack's top screen in tab order. The raw pointers own nothing, so a list taken
    // before a rebuild is for comparing addresses, not for dereferencing. Every tab must be a
    // UINavigationController, as the cast result is used unchecked.
    std::vector<UIViewController*> tabScreens() {
        std::vector<UIViewController*> screens;
        for (auto& tab : app().tabBarController->viewControllers())
            screens.push_back(
                std::dynamic_pointer_cast<UINavigationController>(tab)->topViewController().get());
        return screens;
    }

    platform::HeadlessHost host;
};

TEST_F(Shell, LaunchesWithZeroBalanceOnTheDollarTab) {
    EXPECT_EQ(app().ammount, 0);
    ASSERT_TRUE(app().storyboardMain);
    auto window = host.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->rootViewController(), app().tabBarController);
    // Counted from zero, index 2 is the DollerVC row of the table below.
    EXPECT_EQ(app().tabBarController->selectedIndex(), 2u);
    EXPECT_EQ(window->topViewController()->className(), "DollerVC");

    // Each row gives a tab's screen class, normal image and selected image, in tab order. The
    // names are compared exactly, so their spelling must match the app's.
    const char* names[][3] = {{"HomeVC", "Group 9", "Home_selected"},
                              {"WalletVC", "Wallet_inactive", "wallet_active"},
                              {"DollerVC", "Dolar_iactive", "Dollar_active"},
                              {"SearchVC", "Search_inactive", "Search_Active"},
                              {"ClockVC", "Clock_inactive", "Clcoak_active"}};
    auto tabs = app().tabBarController->viewControllers();
    ASSERT_EQ(tabs.size(), 5u);
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabs[i]);
        ASSERT_TRUE(navigation);
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_EQ(navigation->topViewController()->className(), names[i][0]);
        auto item = navigation->topViewController()->tabBarItem();
        EXPECT_EQ(platform::imageDescription(item->image()), names[i][1]);
        EXPECT_EQ(platform::imageDescription(item->selectedImage()), names[i][2]);
        EXPECT_EQ(item->image()->renderingMode(), UIImageRenderingMode::AlwaysOriginal);
        EXPECT_EQ(item->imageInsets(), (UIEdgeInsets{8, 0, 8, 0}));
    }
}

TEST_F(Shell, TabBarIsStyledAndAnswersToTheAppDelegate) {
    UITabBar& bar = app().tabBarController->tabBar();
    EXPECT_EQ(bar.backgroundColor(), UIColor(23 / 255.0, 25 / 255.0, 24 / 255.0, 1));
    EXPECT_EQ(bar.layer().shadowOpacity(), 0.3f);
    EXPECT_EQ(bar.layer().shadowRadius(), 3);
    EXPECT_EQ(bar.layer().shadowOffset(), (CGSize{0, 0}));
    EXPECT_FALSE(bar.isTranslucent());
    // The controller holds its delegate as the interface type, so the app's address is converted
    // to that base before the two are compared.
    EXPECT_EQ(app().tabBarController->delegate().get(), static_cast<UITabBarControllerDelegate*>(&app()));
}

TEST_F(Shell, RebuildReplacesEveryScreenAndKeepsTheSelectedTab) {
    // Tab 0 differs from the launch tab, 2, so a rebuild that fell back to the launch selection
    // would be noticed.
    app().tabBarController->setSelectedIndex(0);
    auto before = tabScreens();
    app().ammount = 25;
    app().setupTabBar(app().ammount);
    host.settle();
    auto after = tabScreens();
    ASSERT_EQ(after.size(), 5u);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NE(before[i], after[i]) << "tab " << i;
    EXPECT_EQ(app().tabBarController->selectedIndex(), 0u);
    EXPECT_EQ(platform::imageDescription(homeItem()->image()), "$25");
    EXPECT_EQ(platform::imageDescription(homeItem()->selectedImage()), "$25");
}

TEST_F(Shell, HomeIconShowsTheShortBalanceOnlyWhenPositive) {
    struct Case {
        double balance;
        const char* text;
    };
    // Below 1000 the cents are dropped, so 25.99 gives $25 and 0.01 still draws $0. Exactly 1000
    // has no decimal, while 1001 is 1.001 thousand and shows as $1.0K. Rounding can reach the next
    // unit: 999,999 shows as $1.0M, not $1000.0K.
    const Case cases[] = {
        {0.01, "$0"},    {0.5, "$0"},        {25.99, "$25"},  {999.99, "$999"},     {1000, "$1K"},
        {1001, "$1.0K"}, {1234.56, "$1.2K"}, {1999, "$2.0K"}, {2'500'000, "$2.5M"}, {999'999, "$1.0M"},
    };
    for (const Case& c : cases) {
        app().setupTabBar(c.balance);
        auto item = homeItem();
        EXPECT_EQ(platform::imageDescription(item->image()), c.text) << c.balance;
        EXPECT_EQ(platform::imageDescription(item->selectedImage()), c.text) << c.balance;
        EXPECT_TRUE(item->image()->assetName().empty());
        EXPECT_EQ(item->image()->renderingMode(), UIImageRenderingMode::AlwaysOriginal);
    }
    // A balance past the 64-bit range is drawn, saturated, rather than stopping the app.
    app().setupTabBar(1e30);
    // Only the unit letter is checked, which leaves the digits of the saturated amount open.
    EXPECT_EQ(platform::imageDescription(homeItem()->image()).back(), 'T');

    // The balance itself decides, not its whole dollars: -0.01 keeps the stock images, although
    // 0.01 above draws $0.
    for (double balance : {0.0, -5.0, -0.01}) {
        app().setupTabBar(balance);
        EXPECT_EQ(platform::imageDescription(homeItem()->image()), "Group 9") << balance;
        EXPECT_EQ(platform::imageDescription(homeItem()->selectedImage()), "Home_selected") << balance;
    }
}

TEST_F(Shell, DrawnIconHasTheInterfaceFilesSize) {
    app().setupTabBar(42);
    auto image = homeItem()->image();
    // The expected size comes from the nib's first top-level view, so resizing that view needs no
    // change here.
    auto view = UINib::loadNibNamed("TabImageNView", nullptr).at(0);
    EXPECT_EQ(image->size(), std::dynamic_pointer_cast<UIView>(view)->bounds().size);
}

TEST_F(Shell, DarkStyleIsForcedOnlyOnAWindowThatExistsWhenLaunchingFinishes) {
    // Scenes create the window after launching has finished, so nothing was overridden.
    EXPECT_EQ(host.window()->overrideUserInterfaceStyle(), UIUserInterfaceStyle::Unspecified);
    // Launching is finished a second time by hand, now that the window exists, so the override has
    // something to act on. The check for Unspecified must come before this call.
    EXPECT_TRUE(app().applicationDidFinishLaunchingWithOptions(*UIApplication::sharedApplication(), {}));
    EXPECT_EQ(host.window()->overrideUserInterfaceStyle(), UIUserInterfaceStyle::Dark);
}

} // namespace

/*
 * Builds the wallet's root interface: five tabs, each a storyboard screen inside its own
 * navigation controller, set on the first window. Launch darkens that window and queues
 * showTabsAtLaunch on the main queue, which builds the tabs for a balance of nothing and then
 * picks the one to open. setupTabBar can be called again with another balance; it works from its
 * argument and neither reads nor changes ammount. For a balance above zero the home icons are
 * drawn from interface files: tabImageView fills in the label and renderView turns the view into
 * an image.
 */
#include "app/AppDelegate.h"

#include "amount/amount_text.h"
#include "app/TabImageNView.h"
#include "app/TabImageSView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Fatal.h"
#include "platform/graphics/UIGraphicsImageRenderer.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIViewController.h"
#include "screens/home/HomeVC.h"
#include "screens/pay/DollerVC.h"
#include "screens/screen_support.h"
#include "screens/tabs/ClockVC.h"
#include "screens/tabs/SearchVC.h"
#include "screens/tabs/WalletVC.h"

ORVALO_REGISTER_CLASS(AppDelegate, UIResponder) {}

// setupTabBar replaces a missing tab bar controller but dereferences storyboardMain unchecked, so
// the storyboard set here must stay set.
AppDelegate::AppDelegate()
    : tabBarController(std::make_shared<UITabBarController>()), navigation(nullptr),
      storyboardMain(UIStoryboard::storyboardWithName("Main")), ammount(0) {}

// The cast gives null for a missing delegate and for one of another class, so one test covers
// both. The local pointer ends with the call; the reference lasts only as long as something else
// owns the delegate.
AppDelegate& AppDelegate::shared() {
    auto application = UIApplication::sharedApplication();
    auto delegate = application ? std::dynamic_pointer_cast<AppDelegate>(application->delegate()) : nullptr;
    if (!delegate) platform::fatal("the application's delegate is absent or not an AppDelegate");
    return *delegate;
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication& application,
                                                           const UIApplicationLaunchOptions&) {
    auto windows = application.windows();
    if (!windows.empty()) windows.front()->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::Dark);
    // Queued rather than called, so the tabs are built after this method has returned. The block
    // captures nothing and looks the delegate up again when it runs.
    platform::DispatchQueue::main().async([] { AppDelegate::shared().showTabsAtLaunch(); });
    return true;
}

std::shared_ptr<UISceneConfiguration>
AppDelegate::configurationForConnectingSceneSession(UIApplication&, UISceneSession& session,
                                                    const UISceneConnectionOptions&) {
    return std::make_shared<UISceneConfiguration>("Default Configuration", session.role());
}

void AppDelegate::didDiscardSceneSessions(UIApplication&,
                                          const std::vector<std::shared_ptr<UISceneSession>>&) {}

void AppDelegate::showTabsAtLaunch() {
    AppDelegate& delegate = AppDelegate::shared();
    delegate.setupTabBar(0);
    // Index 2 is the DollerVC tab in the order setupTabBar lists its screens; reordering them
    // there changes which tab opens. The tabs have to be in place before one is selected.
    if (delegate.tabBarController) delegate.tabBarController->setSelectedIndex(2);
}

namespace {

// AlwaysOriginal keeps the images' own colours instead of the tab bar's tint. A null image clears
// that state's icon.
void setTabImages(UIViewController& screen, std::shared_ptr<UIImage> normal,
                  std::shared_ptr<UIImage> selected) {
    auto item = screen.tabBarItem();
    item->setImage(normal ? normal->imageWithRenderingMode(UIImageRenderingMode::AlwaysOriginal) : nullptr);
    item->setSelectedImage(selected ? selected->imageWithRenderingMode(UIImageRenderingMode::AlwaysOriginal)
                                    : nullptr);
    item->setImageInsets(UIEdgeInsets{8, 0, 8, 0});
}

} // namespace

// A screen that cannot be had ends the call before setViewControllers, so the tab bar controller
// keeps the tabs it had and never gets a partial set.
void AppDelegate::setupTabBar(double balance) {
    if (!tabBarController) tabBarController = std::make_shared<UITabBarController>();

    auto home = screenWithIdentifier<HomeVC>(*storyboardMain, "HomeVC");
    if (!home) return;
    // Zero, a negative balance and NaN all fall to the fixed icons. A balance of 0.50 is above
    // zero, so it is drawn, as "$0".
    if (balance > 0)
        setTabImages(*home, renderTabImage<TabImageNView>("TabImageNView", balance),
                     renderTabImage<TabImageSView>("TabImageSView", balance));
    else
        setTabImages(*home, UIImage::imageNamed(emptyBalanceIcon), UIImage::imageNamed("Home_selected"));

    auto wallet = screenWithIdentifier<WalletVC>(*storyboardMain, "WalletVC");
    if (!wallet) return;
    setTabImages(*wallet, UIImage::imageNamed("Wallet_inactive"), UIImage::imageNamed("wallet_active"));

    auto doller = screenWithIdentifier<DollerVC>(*storyboardMain, "DollerVC");
    if (!doller) return;
    setTabImages(*doller, UIImage::imageNamed("Dolar_iactive"), UIImage::imageNamed("Dollar_active"));

    auto search = screenWithIdentifier<SearchVC>(*storyboardMain, "SearchVC");
    if (!search) return;
    setTabImages(*search, UIImage::imageNamed("Search_inactive"), UIImage::imageNamed("Search_Active"));

    auto clock = screenWithIdentifier<ClockVC>(*storyboardMain, "ClockVC");
    if (!clock) return;
    setTabImages(*clock, UIImage::imageNamed("Clock_inactive"), UIImage::imageNamed("Clcoak_active"));

    std::vector<std::shared_ptr<UIViewController>> tabs;
    // The list's type is spelled out because the five pointers have different types and need their
    // common base. This order is the tabs' order, from index 0 for home to 4 for clock.
    for (std::shared_ptr<UIViewController> screen :
         std::initializer_list<std::shared_ptr<UIViewController>>{home, wallet, doller, search, clock}) {
        auto navigationController = UINavigationController::create(screen);
        navigationController->setNavigationBarHidden(true, false);
        tabs.push_back(navigationController);
    }
    tabBarController->setViewControllers(tabs);

    UITabBar& tabBar = tabBarController->tabBar();
    tabBar.setBackgroundColor(UIColor(23 / 255.0, 25 / 255.0, 24 / 255.0, 1));
    tabBar.layer().setShadowOffset(CGSize{0, 0});
    tabBar.layer().setShadowRadius(3);
    tabBar.layer().setShadowColor(UIColor::blackColor());
    tabBar.layer().setShadowOpacity(0.3f);
    tabBarController->setDelegate(sharedAs<UITabBarControllerDelegate>());
    tabBar.setTranslucent(false);

    auto windows = UIApplication::sharedApplication()->windows();
    // The root is set only once the controller holds its tabs. With no window yet, the tabs are
    // still built but nothing shows them.
    if (!windows.empty()) {
        windows.front()->setRootViewController(tabBarController);
        windows.front()->makeKeyAndVisible();
    }
}

template <typename View>
std::shared_ptr<UIImage> AppDelegate::renderTabImage(std::string_view interfaceName, double balance) {
    return renderView(*tabImageView<View>(interfaceName, balance));
}

// Only the file's first top-level object counts: an empty file, or a first object of another
// class, stops the process with a message naming the file. The delegate is passed as the file's
// owner.
template <typename View>
std::shared_ptr<View> AppDelegate::tabImageView(std::string_view interfaceName, double balance) {
    auto objects = UINib::loadNibNamed(interfaceName, shared_from_this());
    auto view = objects.empty() ? nullptr : std::dynamic_pointer_cast<View>(objects.front());
    if (!view)
        platform::fatalAt(objects.empty() ? "" : objects.front()->origin(),
                          "interface file '" + std::string(interfaceName) + "' does not hold a " +
                              View::staticClassInfo().name() + " first");
    auto label = requiredOutlet(*view, view->lblAmmount, "lblAmmount");
    // Cents are cut off before shortening: 1234.56 becomes 1234 and shows as "$1.2K".
    label->setText("$" + abbreviatedAmount(saturatingWholeDollars(balance)));
    return view;
}

// The image takes the view's size from its bounds, as loaded from the interface file.
std::shared_ptr<UIImage> AppDelegate::renderView(UIView& view) {
    UIGraphicsImageRenderer renderer(view.bounds().size);
    return renderer.image([&](platform::GraphicsContext& context) { view.drawHierarchy(context); });
}

// The template bodies are in this file alone, so other files link only against the instantiations
// named here. Another icon view class needs its own pair of lines.
template std::shared_ptr<UIImage> AppDelegate::renderTabImage<TabImageNView>(std::string_view, double);
template std::shared_ptr<UIImage> AppDelegate::renderTabImage<TabImageSView>(std::string_view, double);
template std::shared_ptr<TabImageNView> AppDelegate::tabImageView<TabImageNView>(std::string_view, double);
template std::shared_ptr<TabImageSView> AppDelegate::tabImageView<TabImageSView>(std::string_view, double);

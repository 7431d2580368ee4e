// What the wallet holds true after every event of the monkey (platform/automation/Monkey.h):
// the balance is a real amount, it equals a ledger of the money the app itself reports moving,
// and home, when it shows, shows that balance in its row and on its tab.

#include "amount/amount_text.h"
#include "app/AppDelegate.h"
#include "platform/automation/Monkey.h"
#include "platform/automation/ViewDump.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UINavigationController.h"
#include "screens/home/CellHome.h"
#include "screens/home/HomeVC.h"

#include <cmath>
#include <cstdio>

namespace {

// The ledger adds the same amounts in the same order as the balance does, so the two agree to
// the last bit; the tolerance only keeps the check honest about doubles.
constexpr double kLedgerTolerance = 1e-9;

std::string dollars(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class WalletChecks : public platform::MonkeyChecks {
public:
    void appDidLaunch() override {
        m_ledger = AppDelegate::shared().ammount;
        AppDelegate::shared().moneyMoved = [this](double amount) { m_ledger += amount; };
    }

    std::string check() override {
        AppDelegate& app = AppDelegate::shared();
        double balance = app.ammount;
        if (!std::isfinite(balance))
            return "balance: it is not a number of dollars (" + dollars(balance) + ")";
        if (balance < 0) return "balance: it is negative (" + dollars(balance) + ")";
        if (balance > largestAmount)
            return "balance: it is above the largest amount (" + dollars(balance) + ")";
        if (std::abs(balance - m_ledger) > kLedgerTolerance)
            return "ledger: the balance " + dollars(balance) + " is not the money moved, " +
                   dollars(m_ledger);
        return homeCheck(app, balance);
    }

private:
    // Home, shown and settled, shows the balance in its row and on its tab's icon.
    static std::string homeCheck(AppDelegate& app, double balance) {
        auto tabs = app.tabBarController;
        if (!tabs || tabs->presentedViewController() || tabs->selectedIndex() != 0 ||
            platform::TransitionCoordinator::shared().isTransitionRunning())
            return {};
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabs->selectedViewController());
        auto home = navigation ? std::dynamic_pointer_cast<HomeVC>(navigation->topViewController()) : nullptr;
        if (!home) return {};
        std::string expected = HomeVC::balanceText();
        if (auto table = home->uitable.lock())
            if (auto cell = std::dynamic_pointer_cast<CellHome>(table->cellForRowAtIndexPath({0, 0})))
                if (auto label = cell->labelBalance.lock(); label && label->text() != expected)
                    return "home: the balance row shows " + label->text().value_or("nothing") + ", not " +
                           expected;
        std::string icon = balance > 0 ? "$" + abbreviatedAmount(saturatingWholeDollars(balance)) : "Group 9";
        std::string shown = platform::imageDescription(home->tabBarItem()->image());
        if (shown != icon) return "home: the tab icon shows " + shown + ", not " + icon;
        return {};
    }

    double m_ledger = 0;
};

[[maybe_unused]] const bool registered =
    (platform::setMonkeyChecks([] { return std::make_unique<WalletChecks>(); }), true);

} // namespace

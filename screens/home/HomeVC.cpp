#include "screens/home/HomeVC.h"

#include "amount/amount_text.h"
#include "amount/fault_switches.h"
#include "app/AppDelegate.h"
#include "platform/ui/ClassRegistry.h"
#include "screens/addcash/AddCashVC.h"
#include "screens/cashout/CashOutVC.h"
#include "screens/cashout/SetSlideAmmountVC.h"
#include "screens/home/CellHome.h"
#include "screens/screen_support.h"

#include <algorithm>
#include <cmath>

ORVALO_REGISTER_CLASS(HomeVC, UIViewController) {
    c.outlet("uitable", &HomeVC::uitable);
    c.action("addCashBtnAction:", &HomeVC::addCashBtnAction);
    c.action("btnCashOutAction:", &HomeVC::btnCashOutAction);
    c.action("btnARAction:", &HomeVC::btnARAction);
}

// The three lists are parallel: row n of the last section takes entry n from each. The row count
// comes from arrTitle alone, so an entry must be added to or removed from all three together.
HomeVC::HomeVC() {
    arrImage = {"Paper", "Deposit-1", "Deposit", "TRansfer"};
    arrTitle = {"Paper Money", "Recurring Deposits", "Direct Deposit", "Bank Transfers"};
    arrAboutTitle = {"Deposit at a nearby location", "Add from your debit card",
                     "Get paid up to 2 days faster", "Send from another account"};
}

long HomeVC::numberOfSectionsInTableView(UITableView&) {
    return 4;
}

long HomeVC::numberOfRowsInSection(UITableView&, long section) {
    return section == 3 ? static_cast<long>(arrTitle.size()) : 1;
}

std::shared_ptr<UITableViewCell> HomeVC::cellForRowAtIndexPath(UITableView& tableView,
                                                               const NSIndexPath& indexPath) {
    static const char* const identifiers[] = {"CellCash", "CellFunction", "CellHeader", "CellMore"};
    // The section number selects the prototype, and the cap at 3 keeps the lookup inside the
    // array.
    const char* identifier = identifiers[std::min<long>(indexPath.section, 3)];
    auto cell = dequeueCell<CellHome>(tableView, identifier, indexPath);

    if (indexPath.section == 0) {
        requiredOutlet(*cell, cell->labelBalance, "labelBalance")->setText(balanceText());
    } else if (indexPath.section == 3) {
        // Sections 1 and 2 are shown as their prototypes define them; only the balance and these
        // rows get content from code. at() throws if one of the lists is shorter than arrTitle.
        auto row = static_cast<size_t>(indexPath.row);
        requiredOutlet(*cell, cell->lblTitle, "lblTitle")->setText(arrTitle.at(row));
        requiredOutlet(*cell, cell->lblAboutTitle, "lblAboutTitle")->setText(arrAboutTitle.at(row));
        requiredOutlet(*cell, cell->imgTitlke, "imgTitlke")->setImage(UIImage::imageNamed(arrImage.at(row)));
    }
    return cell;
}

void HomeVC::addCashBtnAction(const std::shared_ptr<NSObject>&) {
    auto sheet = instantiateScreen<AddCashVC>("AddCashVC");
    sheet->completion = [self = sharedAs<HomeVC>()] { self->dismissAndRefresh(); };
    sheet->setModalPresentationStyle(UIModalPresentationStyle::popover);
    presentViewController(sheet, true);
}

void HomeVC::btnCashOutAction(const std::shared_ptr<NSObject>&) {
    // With nothing to cash out the sheet does not open; the negated test covers zero, negative and
    // NaN balances alike.
    if (!(AppDelegate::shared().ammount > 0)) return;
    auto slider = instantiateScreen<SetSlideAmmountVC>("SetSlideAmmountVC");
    slider->completion = [self = sharedAs<HomeVC>()] { self->dismissAndRefresh(); };
    slider->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    presentViewController(slider, true);
}

// The details sheet moves no money, so it is given no completion and the table is not reloaded
// after it.
void HomeVC::btnARAction(const std::shared_ptr<NSObject>&) {
    auto details = instantiateScreen<CashOutVC>("CashOutVC");
    details->setModalPresentationStyle(UIModalPresentationStyle::popover);
    presentViewController(details, true);
}

// The refresh runs from the dismissal's own completion, so the tab bar is not rebuilt while sheets
// are still on screen.
void HomeVC::dismissAndRefresh() {
    dismissViewControllerAnimated(true, [self = sharedAs<HomeVC>()] { self->refreshAfterFlow(); });
}

void HomeVC::refreshAfterFlow() {
    AppDelegate& delegate = AppDelegate::shared();
    if (!ORVALO_FAULT(TabIconStale)) delegate.setupTabBar(delegate.ammount);
    requiredOutlet(*this, uitable, "uitable")->reloadData();
}

std::string HomeVC::balanceText() {
    double balance = AppDelegate::shared().ammount;
    if (!(balance > 0)) return "$0.00";
    double cents = ORVALO_FAULT(HomeWholeDollars) ? std::trunc(balance) : roundedToCents(balance);
    std::string text = "$" + groupedText(cents);
    switch (decimalPlaces(cents)) {
    case 0:
        return text + ".00";
    case 1:
        return text + "0";
    default:
        return text;
    }
}

#pragma once

// The home tab: the balance, the cash actions and the ways to add money. It opens the add-cash
// and cash-out flows with dismissAndRefresh as their completion, so that a finished flow closes
// as a whole and the tab bar is rebuilt for the new balance.

#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class HomeVC : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    ORVALO_CLASS(HomeVC)
public:
    HomeVC();

    std::weak_ptr<UITableView> uitable;
    std::vector<std::string> arrImage;
    std::vector<std::string> arrTitle;
    std::vector<std::string> arrAboutTitle;

    long numberOfSectionsInTableView(UITableView& tableView) override;
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;

    void addCashBtnAction(const std::shared_ptr<NSObject>& sender);
    void btnCashOutAction(const std::shared_ptr<NSObject>& sender);
    void btnARAction(const std::shared_ptr<NSObject>& sender);

    void dismissAndRefresh();
    void refreshAfterFlow();

    // The balance row's text: always two decimals, "$0.00" unless the balance is positive.
    static std::string balanceText();
};

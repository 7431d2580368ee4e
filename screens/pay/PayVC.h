#pragma once

// The recipient picker: the amount being paid, a field that searches the contacts and lists the
// chosen names, the contact list, the payment method toggles and the pay button, which opens the
// payment message. Paying checks nothing and never touches the balance.

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "screens/pay/Contacts.h"

#include <memory>
#include <string>
#include <vector>

class PayVC : public UIViewController,
              public UITableViewDataSource,
              public UITableViewDelegate,
              public UITextFieldDelegate {
    ORVALO_CLASS(PayVC)
public:
    PayVC();

    std::weak_ptr<UILabel> lblPrice;
    std::weak_ptr<UITextField> tfTO;
    std::weak_ptr<UIButton> btnCash;
    std::weak_ptr<UIButton> btnBitcoin;
    std::weak_ptr<UITableView> tblContact;
    std::weak_ptr<UIView> vweNoResult;
    std::string price;
    std::string updatedText;
    std::vector<std::string> nameSelected;
    std::vector<Contacts> arrData;
    std::vector<Contacts> arrSearch;

    static constexpr const char* candidatePhone = "(897) 345-6567";
    static constexpr CGFloat rowHeight = 75.0;

    void viewDidLoad() override;
    void btnCrossAction();
    void btnPayAction();
    void btnCashAction();
    void btnBitcoinAction();

    long numberOfSectionsInTableView(UITableView& tableView) override;
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView& tableView,
                                                   const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool shouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                       const std::string& string) override;

private:
    // Shows the whole current list (matches, or every contact) instead of the no-result view.
    void showList();
    static void styleMethod(UIButton& button, bool chosen);
};

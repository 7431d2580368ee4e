#pragma once

// The dollar tab: an amount typed on the keypad, and a pay button that opens the recipient
// picker with it over the tab bar. The tab never touches the balance.

#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <memory>

class DollerVC : public UIViewController {
    ORVALO_CLASS(DollerVC)
public:
    std::weak_ptr<UILabel> lblAmount;

    void viewDidLoad() override;
    void btnNumberActionWithSender(const std::shared_ptr<NSObject>& sender);
    void btnPayAction();
};

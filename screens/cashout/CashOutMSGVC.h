#pragma once

// The last screen of a cash-out: it names the amount deposited to the bank. Either of its
// buttons ends the flow through completion.

#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

class CashOutMSGVC : public UIViewController {
    ORVALO_CLASS(CashOutMSGVC)
public:
    std::weak_ptr<UILabel> lblAmmount;
    std::function<void()> completion;
    std::string ammount;

    void viewDidLoad() override;
    void btnAddAction(const std::shared_ptr<NSObject>& sender);
    // The money has already moved, so closing this screen ends the flow as btnAddAction: does,
    // rather than uncovering a loader with nothing left to show.
    void btnCrossAction(const std::shared_ptr<NSObject>& sender);
};

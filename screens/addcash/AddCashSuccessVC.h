#pragma once

// The last screen of the add-cash flow: it names the amount added. Its add button and its
// close button both end the flow through completion.

#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

class AddCashSuccessVC : public UIViewController {
    ORVALO_CLASS(AddCashSuccessVC)
public:
    std::weak_ptr<UILabel> lblAmmount;
    std::function<void()> completion;
    std::string ammount;

    void viewDidLoad() override;
    void btnAddAction(const std::shared_ptr<NSObject>& sender);
    // The money has already moved, so closing this screen ends the flow as btnAddAction: does,
    // rather than uncovering a loader with nothing left to show; without a flow to end it closes
    // this screen alone.
    void btnCrossAction(const std::shared_ptr<NSObject>& sender);
};

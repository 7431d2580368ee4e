#pragma once

// The last screen of the add-cash flow: it names the amount added. Its add button ends the
// flow through completion; its close button closes this screen alone.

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
    void btnCrossAction(const std::shared_ptr<NSObject>& sender);
};

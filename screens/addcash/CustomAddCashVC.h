#pragma once

// The keypad sheet for a custom amount: the typed amount lives in lblAmount, and add raises the
// balance by it and opens the loader.

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>

class CustomAddCashVC : public UIViewController {
    ORVALO_CLASS(CustomAddCashVC)
public:
    std::weak_ptr<UILabel> lblAmount;
    std::weak_ptr<UIButton> btnCross;
    std::function<void()> completion;

    void viewDidLoad() override;
    void btnNumberActionWithSender(const std::shared_ptr<NSObject>& sender);
    void btnCrossAction();
    void btnAddAction();
    void btnPayAction();

private:
    std::function<void()> forwarder();
};

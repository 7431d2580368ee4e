#pragma once

// The account details sheet. Its content is the storyboard's; the code only draws the two copy
// buttons' icon in the accent green and closes the sheet.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIViewController.h"

#include <memory>

class CashOutVC : public UIViewController {
    ORVALO_CLASS(CashOutVC)
public:
    std::weak_ptr<UIButton> btnCopyR;
    std::weak_ptr<UIButton> btnCopyA;

    void viewDidLoad() override;
    void btnBarAction(const std::shared_ptr<NSObject>& sender);
    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
};

#pragma once

// The last screen of the pay flow: an activity indicator for two seconds, then the message. Its
// back action returns to the recipient picker.

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIViewController.h"

#include <memory>

class MessageVC : public UIViewController {
    ORVALO_CLASS(MessageVC)
public:
    std::weak_ptr<UIView> lblMessage;
    std::weak_ptr<UIActivityIndicatorView> indicator;

    static constexpr double revealDelay = 2.0;

    void viewDidLoad() override;
    void btnCrossAction();
};

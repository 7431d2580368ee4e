#pragma once

// FIXME: a stand-in for the cash-out slider sheet, so that the home screen's cash-out action
// opens something; it only closes. The slider, its amount and the deposit popup replace it.

#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>

class SetSlideAmmountVC : public UIViewController {
    ORVALO_CLASS(SetSlideAmmountVC)
public:
    std::function<void()> completion;

    void btnBarAction(const std::shared_ptr<NSObject>& sender);
};

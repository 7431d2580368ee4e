#pragma once

// The activity tab. Its content is the storyboard's; the code puts a magnifier in its search
// field.

#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

#include <memory>

class ClockVC : public UIViewController {
    ORVALO_CLASS(ClockVC)
public:
    std::weak_ptr<UITextField> tfsearch;

    void viewDidLoad() override;
};

#include "screens/cashout/SetSlideAmmountVC.h"

#include "amount/amount_text.h"
#include "platform/ui/ClassRegistry.h"
#include "screens/cashout/COConfirmationPOPUPVC.h"
#include "screens/screen_support.h"

#include <cmath>

ORVALO_REGISTER_CLASS(SetSlideAmmountVC, UIViewController) {
    c.outlet("slider", &SetSlideAmmountVC::slider);
    c.outlet("lblAmmount", &SetSlideAmmountVC::lblAmmount);
    c.outlet("lblavailable", &SetSlideAmmountVC::lblavailable);
    c.action("sliderChange:", &SetSlideAmmountVC::sliderChange);
    c.action("btnAddAction:", &SetSlideAmmountVC::btnAddAction);
    c.action("btnBarAction:", &SetSlideAmmountVC::btnBarAction);
}

void SetSlideAmmountVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    double available = roundedToCents(AppDelegate::shared().ammount);
    requiredOutlet(*this, lblavailable, "lblavailable")->setText("$" + groupedText(available) + " AVAILABLE");
    auto amountSlider = requiredOutlet(*this, slider, "slider");
    amountSlider->setMaximumValue(available);
    amountSlider->setValue(available);
    // An arrow key moves the slider by one snap, as a drag that far would.
    amountSlider->setStepValue(step);
    requiredOutlet(*this, lblAmmount, "lblAmmount")->setText("$" + groupedText(available));
}

void SetSlideAmmountVC::sliderChange(const std::shared_ptr<NSObject>& sender) {
    auto moved = std::dynamic_pointer_cast<UISlider>(sender);
    if (!moved) platform::fatal("sliderChange: was sent without a slider");
    double snapped = std::round(moved->value() / step) * step;
    moved->setValue(snapped, false);

    double balance = AppDelegate::shared().ammount;
    std::int64_t chosen = saturatingWholeDollars(requiredOutlet(*this, slider, "slider")->value());
    std::int64_t whole = saturatingWholeDollars(balance);
    auto label = requiredOutlet(*this, lblAmmount, "lblAmmount");
    if (chosen == whole)
        label->setText("$" + groupedText(roundedToCents(balance)));
    else
        label->setText("$" + groupedText(chosen));
}

void SetSlideAmmountVC::btnAddAction(const std::shared_ptr<NSObject>&) {
    auto amountSlider = requiredOutlet(*this, slider, "slider");
    if (!(roundedToCents(amountSlider->value()) > 0)) return;
    auto popup = instantiateScreen<COConfirmationPOPUPVC>("COConfirmationPOPUPVC");
    popup->ammount = requiredOutlet(*this, lblAmmount, "lblAmmount")->text().value_or("");
    popup->completion = [self = sharedAs<SetSlideAmmountVC>()] {
        self->dismissViewControllerAnimated(true, [self] {
            if (self->completion) self->completion();
        });
    };
    popup->setModalPresentationStyle(UIModalPresentationStyle::popover);
    presentViewController(popup, true);
}

void SetSlideAmmountVC::btnBarAction(const std::shared_ptr<NSObject>&) {
    dismissViewControllerAnimated(true);
}

void SetSlideAmmountVC::touchesBegan(const UITouchSet& touches, const UIEvent*) {
    if (touchesBeginOnBackdrop(*this, touches)) dismissViewControllerAnimated(true);
}

/*
 * Fills its label from ammount once, when the view loads, so the opener must set ammount before
 * presenting the screen. Ending the flow runs completion first and then dismisses this screen.
 */
#include "screens/addcash/AddCashSuccessVC.h"

#include "platform/ui/ClassRegistry.h"
#include "screens/screen_support.h"

ORVALO_REGISTER_CLASS(AddCashSuccessVC, UIViewController) {
    c.outlet("lblAmmount", &AddCashSuccessVC::lblAmmount);
    c.action("btnAddAction:", &AddCashSuccessVC::btnAddAction);
    c.action("btnCrossAction:", &AddCashSuccessVC::btnCrossAction);
}

void AddCashSuccessVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    requiredOutlet(*this, lblAmmount, "lblAmmount")->setText("You added " + ammount + " to your Orvalo");
}

void AddCashSuccessVC::btnAddAction(const std::shared_ptr<NSObject>&) {
    // Without a completion this button does nothing and the screen stays up; btnCrossAction is the
    // one that still closes it.
    if (!completion) return;
    completion();
    dismissViewControllerAnimated(true);
}

void AddCashSuccessVC::btnCrossAction(const std::shared_ptr<NSObject>&) {
    if (completion) completion();
    dismissViewControllerAnimated(true);
}

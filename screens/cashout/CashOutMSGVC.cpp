/*
 * Builds its sentence from ammount when the view loads, so the opener must set that first. Either
 * button then runs completion, if there is one, and dismisses the screen.
 */
#include "screens/cashout/CashOutMSGVC.h"

#include "platform/ui/ClassRegistry.h"
#include "screens/screen_support.h"

ORVALO_REGISTER_CLASS(CashOutMSGVC, UIViewController) {
    c.outlet("lblAmmount", &CashOutMSGVC::lblAmmount);
    c.action("btnAddAction:", &CashOutMSGVC::btnAddAction);
    c.action("btnCrossAction:", &CashOutMSGVC::btnCrossAction);
}

void CashOutMSGVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    requiredOutlet(*this, lblAmmount, "lblAmmount")
        ->setText(ammount + " was instantly deposited to your bank account");
}

void CashOutMSGVC::btnAddAction(const std::shared_ptr<NSObject>&) {
    if (completion) completion();
    dismissViewControllerAnimated(true);
}

// Delegates so that both buttons keep ending the flow in the same way.
void CashOutMSGVC::btnCrossAction(const std::shared_ptr<NSObject>& sender) {
    btnAddAction(sender);
}

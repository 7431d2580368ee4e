/*
 * Starts the amount at "$0", hands each key press to the shared keypad code and, on pay, passes
 * the typed text to a new recipient picker. The amount is kept in the label alone, so pay reads
 * back what the keypad last wrote there.
 */
#include "screens/pay/DollerVC.h"

#include "amount/amount_text.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UINavigationController.h"
#include "screens/keypad_support.h"
#include "screens/pay/PayVC.h"
#include "screens/screen_support.h"

ORVALO_REGISTER_CLASS(DollerVC, UIViewController) {
    c.outlet("lblAmount", &DollerVC::lblAmount);
    c.action("btnNumberActionWithSender:", &DollerVC::btnNumberActionWithSender);
    c.action("btnPayAction", &DollerVC::btnPayAction);
}

void DollerVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    requiredOutlet(*this, lblAmount, "lblAmount")->setText("$0");
}

void DollerVC::btnNumberActionWithSender(const std::shared_ptr<NSObject>& sender) {
    pressAmountKey(*requiredOutlet(*this, lblAmount, "lblAmount"), senderTag(sender));
}

void DollerVC::btnPayAction() {
    std::string typed = requiredOutlet(*this, lblAmount, "lblAmount")->text().value_or("");
    // An amount that reads as nothing but zero pays nobody; an unreadable one still opens the
    // picker, which shows it as it stands.
    if (readAmountText(typed) == 0.0) return;
    auto picker = instantiateScreen<PayVC>("PayVC");
    picker->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    // Must be set before the picker is presented, because its viewDidLoad copies price into the
    // label.
    picker->price = typed;
    // The picker needs a navigation stack of its own to push the message screen onto.
    auto stack = UINavigationController::create(picker);
    stack->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    if (auto navigation = navigationController()) navigation->presentViewController(stack, true);
}

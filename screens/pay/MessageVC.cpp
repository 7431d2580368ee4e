/*
 * Hides the message and starts the indicator when the view loads, then swaps the two from a
 * delayed block on the main queue.
 */
#include "screens/pay/MessageVC.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UINavigationController.h"
#include "screens/screen_support.h"

ORVALO_REGISTER_CLASS(MessageVC, UIViewController) {
    c.outlet("lblMessage", &MessageVC::lblMessage);
    c.outlet("indicator", &MessageVC::indicator);
    c.action("btnCrossAction", &MessageVC::btnCrossAction);
}

void MessageVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    requiredOutlet(*this, lblMessage, "lblMessage")->setHidden(true);
    requiredOutlet(*this, indicator, "indicator")->startAnimating();
    // The block holds a strong reference, so a screen popped before the delay ends stays alive
    // until the block has used its outlets.
    platform::DispatchQueue::main().asyncAfter(revealDelay, [self = sharedAs<MessageVC>()] {
        requiredOutlet(*self, self->indicator, "indicator")->stopAnimating();
        requiredOutlet(*self, self->lblMessage, "lblMessage")->setHidden(false);
    });
}

void MessageVC::btnCrossAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

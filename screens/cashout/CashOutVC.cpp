/*
 * Tints the two copy icons when the view loads and otherwise only handles closing, by the bar
 * button or a touch on the backdrop. It has no completion to call, since nothing here changes the
 * balance.
 */
#include "screens/cashout/CashOutVC.h"

#include "platform/ui/ClassRegistry.h"
#include "screens/screen_support.h"

ORVALO_REGISTER_CLASS(CashOutVC, UIViewController) {
    c.outlet("btnCopyR", &CashOutVC::btnCopyR);
    c.outlet("btnCopyA", &CashOutVC::btnCopyA);
    c.action("btnBarAction:", &CashOutVC::btnBarAction);
}

void CashOutVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTintedImage(*requiredOutlet(*this, btnCopyR, "btnCopyR"), "copyIcon", accentGreen);
    setTintedImage(*requiredOutlet(*this, btnCopyA, "btnCopyA"), "copyIcon", accentGreen);
}

void CashOutVC::btnBarAction(const std::shared_ptr<NSObject>&) {
    dismissViewControllerAnimated(true);
}

void CashOutVC::touchesBegan(const UITouchSet& touches, const UIEvent*) {
    if (touchesBeginOnBackdrop(*this, touches)) dismissViewControllerAnimated(true);
}

#include "screens/addcash/CustomAddCashVC.h"

#include "amount/amount_text.h"
#include "amount/fault_switches.h"
#include "platform/ui/ClassRegistry.h"
#include "screens/addcash/AddLoaderVC.h"
#include "screens/keypad_support.h"
#include "screens/screen_support.h"
#include "viewkit/shake.h"

ORVALO_REGISTER_CLASS(CustomAddCashVC, UIViewController) {
    c.outlet("lblAmount", &CustomAddCashVC::lblAmount);
    c.outlet("btnCross", &CustomAddCashVC::btnCross);
    c.action("btnNumberActionWithSender:", &CustomAddCashVC::btnNumberActionWithSender);
    c.action("btnCrossAction", &CustomAddCashVC::btnCrossAction);
    c.action("btnAddAction", &CustomAddCashVC::btnAddAction);
    c.action("btnPayAction", &CustomAddCashVC::btnPayAction);
}

void CustomAddCashVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto cross = requiredOutlet(*this, btnCross, "btnCross");
    setTintedImage(*cross, "cross_icon", UIColor(86 / 255.0, 187 / 255.0, 85 / 255.0, 1.0));
    requiredOutlet(*this, lblAmount, "lblAmount")->setText("$0");
}

void CustomAddCashVC::btnNumberActionWithSender(const std::shared_ptr<NSObject>& sender) {
    pressAmountKey(*requiredOutlet(*this, lblAmount, "lblAmount"), senderTag(sender));
}

void CustomAddCashVC::btnCrossAction() {
    dismissViewControllerAnimated(true);
}

void CustomAddCashVC::btnAddAction() {
    auto label = requiredOutlet(*this, lblAmount, "lblAmount");
    std::string text = label->text().value_or("");
    if (text == "$0") return;
    double value = amountFromText(text);
    AppDelegate& delegate = AppDelegate::shared();
    if (!staysWithinLargestAmount(delegate.ammount, value)) {
        shakeView(*label);
        return;
    }
    for (int adds = ORVALO_FAULT(AddDoubled) ? 2 : 1; adds > 0; --adds) {
        delegate.ammount += value;
        delegate.noteMoneyMoved(value);
    }

    auto loader = instantiateScreen<AddLoaderVC>("AddLoaderVC");
    loader->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    // Cents are shown with two digits: a typed $12.5 is handed on as $12.50. The typed digits
    // decide, not the value, so a typed $12.50 stays as it is.
    loader->ammount = digitsAfterPoint(text) == 1 ? text + "0" : text;
    loader->completion = forwarder();
    presentViewController(loader, true);
}

// The sheet is only ever opened from the add-cash sheet, outside any navigation controller,
// so there is nowhere to show a recipient picker from.
void CustomAddCashVC::btnPayAction() {}

std::function<void()> CustomAddCashVC::forwarder() {
    return [self = sharedAs<CustomAddCashVC>()] {
        if (self->completion) self->completion();
    };
}

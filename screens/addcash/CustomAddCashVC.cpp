#include "screens/addcash/CustomAddCashVC.h"

#include "amount/AmountKeypad.h"
#include "amount/amount_text.h"
#include "platform/ui/ClassRegistry.h"
#include "screens/addcash/AddLoaderVC.h"
#include "screens/screen_support.h"

#include <cmath>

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
    auto cross = requiredOutlet(btnCross, "CustomAddCashVC.btnCross");
    setTintedImage(*cross, "cross_icon", UIColor(86 / 255.0, 187 / 255.0, 85 / 255.0, 1.0));
    requiredOutlet(lblAmount, "CustomAddCashVC.lblAmount")->setText("$0");
}

void CustomAddCashVC::btnNumberActionWithSender(const std::shared_ptr<NSObject>& sender) {
    auto label = requiredOutlet(lblAmount, "CustomAddCashVC.lblAmount");
    if (auto text = AmountKeypad::applyKey(label->text().value_or(""), static_cast<int>(senderTag(sender))))
        label->setText(*text);
}

void CustomAddCashVC::btnCrossAction() {
    dismissViewControllerAnimated(true);
}

void CustomAddCashVC::btnAddAction() {
    std::string text = requiredOutlet(lblAmount, "CustomAddCashVC.lblAmount")->text().value_or("");
    if (text == "$0") return;
    double value = amountFromText(text);
    // Two amounts near the top of the double range add up to infinity; such a sum is refused
    // like "$0", rather than claimed as added.
    double balance = AppDelegate::shared().ammount + value;
    if (!std::isfinite(balance)) return;
    AppDelegate::shared().ammount = balance;

    auto loader = instantiateScreen<AddLoaderVC>("AddLoaderVC");
    loader->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    loader->ammount = decimalPlaces(value) == 1 ? text + "0" : text;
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

#include "screens/cashout/SetSlideAmmountVC.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(SetSlideAmmountVC, UIViewController) {
    c.action("btnBarAction:", &SetSlideAmmountVC::btnBarAction);
}

void SetSlideAmmountVC::btnBarAction(const std::shared_ptr<NSObject>&) {
    dismissViewControllerAnimated(true);
}

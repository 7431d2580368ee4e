#include "screens/addcash/AddLoaderVC.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ClassRegistry.h"
#include "screens/addcash/AddCashSuccessVC.h"
#include "screens/screen_support.h"

ORVALO_REGISTER_CLASS(AddLoaderVC, UIViewController) {
    c.outlet("spinnerView", &AddLoaderVC::spinnerView);
}

void AddLoaderVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto spinner = requiredOutlet(spinnerView, "AddLoaderVC.spinnerView");
    spinner->circleLayer()->setLineWidth(5.0);
    spinner->circleLayer()->setStrokeColor(accentGreen);
    spinner->beginSpinning();
    platform::DispatchQueue::main().asyncAfter(resultDelay,
                                               [self = sharedAs<AddLoaderVC>()] { self->showResult(); });
}

void AddLoaderVC::showResult() {
    // FIXME: the cash-out message screen arrives with the cash-out flow, which is the only
    // opener that sets isFromCashOut.
    if (isFromCashOut) platform::fatal("AddLoaderVC: there is no cash-out message screen yet");
    auto result = instantiateScreen<AddCashSuccessVC>("AddCashSuccessVC");
    result->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    result->ammount = ammount;
    result->completion = [self = sharedAs<AddLoaderVC>()] { self->finishFlow(); };
    presentViewController(result, true);
}

void AddLoaderVC::finishFlow() {
    m_flowFinished = true;
    if (completion) completion();
    dismissViewControllerAnimated(true);
}

void AddLoaderVC::resultDidClose() {
    if (m_flowFinished || presentedViewController() || isBeingDismissed()) return;
    dismissViewControllerAnimated(true);
}

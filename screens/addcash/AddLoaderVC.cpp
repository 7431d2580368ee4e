/*
 * Spins for resultDelay seconds, then presents one of two result screens, chosen by isFromCashOut.
 * The opener sets ammount, completion and isFromCashOut beforehand; the amount text is passed on
 * to the result, whose buttons come back through finishFlow.
 */
#include "screens/addcash/AddLoaderVC.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ClassRegistry.h"
#include "screens/addcash/AddCashSuccessVC.h"
#include "screens/cashout/CashOutMSGVC.h"
#include "screens/screen_support.h"

ORVALO_REGISTER_CLASS(AddLoaderVC, UIViewController) {
    c.outlet("spinnerView", &AddLoaderVC::spinnerView);
}

void AddLoaderVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto spinner = requiredOutlet(*this, spinnerView, "spinnerView");
    spinner->circleLayer()->setLineWidth(5.0);
    spinner->circleLayer()->setStrokeColor(accentGreen);
    spinner->beginSpinning();
    // The wait is a plain timer that no work depends on: the openers change the balance before
    // they present this screen.
    platform::DispatchQueue::main().asyncAfter(resultDelay,
                                               [self = sharedAs<AddLoaderVC>()] { self->showResult(); });
}

void AddLoaderVC::showResult() {
    if (isFromCashOut)
        presentResult<CashOutMSGVC>("CashOutMSGVC");
    else
        presentResult<AddCashSuccessVC>("AddCashSuccessVC");
}

// Result can be any screen with ammount and completion members, so the two result classes need no
// common interface for them.
template <typename Result> void AddLoaderVC::presentResult(std::string_view identifier) {
    auto result = instantiateScreen<Result>(identifier);
    result->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    result->ammount = ammount;
    result->completion = [self = sharedAs<AddLoaderVC>()] { self->finishFlow(); };
    presentViewController(result, true);
}

void AddLoaderVC::finishFlow() {
    if (completion) completion();
    dismissViewControllerAnimated(true);
}

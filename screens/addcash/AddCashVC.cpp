/*
 * Starts an add-cash flow from the button pressed, told apart by its tag. A preset is checked
 * against the largest amount, added to the app's shared balance and passed to the loader as text,
 * while the custom choice opens a further sheet and changes no balance here. Either screen gets a
 * completion that calls this sheet's own, so the end of the flow travels back through it.
 */
#include "screens/addcash/AddCashVC.h"

#include "amount/amount_text.h"
#include "amount/fault_switches.h"
#include "app/AppDelegate.h"
#include "platform/ui/ClassRegistry.h"
#include "screens/addcash/AddLoaderVC.h"
#include "screens/addcash/CustomAddCashVC.h"
#include "screens/screen_support.h"
#include "viewkit/shake.h"

#include <array>

ORVALO_REGISTER_CLASS(AddCashVC, UIViewController) {
    c.action("btnAmmountAction:", &AddCashVC::btnAmmountAction);
    c.action("btnBarAction:", &AddCashVC::btnBarAction);
    c.action("btnAddAction:", &AddCashVC::btnAddAction);
}

namespace {

struct Preset {
    double amount;
    const char* text;
};

// Indexed by the preset buttons' tags.
constexpr std::array<Preset, 5> presets{
    {{10.0, "$10"}, {25.0, "$25"}, {50.0, "$50"}, {100.0, "$100"}, {200.0, "$200"}}};

} // namespace

void AddCashVC::viewDidLoad() {
    UIViewController::viewDidLoad();
}

void AddCashVC::btnAmmountAction(const std::shared_ptr<NSObject>& sender) {
    long tag = senderTag(sender);
    // Must come before the preset lookup: the custom tag, 5, is one past the last preset index.
    if (tag == customTag) {
        auto custom = instantiateScreen<CustomAddCashVC>("CustomAddCashVC");
        custom->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
        custom->completion = forwarder();
        presentViewController(custom, true);
        return;
    }

    const Preset* preset =
        tag >= 0 && tag < static_cast<long>(presets.size()) ? &presets[static_cast<size_t>(tag)] : nullptr;
    // Checked before anything changes, so a refused preset leaves the balance alone and the sheet
    // open, with only the button shaking.
    if (preset && !staysWithinLargestAmount(AppDelegate::shared().ammount, preset->amount)) {
        if (auto button = std::dynamic_pointer_cast<UIView>(sender)) shakeView(*button);
        return;
    }

    auto loader = instantiateScreen<AddLoaderVC>("AddLoaderVC");
    loader->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    if (preset) {
        // With this switch on, the balance stays as it was, yet the loader still shows the amount.
        if (!ORVALO_FAULT(AddLost)) {
            AppDelegate::shared().ammount += preset->amount;
            AppDelegate::shared().noteMoneyMoved(preset->amount);
        }
        loader->ammount = preset->text;
    }
    loader->completion = forwarder();
    // With this switch on, the completion captures the loader that stores it, so the two keep each
    // other alive.
    if (ORVALO_FAULT(LoaderCycle)) loader->completion = [loader, forward = loader->completion] { forward(); };
    presentViewController(loader, true);
}

void AddCashVC::btnBarAction(const std::shared_ptr<NSObject>&) {
    dismissViewControllerAnimated(true);
}

void AddCashVC::btnAddAction(const std::shared_ptr<NSObject>&) {}

void AddCashVC::touchesBegan(const UITouchSet& touches, const UIEvent*) {
    if (touchesBeginOnBackdrop(*this, touches)) dismissViewControllerAnimated(true);
}

// The closure looks up completion when it runs, not when it is made, so a later assignment still
// counts and an empty one does nothing.
std::function<void()> AddCashVC::forwarder() {
    return [self = sharedAs<AddCashVC>()] {
        if (self->completion) self->completion();
    };
}

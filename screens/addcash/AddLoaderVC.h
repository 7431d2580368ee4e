#pragma once

// The processing loader between a chosen amount and its result: it spins for 3.0 seconds,
// then presents the result screen (the add-cash success screen, or the cash-out message when a
// cash-out opened it) with the amount text and its own finishFlow as completion.

#include "platform/ui/UIViewController.h"
#include "viewkit/RiloMaterialSpinner.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class AddLoaderVC : public UIViewController {
    ORVALO_CLASS(AddLoaderVC)
public:
    std::weak_ptr<RiloMaterialSpinner> spinnerView;
    std::function<void()> completion;
    std::string ammount;
    bool isFromCashOut = false;

    static constexpr double resultDelay = 3.0;

    void viewDidLoad() override;
    void showResult();
    void finishFlow();

private:
    template <typename Result> void presentResult(std::string_view identifier);
};

#pragma once

// The processing loader between a chosen amount and its result: it spins for 3.0 seconds,
// then presents the result screen with the amount text and its own finishFlow as completion.

#include "platform/ui/UIViewController.h"
#include "viewkit/RiloMaterialSpinner.h"

#include <functional>
#include <memory>
#include <string>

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

    // Called by a result screen that closed alone. Nothing is left for the loader to show, so
    // unless its flow has finished it closes too and uncovers the screen it was opened from.
    void resultDidClose();

private:
    bool m_flowFinished = false;
};

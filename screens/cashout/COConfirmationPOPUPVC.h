#pragma once

// The deposit speed popup: a standard deposit, free and due on the weekday three days ahead,
// or an instant one that takes a fee of 1.75 % out of what reaches the bank. Either option
// lowers the balance by the whole amount at once and opens the loader in cash-out mode.

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AddLoaderVC;

class COConfirmationPOPUPVC : public UIViewController {
    ORVALO_CLASS(COConfirmationPOPUPVC)
public:
    std::weak_ptr<UILabel> lblHeaderTitle;
    std::weak_ptr<UILabel> lblFee;
    std::weak_ptr<UIButton> btnStandard;
    std::string ammount;
    std::function<void()> completion;
    // The instant fee in dollars, unrounded.
    double percent = 0;

    static constexpr std::int64_t instantFeeBasisPoints = 175;
    static constexpr double instantFeePercent = instantFeeBasisPoints / 100.0;
    static constexpr int standardDepositDays = 3;

    void viewDidLoad() override;
    void btnStandardAction(const std::shared_ptr<NSObject>& sender);
    void btnInstantAction(const std::shared_ptr<NSObject>& sender);
    void btnBarAction(const std::shared_ptr<NSObject>& sender);
    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void finishFlow();

    // The full weekday name, in the user's locale, of noon in the user's time zone
    // standardDepositDays calendar days from now.
    static std::string standardDayName();

private:
    // Lowers the balance by the whole amount and marks an option as chosen.
    void debit(double amount);
    // The instant fee in whole cents, and what reaches the bank after it: the amount less that fee.
    std::int64_t feeCents() const;
    std::int64_t instantNetCents() const;
    std::shared_ptr<AddLoaderVC> cashOutLoader() const;

    // Once an option is chosen the popup takes no other: a second tap while the loader comes
    // up must not take the money twice.
    bool m_optionChosen = false;
};

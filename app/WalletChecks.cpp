// What the wallet holds true after every event of the monkey (platform/automation/Monkey.h): the
// money adds up in the monkey's own account (WalletModel), kept from what was pressed and what the
// screens said; the balance is a real amount that the account agrees with; and, as a second
// check, it equals a ledger of the money the app itself reports moving.

#include "amount/amount_text.h"
#include "app/AppDelegate.h"
#include "app/WalletModel.h"
#include "platform/automation/Monkey.h"

#include <cmath>

namespace {

// The ledger adds the same amounts in the same order as the balance does, so the two agree to
// the last bit; the tolerance only keeps the check honest about doubles.
constexpr double kLedgerTolerance = 1e-9;

class WalletChecks : public platform::MonkeyChecks {
public:
    void appDidLaunch() override {
        m_ledger = AppDelegate::shared().ammount;
        AppDelegate::shared().moneyMoved = [this](double amount) { m_ledger += amount; };
    }

    void actionWillBeSent(const platform::SentAction& action) override { m_model.actionWillBeSent(action); }
    void stepDidRun(const platform::ShownTexts& shown) override { m_model.stepDidRun(shown); }

    double favour(const platform::ControlOffer& offer) override { return m_model.favour(offer); }

    std::string check() override {
        if (!m_model.failure().empty()) return m_model.failure();
        double balance = AppDelegate::shared().ammount;
        if (!std::isfinite(balance))
            return "balance: it is not a number of dollars (" + std::to_string(balance) + ")";
        if (std::llround(balance * 100) != m_model.balance())
            return "money: the balance is " + WalletModel::dollarsText(balance) +
                   ", but what was added and cashed out leaves " +
                   WalletModel::dollarsText(m_model.balance());
        if (balance < 0) return "balance: it is negative (" + WalletModel::dollarsText(balance) + ")";
        if (balance > largestAmount)
            return "balance: it is above the largest amount (" + WalletModel::dollarsText(balance) + ")";
        if (std::abs(balance - m_ledger) > kLedgerTolerance)
            return "ledger: the balance " + WalletModel::dollarsText(balance) + " is not the money moved, " +
                   WalletModel::dollarsText(m_ledger);
        return {};
    }

private:
    WalletModel m_model;
    double m_ledger = 0;
};

[[maybe_unused]] const bool registeredChecks =
    (platform::setMonkeyChecks([] { return std::make_unique<WalletChecks>(); }), true);

} // namespace

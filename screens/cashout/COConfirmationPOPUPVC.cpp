#include "screens/cashout/COConfirmationPOPUPVC.h"

#include "amount/amount_text.h"
#include "amount/fault_switches.h"
#include "platform/foundation/NSDate.h"
#include "platform/ui/ClassRegistry.h"
#include "screens/addcash/AddLoaderVC.h"
#include "screens/screen_support.h"

#include <cmath>

ORVALO_REGISTER_CLASS(COConfirmationPOPUPVC, UIViewController) {
    c.outlet("lblHeaderTitle", &COConfirmationPOPUPVC::lblHeaderTitle);
    c.outlet("lblFee", &COConfirmationPOPUPVC::lblFee);
    c.outlet("btnStandard", &COConfirmationPOPUPVC::btnStandard);
    c.action("btnStandardAction:", &COConfirmationPOPUPVC::btnStandardAction);
    c.action("btnInstantAction:", &COConfirmationPOPUPVC::btnInstantAction);
    c.action("btnBarAction:", &COConfirmationPOPUPVC::btnBarAction);
}

namespace {

// An amount in dollars and cents: a single decimal gets its trailing zero ($17.50), a whole
// amount shows none ($7).
std::string centsText(double cents) {
    return "$" + groupedText(cents) + (decimalPlaces(cents) == 1 ? "0" : "");
}

} // namespace

void COConfirmationPOPUPVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    requiredOutlet(*this, lblHeaderTitle, "lblHeaderTitle")
        ->setText("How would you like to \ndeposit " + ammount + " to your bank?");
    percent = amountFromText(ammount) / 100 * instantFeePercent;
    requiredOutlet(*this, btnStandard, "btnStandard")
        ->setTitle("Standard (" + standardDayName() + ")", UIControlStateNormal);
    requiredOutlet(*this, lblFee, "lblFee")
        ->setText(centsText(static_cast<double>(feeCents()) / 100) + " FEE");
}

std::int64_t COConfirmationPOPUPVC::feeCents() const {
    return shareOfCents(std::llround(amountFromText(ammount) * 100),
                        ORVALO_FAULT(FeeWrongSize) ? 150 : instantFeeBasisPoints);
}

std::int64_t COConfirmationPOPUPVC::instantNetCents() const {
    std::int64_t cents = std::llround(amountFromText(ammount) * 100);
    if (ORVALO_FAULT(NetDepositWrong)) return cents - cents * instantFeeBasisPoints / 10'000;
    return cents - feeCents();
}

std::string COConfirmationPOPUPVC::standardDayName() {
    auto calendar = platform::NSCalendar::currentCalendar();
    // Days are counted from noon because clock changes usually happen at night, so a shifted hour
    // cannot tip the result into a neighbouring day. If either calendar step yields no date, the
    // name is empty.
    auto noon = calendar.dateBySettingHour(12, 0, 0, platform::NSDate::date());
    auto day = noon ? calendar.dateByAddingDays(standardDepositDays, *noon) : std::nullopt;
    platform::NSDateFormatter formatter;
    formatter.setLocalizedDateFormatFromTemplate("EEEE");
    return day ? formatter.stringFromDate(*day) : std::string();
}

void COConfirmationPOPUPVC::debit(double amount) {
    m_optionChosen = true;
    AppDelegate& app = AppDelegate::shared();
    // Cashing out the whole balance leaves exactly nothing, not a floating-point crumb: what it
    // takes is the whole balance.
    double taken = roundedToCents(app.ammount) == roundedToCents(amount) ? app.ammount : amount;
    // With a balance of 0.1 + 0.2, stored as slightly more than 0.3, and an amount of 0.3, both
    // round to 0.30, so the stored balance itself is subtracted and exactly 0 remains. The note
    // gets the same figure, negative because money leaves.
    app.ammount -= taken;
    app.noteMoneyMoved(-taken);
}

// Sets only what both options share; the caller still has to fill in ammount and completion before
// presenting.
std::shared_ptr<AddLoaderVC> COConfirmationPOPUPVC::cashOutLoader() const {
    auto loader = instantiateScreen<AddLoaderVC>("AddLoaderVC");
    loader->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    loader->isFromCashOut = true;
    return loader;
}

void COConfirmationPOPUPVC::btnStandardAction(const std::shared_ptr<NSObject>&) {
    if (m_optionChosen) return;
    auto loader = cashOutLoader();
    debit(amountFromText(ammount));
    loader->ammount = ammount;
    loader->completion = [self = sharedAs<COConfirmationPOPUPVC>()] { self->finishFlow(); };
    presentViewController(loader, true);
}

void COConfirmationPOPUPVC::btnInstantAction(const std::shared_ptr<NSObject>&) {
    if (m_optionChosen) return;
    debit(amountFromText(ammount));
    if (ORVALO_FAULT(CashOutDebitedTwice)) debit(amountFromText(ammount));
    auto loader = cashOutLoader();
    loader->ammount = centsText(static_cast<double>(instantNetCents()) / 100);
    loader->completion = [self = sharedAs<COConfirmationPOPUPVC>()] { self->finishFlow(); };
    presentViewController(loader, true);
}

void COConfirmationPOPUPVC::btnBarAction(const std::shared_ptr<NSObject>&) {
    dismissViewControllerAnimated(true);
}

void COConfirmationPOPUPVC::touchesBegan(const UITouchSet& touches, const UIEvent*) {
    if (touchesBeginOnBackdrop(*this, touches)) dismissViewControllerAnimated(true);
}

void COConfirmationPOPUPVC::finishFlow() {
    if (ORVALO_FAULT(PopupDebitsAgain)) debit(amountFromText(ammount));
    if (completion) completion();
    dismissViewControllerAnimated(true);
}

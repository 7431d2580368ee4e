/*
 * Runs the cash-out flow through the real screens: a slider sheet picks an amount, a popup offers
 * a standard or an instant deposit, a loader waits, and a message closes the chain. The app's
 * balance is the state they share; the sheet and popup only read it until an option is tapped, and
 * that tap debits it. The chosen amount travels on as text from screen to screen. Tests set the
 * balance before opening a screen and call finishMoving after each transition, since lookups go by
 * the screen on top. The table-driven cases cover snapping, fees and weekdays, and the end-to-end
 * ones the order in which the screens leave.
 */
#include "ScreenFixture.h"
#include "amount/amount_text.h"
#include "platform/automation/ViewDump.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"
#include "screens/addcash/AddLoaderVC.h"
#include "screens/cashout/COConfirmationPOPUPVC.h"
#include "screens/cashout/CashOutMSGVC.h"
#include "screens/cashout/SetSlideAmmountVC.h"
#include "screens/home/CellHome.h"
#include "screens/screen_support.h"
#include "tests/foundation/ScopedDefaultLocale.h"
#include "tests/foundation/ScopedDefaultTimeZone.h"

#include <limits>
#include <ostream>
#include <unicode/gregocal.h>
#include <vector>

namespace {

class CashOut : public ScreenFixture {
protected:
    // Expects the home screen on top with nothing above it, because the sheet is opened by its
    // button. A failed EXPECT does not stop the test, so the result may be null and callers that
    // go on to use it assert it first.
    std::shared_ptr<SetSlideAmmountVC> openSlider(double balance) {
        app().ammount = balance;
        tap("btnCashOutAction:");
        finishMoving();
        auto sheet = topAs<SetSlideAmmountVC>();
        EXPECT_TRUE(sheet) << "the cash-out sheet did not open";
        return sheet;
    }
    // Works only while the slider sheet is the top screen; once the popup is up, the cast finds no
    // sheet to ask.
    std::shared_ptr<UISlider> slider() { return topAs<SetSlideAmmountVC>()->slider.lock(); }
    // The placeholder keeps a label without any text apart from one whose text is empty.
    std::string text(const std::weak_ptr<UILabel>& label) { return label.lock()->text().value_or("<none>"); }
    // A popup on its own, presented from the tab bar as the slider sheet would.
    std::shared_ptr<COConfirmationPOPUPVC> openPopup(const std::string& amount) {
        auto popup = instantiateScreen<COConfirmationPOPUPVC>("COConfirmationPOPUPVC");
        // The amount is set before presenting, because the popup fills its title and fee from it
        // when its view loads.
        popup->ammount = amount;
        popup->setModalPresentationStyle(UIModalPresentationStyle::popover);
        app().tabBarController->presentViewController(popup, true);
        finishMoving();
        return popup;
    }
    // Null both when nothing is presented and when the presented screen is something other than
    // the loader.
    std::shared_ptr<AddLoaderVC> loaderAbove(const UIViewController& screen) {
        return std::dynamic_pointer_cast<AddLoaderVC>(screen.presentedViewController());
    }
    // Reads the first row without asking the table to reload, so a stale balance would show up
    // here.
    std::string homeBalanceRow() {
        auto cell =
            std::dynamic_pointer_cast<CellHome>(home()->uitable.lock()->cellForRowAtIndexPath({0, 0}));
        return cell->labelBalance.lock()->text().value_or("<none>");
    }
    std::string homeIcon(bool selected) {
        auto item = home()->tabBarItem();
        return platform::imageDescription(selected ? item->selectedImage() : item->image());
    }
    // Moves the wall clock to a local time in the default time zone.
    void setWallClock(int year, int month, int day, int hour, int minute) {
        // ICU counts months from 0, hence month - 1, and gives milliseconds, hence the division by
        // 1000. The calendar takes the default time zone when it is built, so a test that wants
        // another zone has to set it before calling this. ICU calls pass a failed status along,
        // which is why one check at the end is enough.
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar calendar(status);
        calendar.clear();
        calendar.set(year, month - 1, day, hour, minute, 0);
        host.clock().setWallNow(calendar.getTime(status) / 1000);
        ASSERT_TRUE(U_SUCCESS(status));
    }
};

// Drags on the slider sheet, each from where the previous one left the slider.
struct Drag {
    double to;
    // The slider's value after snapping. It need not agree with the label: with a balance of 0.5 a
    // drag to 0.3 rests at 0 while the label still reads $0.5.
    double rests;
    const char* shows;
};

// The available text, the maximum and the opening text are checked before any drag; the drags then
// run in order, and the confirm button is tapped after the last one.
struct SliderCase {
    const char* name;
    double balance;
    const char* available;
    double maximum;
    const char* opens;
    std::vector<Drag> drags;
    // What the confirm button hands the popup afterwards; nothing when it does nothing.
    const char* confirms;
};

// Lets a failure print the case's name; without it GoogleTest would dump the struct's bytes.
void PrintTo(const SliderCase& c, std::ostream* out) {
    *out << c.name;
}

class SliderCases : public CashOut, public ::testing::WithParamInterface<SliderCase> {};

// The slider opens at its right end, so with no drags the confirm button must hand on the whole
// balance.
TEST_P(SliderCases, SnapInStepsOfTenAndOfferTheWholeBalanceAtItsDollars) {
    const SliderCase& c = GetParam();
    auto sheet = openSlider(c.balance);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(text(sheet->lblavailable), c.available);
    EXPECT_EQ(text(sheet->lblAmmount), c.opens);
    EXPECT_EQ(slider()->maximumValue(), c.maximum);
    EXPECT_EQ(slider()->value(), c.maximum);
    // The sheet stays open between drags, so each one also shows that the label leaves the
    // previous amount behind.
    for (const Drag& drag : c.drags) {
        slider()->setValueAsUserDrag(drag.to);
        EXPECT_EQ(slider()->value(), drag.rests) << "after a drag to " << drag.to;
        EXPECT_EQ(text(sheet->lblAmmount), drag.shows) << "after a drag to " << drag.to;
    }
    tap("btnAddAction:");
    finishMoving();
    auto popup = std::dynamic_pointer_cast<COConfirmationPOPUPVC>(sheet->presentedViewController());
    // A null pointer stands for a button that does nothing, which is different from handing on an
    // empty text. The check has to come before the popup is used.
    if (!c.confirms) {
        EXPECT_FALSE(popup);
        return;
    }
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->ammount, c.confirms);
    EXPECT_EQ(popup->modalPresentationStyle(), UIModalPresentationStyle::popover);
    EXPECT_EQ(app().ammount, c.balance) << "the sheet only reads the balance";
}

// Drags snap to the nearest ten, and a ten beyond the balance gives way to the balance. With 96.4,
// 51.7 becomes 50 and 96.4 would become 100, so it stays 96.4. With 92.5, the right end snaps down
// to 90, so the whole balance is offered only while the slider is untouched. With 7.5, 6 goes to
// 7.5 and 4.9 to 0, where confirming opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Balances, SliderCases,
    ::testing::Values(
        SliderCase{"96.4",
                   96.4,
                   "$96.4 AVAILABLE",
                   96.4,
                   "$96.4",
                   {{51.7, 50, "$50"}, {96.4, 96.4, "$96.4"}},
                   "$96.4"},
        SliderCase{"96.4 untouched", 96.4, "$96.4 AVAILABLE", 96.4, "$96.4", {}, "$96.4"},
        SliderCase{"96.4 at fifty", 96.4, "$96.4 AVAILABLE", 96.4, "$96.4", {{51.7, 50, "$50"}}, "$50"},
        SliderCase{"92.5", 92.5, "$92.5 AVAILABLE", 92.5, "$92.5", {{92.5, 90, "$90"}}, "$90"},
        SliderCase{"7.5", 7.5, "$7.5 AVAILABLE", 7.5, "$7.5", {{6, 7.5, "$7.5"}, {4.9, 0, "$0"}}, nullptr},
        SliderCase{"0.5", 0.5, "$0.5 AVAILABLE", 0.5, "$0.5", {{0.3, 0, "$0.5"}}, nullptr},
        SliderCase{"0.5 untouched", 0.5, "$0.5 AVAILABLE", 0.5, "$0.5", {}, "$0.5"},
        // 0.6 + 0.7 + 0.7 is 1.9999999999999998; rounded to cents it is the whole 2.
        SliderCase{"a sum just below a whole number", 0.6 + 0.7 + 0.7, "$2 AVAILABLE", 2, "$2", {}, "$2"},
        // 0.7 + 0.1 + 0.2 is exactly 1 in double precision.
        SliderCase{"a sum of exactly one", 0.7 + 0.1 + 0.2, "$1 AVAILABLE", 1, "$1", {}, "$1"},
        SliderCase{"thousands",
                   12345.67,
                   "$12,345.67 AVAILABLE",
                   12345.67,
                   "$12,345.67",
                   {{2004, 2000, "$2,000"}},
                   "$2,000"},
        // Past 2^24 a single-precision value would round whole dollars away.
        SliderCase{"2^25 - 1",
                   33'554'431,
                   "$33,554,431 AVAILABLE",
                   33'554'431,
                   "$33,554,431",
                   {{33'554'450, 33'554'430, "$33,554,430"}, // the right end snaps back below the balance
                    {33'554'426, 33'554'430, "$33,554,430"},
                    {33'554'431, 33'554'430, "$33,554,430"},
                    {16'777'217, 16'777'220, "$16,777,220"}},
                   "$16,777,220"},
        SliderCase{
            "2^25 + 5.25 at its right end",
            33'554'437.25,
            "$33,554,437.25 AVAILABLE",
            33'554'437.25,
            "$33,554,437.25",
            {{33'554'400, 33'554'400, "$33,554,400"}, {33'554'437.25, 33'554'437.25, "$33,554,437.25"}},
            "$33,554,437.25"},
        SliderCase{"fifty million",
                   50'000'000,
                   "$50,000,000 AVAILABLE",
                   50'000'000,
                   "$50,000,000",
                   {{33'554'450, 33'554'450, "$33,554,450"},
                    {49'999'996, 50'000'000, "$50,000,000"},
                    {33'554'449, 33'554'450, "$33,554,450"}},
                   "$33,554,450"},
        SliderCase{"the largest amount",
                   largestAmount,
                   "$9,999,999,999,999.99 AVAILABLE",
                   largestAmount,
                   "$9,999,999,999,999.99",
                   {{4'999'999'999'999, 5'000'000'000'000, "$5,000,000,000,000"},
                    {largestAmount, largestAmount, "$9,999,999,999,999.99"},
                    {9'999'999'999'985, 9'999'999'999'990, "$9,999,999,999,990"},
                    {9'999'999'999'996, largestAmount, "$9,999,999,999,999.99"}},
                   "$9,999,999,999,999.99"}),
    [](const auto& testInfo) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "96.4
        // untouched" becomes 96_4_untouched. Names must stay unique after the replacement: two
        // that differ only in punctuation would clash.
        std::string name = testInfo.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// From 96.4 the steps are 90, 80, 90 and 96.4 again: the odd end of the range counts as one stop,
// although it lies only 6.4 above the last ten.
TEST_F(CashOut, AnArrowKeyMovesTheSliderOneSnapAsADragWould) {
    auto sheet = openSlider(96.4);
    auto window = host.window();
    window->sendKey({UIKeyCode::RightArrow}, 0);
    EXPECT_EQ(text(sheet->lblAmmount), "$96.4") << "already at the whole balance";
    EXPECT_EQ(window->sendKey({UIKeyCode::LeftArrow}, 0), UIKeyDelivery::Taken);
    EXPECT_EQ(slider()->value(), 90);
    EXPECT_EQ(text(sheet->lblAmmount), "$90");
    window->sendKey({UIKeyCode::LeftArrow}, 0);
    EXPECT_EQ(text(sheet->lblAmmount), "$80");
    window->sendKey({UIKeyCode::RightArrow}, 0);
    window->sendKey({UIKeyCode::RightArrow}, 0);
    EXPECT_EQ(text(sheet->lblAmmount), "$96.4");
}

// A balance of 100 makes a percentage of the track the same number of dollars: 62 snaps to 60 and
// 31 to 30. Both lie well inside their ten, so a small difference in how the thumb maps to the
// track does not change the result.
TEST_F(CashOut, TheSliderFollowsAFingerDrag) {
    auto sheet = openSlider(100);
    auto track = slider();
    // Touches are sent in window coordinates, which is what converting to a null view gives.
    CGRect frame = track->convertRectToView(track->trackRectForBounds(track->bounds()), nullptr);
    auto window = host.window();
    // The touch starts at the right end because the thumb sits there when the sheet opens.
    window->sendTouchBegan({frame.maxX(), frame.midY()}, 0);
    window->sendTouchMoved({frame.minX() + frame.width() * 0.62, frame.midY()}, 0);
    EXPECT_EQ(text(sheet->lblAmmount), "$60") << "continuous: the label follows the finger";
    window->sendTouchMoved({frame.minX() + frame.width() * 0.31, frame.midY()}, 0);
    window->sendTouchEnded({frame.minX() + frame.width() * 0.31, frame.midY()}, 0);
    EXPECT_EQ(text(sheet->lblAmmount), "$30");
    EXPECT_EQ(track->value(), 30);
}

// 9.3e18 lies just past the largest 64-bit signed integer, about 9.22e18, and 1e300 far past it,
// so a plain conversion to an integer would be undefined. At the maximum only some text is
// required, but an ordinary drag must still snap: 123,456 to 123,460.
TEST_F(CashOut, HugeBalancesStayDefined) {
    for (double balance : {1e300, 9.3e18, 1e12}) {
        auto sheet = openSlider(balance);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(slider()->maximumValue(), balance);
        slider()->setValueAsUserDrag(slider()->maximumValue());
        EXPECT_FALSE(text(sheet->lblAmmount).empty());
        slider()->setValueAsUserDrag(123456);
        EXPECT_EQ(text(sheet->lblAmmount), "$123,460");
        // Closes the sheet so that the next balance can open it from the home screen again.
        tap("btnBarAction:");
        finishMoving();
    }
}

// The amount is moved to 20 first, so closing must also drop a choice that was already made.
TEST_F(CashOut, BarAndBackdropCloseTheSheetAloneAndChangeNothing) {
    for (bool byBackdrop : {false, true}) {
        auto before = home();
        auto sheet = openSlider(50);
        slider()->setValueAsUserDrag(20);
        if (byBackdrop) {
            // The same kind of point is converted from two views: inside the card's own
            // coordinates it lands on the card, while 100 down from the top of the sheet's full
            // view it lands on the backdrop above the card.
            auto card = sheet->view()->subviews().at(0);
            host.tap(card->convertPointToView({195, 60}, nullptr));
            finishMoving();
            EXPECT_EQ(top(), sheet) << "a tap on the card does not close it";
            host.tap(sheet->view()->convertPointToView({195, 100}, nullptr));
        } else {
            tap("btnBarAction:");
        }
        finishMoving();
        EXPECT_FALSE(app().tabBarController->presentedViewController());
        EXPECT_EQ(app().ammount, 50);
        // The end of a finished flow builds a new home screen, so finding the same one shows that
        // closing by hand took another path.
        EXPECT_EQ(home(), before) << "no completion runs";
    }
}

// Walks down the stack one sheet at a time, and tells the three outcomes of a key apart: ignored
// where there is nothing to close, taken where a sheet closes, and queued during a transition.
TEST_F(CashOut, EscapeClosesSheetsWhereTheirBackdropWould) {
    auto window = host.window();
    const UIKey escape{UIKeyCode::Escape};
    EXPECT_EQ(window->sendKey(escape, 0), UIKeyDelivery::Ignored) << "home is no sheet";
    EXPECT_EQ(top(), home());
    auto sheet = openSlider(50);
    tap("btnAddAction:");
    finishMoving();
    ASSERT_TRUE(topAs<COConfirmationPOPUPVC>());
    EXPECT_EQ(window->sendKey(escape, 0), UIKeyDelivery::Taken);
    finishMoving();
    EXPECT_EQ(top(), sheet) << "Escape closes the popup alone";
    EXPECT_EQ(window->sendKey(escape, 0), UIKeyDelivery::Taken);
    // Sent without finishMoving in between on purpose. The queued key is delivered once the sheet
    // has gone, and must then leave the home screen alone.
    EXPECT_EQ(window->sendKey(escape, 0), UIKeyDelivery::Queued) << "it waits while the sheet moves";
    finishMoving();
    EXPECT_EQ(top(), home()) << "and then finds no sheet to close";
    EXPECT_EQ(app().ammount, 50);
}

// The popup's texts and what each option hands on.
struct FeeCase {
    const char* amount;
    double balance;
    const char* fee;
    const char* instantHandsOn;
    // The balance falls by the full amount with either option; the fee only lowers what the
    // instant option hands on.
    double balanceAfter;
};

void PrintTo(const FeeCase& c, std::ostream* out) {
    *out << '"' << c.amount << '"';
}

class FeeCases : public CashOut, public ::testing::WithParamInterface<FeeCase> {};

// Both options run from the same starting balance, which is set anew in each round because the
// previous round has already debited it.
TEST_P(FeeCases, FeeNetAndDebit) {
    const FeeCase& c = GetParam();
    for (bool instant : {false, true}) {
        app().ammount = c.balance;
        auto popup = openPopup(c.amount);
        EXPECT_EQ(text(popup->lblFee), c.fee);
        EXPECT_EQ(text(popup->lblHeaderTitle),
                  std::string("How would you like to \ndeposit ") + c.amount + " to your bank?");
        // This field keeps the fee unrounded; only the texts are rounded to cents.
        EXPECT_EQ(popup->percent, amountFromText(c.amount) / 100 * 1.75);
        tap(instant ? "btnInstantAction:" : "btnStandardAction:");
        // Read before finishMoving: the money is taken by the tap itself, not when the loader or
        // the message has appeared.
        EXPECT_EQ(app().ammount, c.balanceAfter) << (instant ? "instant" : "standard");
        auto loader = loaderAbove(*popup);
        ASSERT_TRUE(loader);
        EXPECT_TRUE(loader->isFromCashOut);
        EXPECT_EQ(loader->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
        EXPECT_EQ(loader->ammount, instant ? c.instantHandsOn : c.amount);
        finishMoving();
        // Dismissing from the tab bar takes the popup and the loader above it away together,
        // without animation, so the next round can present its own popup at once.
        app().tabBarController->dismissViewControllerAnimated(false);
    }
}

// The fee is rounded first and the net is the amount less that rounded fee: $10 gives 0.175, shown
// as $0.18, and hands on $9.82. Whole dollars drop their cents, as in $7 and $393, but others keep
// both digits, as in $39.30. Text that is no number counts as 0 and takes nothing. The balance
// left is rounded to cents too, which turns 0.004 into 0.
INSTANTIATE_TEST_SUITE_P(Amounts, FeeCases,
                         ::testing::Values(FeeCase{"$100", 250, "$1.75 FEE", "$98.25", 150},
                                           FeeCase{"$10", 250, "$0.18 FEE", "$9.82", 240},
                                           FeeCase{"$40", 250, "$0.70 FEE", "$39.30", 210},
                                           FeeCase{"$400", 1000, "$7 FEE", "$393", 600},
                                           FeeCase{"$1,234.5", 2000, "$21.60 FEE", "$1,212.90", 765.5},
                                           FeeCase{"$96.4", 96.4, "$1.69 FEE", "$94.71", 0},
                                           FeeCase{"$1", 0.7 + 0.1 + 0.2, "$0.02 FEE", "$0.98", 0},
                                           // Fees of exactly half a cent, which a double's product
                                           // puts below the half ($0.105) or above it ($0.525 net).
                                           FeeCase{"$6", 10, "$0.11 FEE", "$5.89", 4},
                                           FeeCase{"$30", 50, "$0.53 FEE", "$29.47", 20},
                                           FeeCase{"not a number", 50, "$0 FEE", "$0", 50},
                                           FeeCase{"", 0.004, "$0 FEE", "$0", 0}));

TEST_F(CashOut, AnOptionTakesTheMoneyOnceWhateverIsTappedNext) {
    app().ammount = 100;
    auto popup = openPopup("$40");
    // Both buttons are looked up while the popup is still the top screen, since the first tap puts
    // the loader above it.
    auto standard = control("btnStandardAction:");
    auto instant = control("btnInstantAction:");
    tap(*standard);
    tap(*standard);
    tap(*instant);
    // Calling the actions directly goes round touch handling, so it is the popup itself that must
    // refuse a second debit, not just the loader covering its buttons.
    popup->btnInstantAction(nullptr);
    popup->btnStandardAction(nullptr);
    EXPECT_EQ(app().ammount, 60);
    finishMoving();
    // Tried once more after the transition, so the guard must not be lifted when the loader has
    // finished appearing. The loader must also still carry the standard $40 and not the instant
    // option's net.
    popup->btnStandardAction(nullptr);
    EXPECT_EQ(app().ammount, 60);
    EXPECT_EQ(loaderAbove(*popup)->ammount, "$40");
}

TEST_F(CashOut, BarAndBackdropCloseThePopupAloneAndChangeNothing) {
    for (bool byBackdrop : {false, true}) {
        auto sheet = openSlider(50);
        tap("btnAddAction:");
        finishMoving();
        auto popup = topAs<COConfirmationPOPUPVC>();
        ASSERT_TRUE(popup);
        if (byBackdrop) {
            // The title lies on the card, so this tap must not count as one on the backdrop.
            host.tap(centreInWindow(*popup->lblHeaderTitle.lock()));
            finishMoving();
            EXPECT_EQ(top(), popup) << "a tap on the card does not close it";
            host.tap(popup->view()->convertPointToView({195, 100}, nullptr));
        } else {
            tap("btnBarAction:");
        }
        finishMoving();
        EXPECT_EQ(top(), sheet);
        EXPECT_EQ(app().ammount, 50);
        // The sheet below is still open and has to go before the next round can open it from home.
        tap("btnBarAction:");
        finishMoving();
    }
}

// The standard option's day, for starts at 09:30 (or as given) in New York.
struct DayCase {
    int month, day, hour, minute;
    const char* locale;
    const char* name;
};

// The day is counted on the calendar, not in hours. In the Saturday 23:30 row the clocks go
// forward during the next night, so 72 hours would end at 00:30 on Wednesday, while three calendar
// days give Tuesday.
TEST_F(CashOut, StandardDayIsNoonThreeCalendarDaysAhead) {
    // Has to be in force before setWallClock runs, because the times in the table are read in the
    // default zone.
    ScopedDefaultTimeZone zone("America/New_York");
    const DayCase cases[] = {
        // Monday 14 December 2026 to Sunday 20 December.
        {12, 14, 9, 30, "en_US", "Thursday"},
        {12, 15, 9, 30, "en_US", "Friday"},
        {12, 16, 9, 30, "en_US", "Saturday"},
        {12, 17, 9, 30, "en_US", "Sunday"},
        {12, 18, 9, 30, "en_US", "Monday"},
        {12, 19, 9, 30, "en_US", "Tuesday"},
        {12, 20, 9, 30, "en_US", "Wednesday"},
        // Around the change to daylight time at 02:00 on Sunday 14 March 2027 (a 2027 start).
        {3, 11, 9, 30, "en_US", "Sunday"},
        {3, 13, 23, 30, "en_US", "Tuesday"},
        {3, 14, 1, 30, "en_US", "Wednesday"},
        {3, 14, 3, 30, "en_US", "Wednesday"},
        {3, 14, 23, 59, "en_US", "Wednesday"},
        // The user's language.
        {12, 14, 9, 30, "de_DE", "Donnerstag"},
        {12, 14, 9, 30, "ja_JP", "木曜日"},
    };
    for (const DayCase& c : cases) {
        // Set anew for each row and undone at its end, so that one row's language does not reach
        // the next.
        ScopedDefaultLocale locale(c.locale);
        setWallClock(c.month == 3 ? 2027 : 2026, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(COConfirmationPOPUPVC::standardDayName(), c.name)
            << c.month << "/" << c.day << " " << c.hour << ":" << c.minute << " " << c.locale;
    }
    ScopedDefaultLocale locale("en_US");
    // A Friday, so three days ahead is Monday. Clock and locale are set before the popup opens,
    // because the button's title is made when the popup loads.
    setWallClock(2026, 12, 18, 9, 30);
    auto popup = openPopup("$50");
    EXPECT_EQ(popup->btnStandard.lock()->titleForState(UIControlStateNormal), "Standard (Monday)");
}

// The message puts the text in front of a fixed sentence without parsing it, so an empty amount
// leaves the sentence with its leading space.
TEST_F(CashOut, MessageNamesTheAmountAsHandedOver) {
    const char* cases[][2] = {
        {"$98.25", "$98.25 was instantly deposited to your bank account"},
        {"$50", "$50 was instantly deposited to your bank account"},
        {"", " was instantly deposited to your bank account"},
    };
    for (auto& c : cases) {
        auto message = instantiateScreen<CashOutMSGVC>("CashOutMSGVC");
        message->ammount = c[0];
        message->loadViewIfNeeded();
        EXPECT_EQ(text(message->lblAmmount), c[1]);
    }
}

class CashOutEndToEnd : public CashOut {
protected:
    // Home → slider at $50 → popup → an option → loader → message.
    std::shared_ptr<CashOutMSGVC> runToMessage(const char* option) {
        auto sheet = openSlider(100);
        // Snaps to 50, which leaves half of the balance of 100 for the checks at the end.
        slider()->setValueAsUserDrag(51.7f);
        tap("btnAddAction:");
        finishMoving();
        // Taken before the tap, so the loader's delay is measured from the tap and not from the
        // end of the transition.
        double tapped = host.clock().now();
        tap(option);
        auto loader = topAs<AddLoaderVC>();
        EXPECT_TRUE(loader && loader->isFromCashOut);
        // One hundredth of a second early there must be no message yet; at the full delay it must
        // be on its way.
        advanceTo(tapped, AddLoaderVC::resultDelay - 0.01);
        EXPECT_FALSE(loader->presentedViewController());
        advanceTo(tapped, AddLoaderVC::resultDelay);
        finishMoving();
        return topAs<CashOutMSGVC>();
    }
    // After the message's button: the popup, loader and message leave together, then the
    // sheet, then the tab bar is rebuilt on the home tab.
    void expectChainCloses(const std::shared_ptr<SetSlideAmmountVC>& sheet, double balance) {
        // Kept to compare identities: the home screen must be the same object after the first
        // transition and a new one after the second.
        auto firstHome = home();
        finishMoving();
        // Two views in the window are the tab bar's and the sheet's; the three screens above are
        // already gone.
        EXPECT_EQ(host.window()->subviews().size(), 2u) << "the sheet is still on its way down";
        EXPECT_FALSE(sheet->presentedViewController());
        EXPECT_EQ(home(), firstHome) << "nothing is rebuilt before the sheet has gone";
        finishMoving();
        EXPECT_FALSE(app().tabBarController->presentedViewController());
        EXPECT_EQ(host.window()->subviews().size(), 1u);
        EXPECT_NE(home(), firstHome);
        EXPECT_EQ(app().tabBarController->selectedIndex(), 0u);
        EXPECT_EQ(top(), home());
        EXPECT_EQ(app().ammount, balance);
        // The row and icon texts are written for a balance of 50, so a caller passing another
        // balance would have to change them as well. The row shows cents, the icon does not.
        EXPECT_EQ(homeBalanceRow(), "$50.00");
        EXPECT_EQ(homeIcon(false), "$50");
        EXPECT_EQ(homeIcon(true), "$50");
    }
};

TEST_F(CashOutEndToEnd, StandardDepositClosesEverythingAndRefreshesHome) {
    auto message = runToMessage("btnStandardAction:");
    ASSERT_TRUE(message);
    EXPECT_EQ(text(message->lblAmmount), "$50 was instantly deposited to your bank account");
    // Watches the message without keeping it alive. For the check at the end to mean anything, the
    // test gives up its own shared pointers to the message and to the sheet.
    std::weak_ptr<UIViewController> weakMessage = message;
    auto sheet = std::dynamic_pointer_cast<SetSlideAmmountVC>(home()->presentedViewController());
    ASSERT_TRUE(sheet);
    // At this point the balance is already debited, but the tab bar item still shows its plain
    // image.
    EXPECT_EQ(homeIcon(false), "Group 9") << "the icon waits for the flow's end";
    message.reset();
    tap("btnAddAction:");
    expectChainCloses(sheet, 50);
    sheet.reset();
    // Gives timers and pending work time to run out, since they could hold the screens a little
    // longer.
    host.advance(5);
    EXPECT_TRUE(weakMessage.expired()) << "nothing holds the finished flow";
}

// The fee on $50 is 0.875, rounded to 0.88, which leaves 49.12. The balance still drops by the
// whole 50.
TEST_F(CashOutEndToEnd, InstantDepositNamesTheNetAmount) {
    auto message = runToMessage("btnInstantAction:");
    ASSERT_TRUE(message);
    // $50 less its fee as the popup showed it, $0.88: the two add up to the amount.
    EXPECT_EQ(text(message->lblAmmount), "$49.12 was instantly deposited to your bank account");
    auto sheet = std::dynamic_pointer_cast<SetSlideAmmountVC>(home()->presentedViewController());
    tap("btnAddAction:");
    expectChainCloses(sheet, 50);
}

// The cross must lead to the same two-stage closing and rebuilt home screen, because the money has
// been taken by then.
TEST_F(CashOutEndToEnd, ClosingTheMessageEndsTheFlowAsDoneDoes) {
    auto message = runToMessage("btnStandardAction:");
    ASSERT_TRUE(message);
    auto sheet = std::dynamic_pointer_cast<SetSlideAmmountVC>(home()->presentedViewController());
    tap("btnCrossAction:");
    expectChainCloses(sheet, 50);
}

// The screens are made directly instead of through instantiateScreen, so no outlet is connected
// and loading must stop at the first one it checks. EXPECT_DEATH runs the statement in a child
// process and matches its error output as a regular expression, so the test itself survives.
TEST_F(CashOut, AMissingOutletStopsWithItsName) {
    EXPECT_DEATH(std::make_shared<CashOutMSGVC>()->loadViewIfNeeded(),
                 "CashOutMSGVC.lblAmmount is not connected");
    EXPECT_DEATH(std::make_shared<COConfirmationPOPUPVC>()->loadViewIfNeeded(),
                 "COConfirmationPOPUPVC.lblHeaderTitle is not connected");
    app().ammount = 10;
    EXPECT_DEATH(std::make_shared<SetSlideAmmountVC>()->loadViewIfNeeded(),
                 "SetSlideAmmountVC.lblavailable is not connected");
}

} // namespace

/*
 * Checks the home screen's table, its balance row and the sheets its buttons open. The fixture
 * reaches cells through the live table, and shownBalance() reloads that table before reading, so a
 * test can set app().ammount and see the row filled from it. The remaining tests tap an action,
 * let the screens settle and then look at the topmost controller and the balance.
 */
#include "ScreenFixture.h"
#include "platform/automation/ViewDump.h"
#include "screens/addcash/AddCashVC.h"
#include "screens/cashout/CashOutVC.h"
#include "screens/cashout/SetSlideAmmountVC.h"
#include "screens/home/CellHome.h"
#include "tests/foundation/ScopedDefaultLocale.h"

#include <cmath>
#include <limits>

namespace {

class Home : public ScreenFixture {
protected:
    // The cast gives null for a cell of another class, so callers that cannot rely on the row
    // assert the result.
    std::shared_ptr<CellHome> cell(long section, long row = 0) {
        auto table = home()->uitable.lock();
        EXPECT_TRUE(table);
        return std::dynamic_pointer_cast<CellHome>(table->cellForRowAtIndexPath({section, row}));
    }
    std::string shownBalance() {
        auto table = home()->uitable.lock();
        table->reloadData();
        return cell(0)->labelBalance.lock()->text().value_or("<none>");
    }
};

TEST_F(Home, BalanceRowAlwaysShowsTwoDecimals) {
    struct Case {
        double balance;
        const char* text;
    };
    // Negative and NaN balances show as zero. Rounding follows the stored double: 0.005 is held
    // slightly above its decimal value and becomes 0.01, while 1.005 is held slightly below and
    // becomes 1.00.
    const Case cases[] = {
        {0, "$0.00"},
        {-5, "$0.00"},
        {std::numeric_limits<double>::quiet_NaN(), "$0.00"},
        {0.005, "$0.01"},
        {0.004, "$0.00"},
        {100.1, "$100.10"},
        {100.25, "$100.25"},
        {0.1 + 0.2, "$0.30"},
        {12, "$12.00"},
        {12.5, "$12.50"},
        {1.005, "$1.00"},
        {1234.56, "$1,234.56"},
        {1'000'000, "$1,000,000.00"},
    };
    // The text is checked both at its source and in the cell, so a fault in filling the row shows
    // up separately.
    for (const Case& c : cases) {
        app().ammount = c.balance;
        EXPECT_EQ(HomeVC::balanceText(), c.text) << c.balance;
        EXPECT_EQ(shownBalance(), c.text) << c.balance;
    }
}

TEST_F(Home, BalanceRowUsesCommaGroupsAndAPointInAnyLocale) {
    // German formatting would give 1.234.567,50, so this fails if the default locale reaches the
    // formatter.
    ScopedDefaultLocale german("de_DE");
    app().ammount = 1234567.5;
    EXPECT_EQ(shownBalance(), "$1,234,567.50");
}

TEST_F(Home, TableHasTheBalanceFunctionsHeaderAndFourWaysToAddMoney) {
    auto table = home()->uitable.lock();
    ASSERT_TRUE(table);
    EXPECT_EQ(home()->numberOfSectionsInTableView(*table), 4);
    const long rows[] = {1, 1, 1, 4};
    for (long section = 0; section < 4; ++section)
        EXPECT_EQ(home()->numberOfRowsInSection(*table, section), rows[section]) << section;

    const char* identifiers[] = {"CellCash", "CellFunction", "CellHeader", "CellMore"};
    for (long section = 0; section < 4; ++section)
        EXPECT_EQ(cell(section)->reuseIdentifier(), identifiers[section]);

    // Each row holds the title, the line under it and the image name, in table order. Image names
    // are compared exactly, capitals included.
    const char* expected[][3] = {
        {"Paper Money", "Deposit at a nearby location", "Paper"},
        {"Recurring Deposits", "Add from your debit card", "Deposit-1"},
        {"Direct Deposit", "Get paid up to 2 days faster", "Deposit"},
        {"Bank Transfers", "Send from another account", "TRansfer"},
    };
    for (long row = 0; row < 4; ++row) {
        auto more = cell(3, row);
        ASSERT_TRUE(more);
        EXPECT_EQ(more->lblTitle.lock()->text(), expected[row][0]);
        EXPECT_EQ(more->lblAboutTitle.lock()->text(), expected[row][1]);
        EXPECT_EQ(platform::imageDescription(more->imgTitlke.lock()->image()), expected[row][2]);
    }
}

TEST_F(Home, TableFillsTheScreenDownToTheTabBar) {
    auto table = home()->uitable.lock();
    // Table and tab bar sit in different views, so both rectangles are converted to window
    // coordinates before they are compared.
    CGRect inWindow = table->convertRectToView(table->bounds(), nullptr);
    CGRect bar = app().tabBarController->tabBar().convertRectToView(app().tabBarController->tabBar().bounds(),
                                                                    nullptr);
    EXPECT_EQ(inWindow.minY(), 0);
    EXPECT_EQ(inWindow.maxY(), bar.minY());
    EXPECT_EQ(inWindow.width(), bar.width());
}

TEST_F(Home, AddCashOpensTheSheetAsAPopoverThatEndsInTheRefresh) {
    openAddCash();
    auto sheet = topAs<AddCashVC>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::popover);
    ASSERT_TRUE(sheet->completion);

    // Holding the old controller keeps it alive, so the rebuilt home screen cannot reuse its
    // address and pass for the same object.
    auto before = home();
    app().ammount = 42;
    // Runs the callback by hand instead of going through an add. It must close the sheet, rebuild
    // the tabs and draw the new balance, "$42", into the home tab's image.
    sheet->completion();
    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    EXPECT_NE(home(), before);
    EXPECT_EQ(platform::imageDescription(home()->tabBarItem()->image()), "$42");
}

TEST_F(Home, CashOutOpensOnlyWithAPositiveBalance) {
    for (double balance : {0.0, -3.0}) {
        app().ammount = balance;
        tap("btnCashOutAction:");
        finishMoving();
        EXPECT_FALSE(app().tabBarController->presentedViewController()) << balance;
    }

    // One cent is enough: the condition is a balance above zero, not a minimum sum.
    app().ammount = 0.01;
    tap("btnCashOutAction:");
    finishMoving();
    auto slider = topAs<SetSlideAmmountVC>();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    EXPECT_TRUE(slider->completion);

    tap("btnBarAction:");
    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    EXPECT_EQ(app().ammount, 0.01);
}

TEST_F(Home, AccountDetailsOpenAsAPopoverWithoutTouchingTheBalance) {
    // With a balance other than zero, a reset to zero would be noticed.
    app().ammount = 7;
    tap("btnARAction:");
    finishMoving();
    auto details = topAs<CashOutVC>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->modalPresentationStyle(), UIModalPresentationStyle::popover);
    EXPECT_EQ(app().ammount, 7);
}

} // namespace

// Every label that shows an amount, drawn with the longest texts up to the largest amount: the
// whole text must show, shrunk if need be, but never cut, never broken inside a word and never
// outside the label.

#include "ScreenFixture.h"
#include "amount/amount_text.h"
#include "app/TabImageNView.h"
#include "app/TabImageSView.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "screens/addcash/AddCashSuccessVC.h"
#include "screens/addcash/CustomAddCashVC.h"
#include "screens/cashout/COConfirmationPOPUPVC.h"
#include "screens/cashout/CashOutMSGVC.h"
#include "screens/cashout/SetSlideAmmountVC.h"
#include "screens/home/CellHome.h"
#include "screens/pay/DollerVC.h"
#include "screens/pay/PayVC.h"
#include "screens/screen_support.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// A label as the app shows it, and the view it is drawn with.
struct Shown {
    std::shared_ptr<UILabel> label;
    // The helpers below let go of their controller on return, so these two shared pointers are
    // what a case itself holds on to until the drawing is done.
    std::shared_ptr<UIView> view;
};

// One label, one text. The text is both what the label must hold and what must turn up among the
// drawn texts. The screen is built only when show is called, so a balance that one case sets is in
// place for that case and replaced by the next one that needs its own.
struct LabelCase {
    const char* where;
    std::string text;
    std::function<Shown()> show;
};

class AmountLabels : public ScreenFixture {
protected:
    // Puts the text straight on the label instead of tapping keys, so the keypad's own limits play
    // no part. The view has to be loaded first: the outlet is a weak pointer that is connected by
    // loading.
    static Shown keypad(const std::string& typed) {
        auto sheet = instantiateScreen<CustomAddCashVC>("CustomAddCashVC");
        sheet->loadViewIfNeeded();
        auto label = sheet->lblAmount.lock();
        label->setText(typed);
        return {label, sheet->view()};
    }

    static Shown dollarKeypad(const std::string& typed) {
        auto tab = instantiateScreen<DollerVC>("DollerVC");
        tab->loadViewIfNeeded();
        auto label = tab->lblAmount.lock();
        label->setText(typed);
        return {label, tab->view()};
    }

    // The cash-out sheet opened on a balance: its available text or its chosen amount.
    static Shown slider(double balance, bool available) {
        // The balance goes in before the view loads, because the sheet takes its texts and its
        // slider range from it while loading.
        app().ammount = balance;
        auto sheet = instantiateScreen<SetSlideAmmountVC>("SetSlideAmmountVC");
        sheet->loadViewIfNeeded();
        return {(available ? sheet->lblavailable : sheet->lblAmmount).lock(), sheet->view()};
    }

    // Both texts come from the one amount handed over before loading: the question repeats it, the
    // fee is worked out from it.
    static Shown popup(const std::string& amount, bool fee) {
        auto screen = instantiateScreen<COConfirmationPOPUPVC>("COConfirmationPOPUPVC");
        screen->ammount = amount;
        screen->loadViewIfNeeded();
        return {(fee ? screen->lblFee : screen->lblHeaderTitle).lock(), screen->view()};
    }

    static Shown cashOutMessage(const std::string& amount) {
        auto screen = instantiateScreen<CashOutMSGVC>("CashOutMSGVC");
        screen->ammount = amount;
        screen->loadViewIfNeeded();
        return {screen->lblAmmount.lock(), screen->view()};
    }

    static Shown price(const std::string& amount) {
        auto screen = instantiateScreen<PayVC>("PayVC");
        screen->price = amount;
        screen->loadViewIfNeeded();
        return {screen->lblPrice.lock(), screen->view()};
    }

    static Shown success(const std::string& amount) {
        auto screen = instantiateScreen<AddCashSuccessVC>("AddCashSuccessVC");
        screen->ammount = amount;
        screen->loadViewIfNeeded();
        return {screen->lblAmmount.lock(), screen->view()};
    }

    // Not static, since it uses the fixture's live home screen. The table is reloaded so that the
    // row is filled from the new balance, and the cell stands in as the view to draw, not the
    // whole screen.
    Shown balanceRow(double balance) {
        app().ammount = balance;
        auto table = home()->uitable.lock();
        table->reloadData();
        auto cell = std::dynamic_pointer_cast<CellHome>(table->cellForRowAtIndexPath({0, 0}));
        return {cell->labelBalance.lock(), cell};
    }

    // The icon views belong to no screen, so the app builds them directly from a view name and a
    // balance.
    template <typename View> Shown tabIcon(const char* name, double balance) {
        auto view = app().tabImageView<View>(name, balance);
        return {view->lblAmmount.lock(), view};
    }

    // Checks in three stages: the label holds the text, the renderer drew it, and the layout fits.
    // The first stage uses ASSERT, because the later ones say nothing useful about a missing label
    // or a different text.
    void expectWhole(const LabelCase& c) {
        SCOPED_TRACE(std::string(c.where) + ": " + c.text);
        Shown shown = c.show();
        ASSERT_TRUE(shown.label);
        ASSERT_EQ(shown.label->text(), c.text);
        CGSize size = shown.view->bounds().size;
        platform::Bitmap bitmap(static_cast<int>(size.width), static_cast<int>(size.height));
        platform::GraphicsContext context(bitmap);
        platform::LayerRenderer().render(shown.view->layer(), context, host.clock().now());
        // The search compares whole strings, so a text drawn in pieces or shortened with an
        // ellipsis does not count as found.
        const auto& drawn = context.drawnTexts();
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.text), drawn.end()) << "not drawn";

        // The fit tells what the drawn text cannot: text may be drawn whole and still reach past
        // the label or have a word split over two lines.
        platform::TextFit fit = shown.label->textFit();
        CGRect bounds = shown.label->bounds();
        EXPECT_FALSE(fit.truncated);
        EXPECT_FALSE(fit.wordsBroken);
        EXPECT_TRUE(bounds.contains(fit.usedRect))
            << "text " << fit.usedRect.width() << " x " << fit.usedRect.height() << " in a label of "
            << bounds.width() << " x " << bounds.height();
    }
};

TEST_F(AmountLabels, ShowTheLongestAmountsWhole) {
    // The widest text up to the largest amount: its own, with its cents.
    const std::string widest = "$9,999,999,999,999.99";
    auto sentence = [](const std::string& amount) { return "You added " + amount + " to your Orvalo"; };
    // The expected texts follow from the amounts. The fee is 1.75 percent: of the largest amount
    // 174,999,999,999.999825, which rounds to 175,000,000,000 and loses its cents; of 69,308.57 it
    // is 1,212.899975, shown as 1,212.90. Icons keep one decimal: 999,949 is 999.949 thousand, so
    // $999.9K, the widest before the next unit, and the largest amount rounds up to $10.0T.
    const LabelCase cases[] = {
        {"custom sheet's keypad", widest, [&] { return keypad(widest); }},
        {"success text", sentence(widest), [&] { return success(widest); }},
        {"balance row", widest, [&] { return balanceRow(largestAmount); }},
        {"dollar tab's keypad", widest, [&] { return dollarKeypad(widest); }},
        {"recipient picker's price", widest, [&] { return price(widest); }},
        {"cash-out sheet's amount", widest, [&] { return slider(largestAmount, false); }},
        {"cash-out sheet's balance", widest + " AVAILABLE", [&] { return slider(largestAmount, true); }},
        {"deposit question", "How would you like to \ndeposit " + widest + " to your bank?",
         [&] { return popup(widest, false); }},
        {"instant fee", "$175,000,000,000 FEE", [&] { return popup(widest, true); }},
        {"instant fee", "$1,212.90 FEE", [&] { return popup("$69,308.57", true); }},
        {"cash-out message", widest + " was instantly deposited to your bank account",
         [&] { return cashOutMessage(widest); }},
        {"normal tab icon", "$999.9K", [&] { return tabIcon<TabImageNView>("TabImageNView", 999'949); }},
        {"normal tab icon", "$100.0K", [&] { return tabIcon<TabImageNView>("TabImageNView", 100'001); }},
        {"normal tab icon", "$999.9B",
         [&] { return tabIcon<TabImageNView>("TabImageNView", 999'949'999'999); }},
        {"normal tab icon", "$10.0T", [&] { return tabIcon<TabImageNView>("TabImageNView", largestAmount); }},
        {"selected tab icon", "$999.9K", [&] { return tabIcon<TabImageSView>("TabImageSView", 999'949); }},
        {"selected tab icon", "$100.0K", [&] { return tabIcon<TabImageSView>("TabImageSView", 100'001); }},
        {"selected tab icon", "$999.9B",
         [&] { return tabIcon<TabImageSView>("TabImageSView", 999'949'999'999); }},
        {"selected tab icon", "$10.0T",
         [&] { return tabIcon<TabImageSView>("TabImageSView", largestAmount); }},
    };
    // An ASSERT that fails inside expectWhole leaves only that call, so the remaining cases still
    // run, each under its own trace.
    for (const LabelCase& c : cases)
        expectWhole(c);
}

} // namespace

/*
 * Drives the custom add-cash keypad sheet through its button actions and checks what a user would
 * notice: the amount label, the balance, the shake on refusal and the screen on top. Most tests
 * start the app through the fixture and open the sheet first, while the keypad table and the
 * random sequences instantiate the screen directly. The amount lives in the label as text, so
 * tests that need a particular state write that text and then press a key or the add button. Shake
 * checks look for a running animation, so an earlier shake has to be cleared or run out before the
 * next check.
 */
#include "screens/addcash/CustomAddCashVC.h"

#include "ScreenFixture.h"
#include "amount/AmountKeypad.h"
#include "amount/amount_text.h"
#include "screens/addcash/AddCashSuccessVC.h"
#include "screens/addcash/AddLoaderVC.h"
#include "screens/pay/DollerVC.h"
#include "screens/screen_support.h"
#include "tests/amount/keypad_cases.h"
#include "tests/foundation/ScopedDefaultLocale.h"
#include "viewkit/shake.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <regex>

namespace {

using keypad_cases::del;
using keypad_cases::point;

class CustomSheet : public ScreenFixture {
protected:
    // Call this before typed() and press(), which act on the sheet on top. A failed ASSERT here
    // returns from open() alone, so the calling test keeps running.
    void open() {
        openAddCash();
        tap("btnAmmountAction:", 5);
        finishMoving();
        ASSERT_TRUE(topAs<CustomAddCashVC>());
    }
    std::string typed() const {
        return topAs<CustomAddCashVC>()->lblAmount.lock()->text().value_or("<none>");
    }
    void press(const std::vector<long>& keys) {
        for (long key : keys)
            tap("btnNumberActionWithSender:", key);
    }
};

// One key press through a keypad screen's own action, from a given label text.
template <class Screen>
std::optional<std::string> pressOn(Screen& screen, std::optional<std::string> start, long tag) {
    auto label = screen.lblAmount.lock();
    // Clearing first means that a shake found afterwards was started by this key press and not by
    // an earlier one.
    label->layer().removeAllAnimations();
    label->setText(std::move(start));
    // The key is passed as a bare button's tag, so the action can run without the screen being
    // presented.
    auto key = std::make_shared<UIButton>();
    key->setTag(tag);
    screen.btnNumberActionWithSender(key);
    return label->text();
}

TEST_F(CustomSheet, StartsAtZeroWithATintedCloseIcon) {
    open();
    auto sheet = topAs<CustomAddCashVC>();
    EXPECT_EQ(typed(), "$0");
    auto cross = sheet->btnCross.lock();
    auto image = cross->imageForState(UIControlStateNormal);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->assetName(), "cross_icon");
    EXPECT_EQ(image->renderingMode(), UIImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(cross->tintColor(), UIColor(86 / 255.0, 187 / 255.0, 85 / 255.0, 1.0));
}

bool shaking(const UIView& view) {
    return view.layer().animationForKey(shake::key) != nullptr;
}

// Both keypads, the add-cash sheet's and the dollar tab's, follow the one table and shake the
// amount exactly when a key is refused.
template <class Screen> void followsTheKeypadTable(const char* identifier) {
    SCOPED_TRACE(identifier);
    auto screen = instantiateScreen<Screen>(identifier);
    screen->loadViewIfNeeded();
    auto label = screen->lblAmount.lock();
    // Any effect other than NewText must leave the start text in place, and of those only Refused
    // may shake.
    for (const auto& c : keypad_cases::table()) {
        std::string start(c.typed);
        std::optional<std::string> shown = pressOn(*screen, start, c.key);
        SCOPED_TRACE(start + " + " + std::to_string(c.key));
        EXPECT_EQ(shown, c.result.effect == AmountKeypad::Effect::NewText ? c.result.text : start);
        EXPECT_EQ(shaking(*label), c.result.effect == AmountKeypad::Effect::Refused);
    }

    // An absent text counts as the empty text.
    EXPECT_EQ(pressOn(*screen, std::nullopt, del), std::nullopt);
    EXPECT_EQ(pressOn(*screen, std::nullopt, 7), "$7");

    // German formatting swaps the roles of comma and point, so these cases show that reading and
    // regrouping ignore the default locale: "$1,234" plus 5 is still regrouped as "$12,345".
    // Deleting the last fraction digit takes the point with it.
    ScopedDefaultLocale german("de_DE");
    EXPECT_EQ(pressOn(*screen, "$1,234", 5), "$12,345");
    EXPECT_EQ(pressOn(*screen, "$12.", 5), "$12.5");
    EXPECT_EQ(pressOn(*screen, "$1,234.5", del), "$1,234");
}

TEST_F(CustomSheet, BothKeypadsFollowTheKeypadTableThroughTheirActions) {
    followsTheKeypadTable<CustomAddCashVC>("CustomAddCashVC");
    followsTheKeypadTable<DollerVC>("DollerVC");
}

TEST_F(CustomSheet, TypesCentsThroughTheKeys) {
    open();
    press({1, point, 0});
    EXPECT_EQ(typed(), "$1.0");
    press({5});
    EXPECT_EQ(typed(), "$1.05");
    // The first delete gives "$1.0", the second removes the zero together with the point.
    press({del, del});
    EXPECT_EQ(typed(), "$1");
}

TEST_F(CustomSheet, ADigitPastTheLargestAmountShakesTheAmountAndIsIgnored) {
    open();
    auto label = topAs<CustomAddCashVC>()->lblAmount.lock();
    // Thirteen nines are the longest whole part accepted, so the fourteenth is the first key
    // refused.
    press(std::vector<long>(13, 9));
    EXPECT_EQ(typed(), "$9,999,999,999,999");
    EXPECT_FALSE(shaking(*label));
    press({9});
    EXPECT_EQ(typed(), "$9,999,999,999,999");
    EXPECT_TRUE(shaking(*label));
    EXPECT_EQ(label->frame(), CGRect(24, 76, 342, 68)) << "the shake leaves the frame alone";

    // The first shake has to end here, otherwise the last check could pass on it. Of the three
    // nines after the point, two are taken and the third starts a new shake.
    host.advance(shake::duration);
    EXPECT_FALSE(shaking(*label));
    press({point, 9, 9, 9});
    EXPECT_EQ(typed(), "$9,999,999,999,999.99");
    EXPECT_TRUE(shaking(*label));
}

struct AddCase {
    std::vector<long> keys;
    const char* typed;
    double added;
    const char* loaderText; // nullptr: nothing happens
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its
// typed text.
void PrintTo(const AddCase& c, std::ostream* out) {
    *out << c.typed;
}

class CustomAdd : public CustomSheet, public ::testing::WithParamInterface<AddCase> {};

TEST_P(CustomAdd, RaisesTheBalanceByTheTypedAmountAndOpensTheLoader) {
    const AddCase& c = GetParam();
    // A balance other than zero tells adding apart from overwriting.
    app().ammount = 10;
    open();
    // Held from before the add, because the loader is then presented over the sheet and topAs
    // would no longer find it.
    auto sheet = topAs<CustomAddCashVC>();
    press(c.keys);
    EXPECT_EQ(typed(), c.typed);

    tap("btnAddAction");
    EXPECT_EQ(app().ammount, 10 + c.added);
    finishMoving();
    auto loader = std::dynamic_pointer_cast<AddLoaderVC>(sheet->presentedViewController());
    // The text matters here, not just the value: "$0" expects no loader, while "$0." and "$0.00",
    // also worth zero, expect one.
    if (!c.loaderText) {
        EXPECT_FALSE(loader);
        EXPECT_EQ(top(), sheet);
        return;
    }
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    EXPECT_EQ(loader->ammount, c.loaderText);
    EXPECT_FALSE(loader->isFromCashOut);

    // The flow ends through both forwarders at the home screen.
    host.advance(AddLoaderVC::resultDelay);
    auto success = topAs<AddCashSuccessVC>();
    ASSERT_TRUE(success);
    EXPECT_EQ(success->lblAmmount.lock()->text(),
              "You added " + std::string(c.loaderText) + " to your Orvalo");
    tap("btnAddAction:");
    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    // The balance already rose on the tap, so this catches a later screen adding the amount again.
    EXPECT_EQ(app().ammount, 10 + c.added);
}

INSTANTIATE_TEST_SUITE_P(
    TypedAmounts, CustomAdd,
    ::testing::Values(
        AddCase{{}, "$0", 0, nullptr}, AddCase{{point}, "$0.", 0, "$0."},
        AddCase{{1, 2, point, 5}, "$12.5", 12.5, "$12.50"}, AddCase{{1, 2}, "$12", 12, "$12"},
        AddCase{{1, 2, 3, 4, point, 2, 5}, "$1,234.25", 1234.25, "$1,234.25"},
        AddCase{{1, 2, point}, "$12.", 12, "$12."},
        // Typed fraction zeros stay; one fraction digit is handed on with two.
        AddCase{{1, point, 0, 5}, "$1.05", 1.05, "$1.05"}, AddCase{{point, 0, 5}, "$0.05", 0.05, "$0.05"},
        AddCase{{point, 5, 0}, "$0.50", 0.5, "$0.50"}, AddCase{{1, point, 0}, "$1.0", 1, "$1.00"},
        // A third fraction digit is refused, so no half-cent is ever added: what was typed up to
        // the cents is what the balance gains and every later text shows.
        AddCase{{point, 1, 2, 5}, "$0.12", 0.12, "$0.12"},
        AddCase{{2, point, 5, 0, 0}, "$2.50", 2.5, "$2.50"}, AddCase{{point, 0, 0, 5}, "$0.00", 0, "$0.00"},
        AddCase{{point, 0, 0, 4}, "$0.00", 0, "$0.00"}, AddCase{{1, point, 0, 0, 5}, "$1.00", 1, "$1.00"}));

TEST(KeypadSequences, AnyKeysLeaveAWellFormedAmount) {
    platform::HeadlessHost host;
    host.launch("AppDelegate");
    auto sheet = instantiateScreen<CustomAddCashVC>("CustomAddCashVC");
    sheet->loadViewIfNeeded();
    auto label = sheet->lblAmount.lock();
    // Matches "$0", "$12." and "$1,234.05", but not "$01", "$1234" or a third fraction digit. An
    // absent text, read as "", fails too.
    const std::regex wellFormed(R"(\$(0|[1-9][0-9]{0,2}(,[0-9]{3})*)(\.[0-9]{0,2})?)");

    // A fixed seed keeps a failure repeatable.
    std::mt19937 random(20240601);
    // Runs of one key stress the extremes: long runs of digits meet the largest amount.
    std::uniform_int_distribution<long> anyKey(0, 11);
    std::uniform_int_distribution<int> runLength(1, 400);
    for (int round = 0; round < 200; ++round) {
        label->setText("$0");
        long key = anyKey(random);
        int run = runLength(random);
        for (int press = 0; press < run; ++press) {
            // The key is redrawn at presses 3, 10, 17 and so on, so each later key repeats up to
            // seven times on the text built so far.
            if (press % 7 == 3) key = anyKey(random);
            std::string before = label->text().value_or("");
            pressOn(*sheet, before, key);
            std::string after = label->text().value_or("");
            ASSERT_TRUE(std::regex_match(after, wellFormed)) << before << " + " << key << " gave " << after;
            ASSERT_LE(amountFromText(after), largestAmount) << before << " + " << key << " gave " << after;
        }
    }
}

struct RefusedAdd {
    double balance;
    const char* typed; // set directly, as no key sequence could
};

TEST_F(CustomSheet, AnAddPastTheLargestAmountIsRefusedWithAShake) {
    open();
    auto sheet = topAs<CustomAddCashVC>();
    auto label = sheet->lblAmount.lock();
    const RefusedAdd cases[] = {
        {largestAmount - 1, "$2"},
        {largestAmount, "$0.01"},
        {0, "$10,000,000,000,000"},
        {1.5e308, "$1e308"}, // the sum overflows to infinity
        {std::numeric_limits<double>::quiet_NaN(), "$5"},
    };
    for (const RefusedAdd& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on " + std::to_string(c.balance));
        app().ammount = c.balance;
        label->layer().removeAllAnimations();
        label->setText(c.typed);
        tap("btnAddAction");
        // Lets a wrongly presented loader arrive before the top screen is checked.
        finishMoving();
        EXPECT_EQ(top(), sheet);
        EXPECT_TRUE(shaking(*label));
        EXPECT_EQ(typed(), c.typed);
        // NaN compares unequal even to itself, so an equality check would fail on an untouched
        // balance.
        if (!std::isnan(c.balance)) {
            EXPECT_EQ(app().ammount, c.balance);
        }
    }

    // Up to the largest amount itself, the add goes through.
    app().ammount = largestAmount - 1;
    // The last refused case left its shake running, which would fail the check below.
    label->layer().removeAllAnimations();
    label->setText("$1");
    tap("btnAddAction");
    // Exact equality holds because doubles near ten trillion are about 0.002 apart, so taking off
    // a whole dollar and adding it back loses nothing.
    EXPECT_EQ(app().ammount, largestAmount);
    EXPECT_FALSE(shaking(*label));
    finishMoving();
    EXPECT_TRUE(std::dynamic_pointer_cast<AddLoaderVC>(top()));
}

TEST_F(CustomSheet, AddingZeroNeitherAddsNorShakes) {
    open();
    tap("btnAddAction");
    finishMoving();
    EXPECT_EQ(top()->className(), "CustomAddCashVC");
    EXPECT_FALSE(shaking(*topAs<CustomAddCashVC>()->lblAmount.lock()));
}

TEST_F(CustomSheet, CloseDismissesOnlyTheKeypadSheet) {
    open();
    press({4, 2});
    tap("btnCrossAction");
    finishMoving();
    EXPECT_EQ(top()->className(), "AddCashVC");
    // Typing alone must not touch the balance; the 42 is dropped with the sheet.
    EXPECT_EQ(app().ammount, 0);
}

TEST_F(CustomSheet, PayDoesNothingOutsideANavigationController) {
    open();
    press({4, 2});
    topAs<CustomAddCashVC>()->btnPayAction();
    finishMoving();
    EXPECT_EQ(top()->className(), "CustomAddCashVC");
    EXPECT_EQ(typed(), "$42");
}

} // namespace

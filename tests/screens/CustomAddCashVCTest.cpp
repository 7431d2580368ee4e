#include "screens/addcash/CustomAddCashVC.h"

#include "ScreenFixture.h"
#include "amount/AmountKeypad.h"
#include "amount/amount_text.h"
#include "screens/addcash/AddLoaderVC.h"
#include "screens/screen_support.h"
#include "tests/foundation/ScopedDefaultLocale.h"

#include <cmath>
#include <ostream>
#include <random>
#include <regex>

namespace {

constexpr int point = AmountKeypad::pointKey;
constexpr int del = AmountKeypad::deleteKey;

class CustomSheet : public ScreenFixture {
protected:
    void open() {
        openAddCash();
        tap("btnAmmountAction:", 5);
        finishMoving();
        ASSERT_TRUE(topAs<CustomAddCashVC>());
    }
    std::string typed() const {
        return topAs<CustomAddCashVC>()->lblAmount.lock()->text().value_or("<none>");
    }
    void press(const std::vector<int>& keys) {
        for (int key : keys)
            tap("btnNumberActionWithSender:", key);
    }
};

// One key press through the screen's own action, from a given label text.
std::optional<std::string> pressOn(CustomAddCashVC& sheet, std::optional<std::string> start, int tag) {
    auto label = sheet.lblAmount.lock();
    label->setText(std::move(start));
    auto key = std::make_shared<UIButton>();
    key->setTag(tag);
    sheet.btnNumberActionWithSender(key);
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

TEST_F(CustomSheet, KeypadRulesThroughTheAction) {
    struct Case {
        std::optional<std::string> start;
        int key;
        const char* result;
    };
    const Case cases[] = {
        {"$0", 5, "$5"},         {"$5", 0, "$50"},        {"$0", 0, "$0"},         {"$1,234", 5, "$12,345"},
        {"$12", point, "$12."},  {"$12.", point, "$12."}, {"$12.", 5, "$12.5"},    {"$12.5", point, "$12.5"},
        {"$0", point, "$0."},    {"$0.", 5, "$0.5"},      {"$1.", 0, "$1"},        {"$1", 5, "$15"},
        {"$0.5", 0, "$0.5"},     {"$1.234", 5, "$1.234"}, {"$1.236", 7, "$1.237"}, {"$12,345", del, "$1,234"},
        {"$1,000", del, "$100"}, {"$5", del, "$0"},       {"$0", del, "$0"},       {"$1.5", del, "$1"},
        {"$12.", del, "$12"},    {"$", del, "$"},         {"", del, ""},           {std::nullopt, del, ""},
        {"", 7, "$7"},           {"", point, "."},        {std::nullopt, 7, "$7"},
    };
    auto sheet = instantiateScreen<CustomAddCashVC>("CustomAddCashVC");
    sheet->loadViewIfNeeded();
    for (const Case& c : cases)
        EXPECT_EQ(pressOn(*sheet, c.start, c.key).value_or(""), c.result)
            << c.start.value_or("<none>") << " + " << c.key;

    ScopedDefaultLocale german("de_DE");
    EXPECT_EQ(pressOn(*sheet, "$1,234", 5), "$12,345");
    EXPECT_EQ(pressOn(*sheet, "$12.", 5), "$12.5");
    EXPECT_EQ(pressOn(*sheet, "$1,234.5", del), "$1,234");
}

struct AddCase {
    std::vector<int> keys;
    const char* typed;
    double added;
    const char* loaderText; // nullptr: nothing happens
};

void PrintTo(const AddCase& c, std::ostream* out) {
    *out << c.typed;
}

class CustomAdd : public CustomSheet, public ::testing::WithParamInterface<AddCase> {};

TEST_P(CustomAdd, RaisesTheBalanceByTheTypedAmountAndOpensTheLoader) {
    const AddCase& c = GetParam();
    app().ammount = 10;
    open();
    auto sheet = topAs<CustomAddCashVC>();
    press(c.keys);
    EXPECT_EQ(typed(), c.typed);

    tap("btnAddAction");
    EXPECT_EQ(app().ammount, 10 + c.added);
    finishMoving();
    auto loader = std::dynamic_pointer_cast<AddLoaderVC>(sheet->presentedViewController());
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
    tap("btnAddAction:");
    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    EXPECT_EQ(app().ammount, 10 + c.added);
}

INSTANTIATE_TEST_SUITE_P(
    TypedAmounts, CustomAdd,
    ::testing::Values(AddCase{{}, "$0", 0, nullptr}, AddCase{{point}, "$0.", 0, "$0."},
                      AddCase{{1, 2, point, 5}, "$12.5", 12.5, "$12.50"}, AddCase{{1, 2}, "$12", 12, "$12"},
                      AddCase{{1, 2, 3, 4, point, 2, 5}, "$1,234.25", 1234.25, "$1,234.25"},
                      AddCase{{point, 1, 2, 5}, "$0.125", 0.125, "$0.125"},
                      AddCase{{1, 2, point}, "$12.", 12, "$12."}));

TEST(KeypadSequences, AnyKeysLeaveAWellFormedAmount) {
    platform::HeadlessHost host;
    host.launch("AppDelegate");
    auto sheet = instantiateScreen<CustomAddCashVC>("CustomAddCashVC");
    sheet->loadViewIfNeeded();
    auto label = sheet->lblAmount.lock();
    const std::regex wellFormed(R"(\$(0|[1-9][0-9]{0,2}(,[0-9]{3})*)(\.[0-9]{0,3})?)");

    std::mt19937 random(20240601);
    // Runs of one key stress the extremes: hundreds of digits overflow the double range.
    std::uniform_int_distribution<int> anyKey(0, 11), runLength(1, 400);
    for (int round = 0; round < 200; ++round) {
        label->setText("$0");
        int key = anyKey(random);
        int run = runLength(random);
        for (int press = 0; press < run; ++press) {
            if (press % 7 == 3) key = anyKey(random);
            std::string before = label->text().value_or("");
            pressOn(*sheet, before, key);
            std::string after = label->text().value_or("");
            ASSERT_TRUE(std::regex_match(after, wellFormed)) << before << " + " << key << " gave " << after;
            ASSERT_TRUE(std::isfinite(amountFromText(after)));
        }
    }
}

TEST_F(CustomSheet, AnUnreadableOrOverflowingAmountNeverMakesTheBalanceInfinite) {
    open();
    auto sheet = topAs<CustomAddCashVC>();
    auto label = sheet->lblAmount.lock();

    // Enough nines pass the double range: the reading fails and the amount falls back to $0.
    auto nine = control("btnNumberActionWithSender:", 9);
    label->setText("$9");
    int presses = 0;
    while (typed() != "$0" && presses < 400) {
        sheet->btnNumberActionWithSender(nine);
        ++presses;
    }
    EXPECT_EQ(typed(), "$0");
    EXPECT_GT(presses, 300);

    // 1e308 reads, but added to a balance of 1.5e308 it overflows: the add is refused.
    label->setText("$1");
    auto zero = control("btnNumberActionWithSender:", 0);
    for (int i = 0; i < 308; ++i)
        sheet->btnNumberActionWithSender(zero);
    EXPECT_EQ(amountFromText(typed()), 1e308);
    app().ammount = 1.5e308;
    tap("btnAddAction");
    finishMoving();
    EXPECT_EQ(app().ammount, 1.5e308);
    EXPECT_EQ(top(), sheet);

    app().ammount = 5e307;
    tap("btnAddAction");
    finishMoving();
    EXPECT_EQ(app().ammount, 5e307 + 1e308);
    EXPECT_TRUE(std::dynamic_pointer_cast<AddLoaderVC>(top()));
}

TEST_F(CustomSheet, CloseDismissesOnlyTheKeypadSheet) {
    open();
    press({4, 2});
    tap("btnCrossAction");
    finishMoving();
    EXPECT_EQ(top()->className(), "AddCashVC");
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

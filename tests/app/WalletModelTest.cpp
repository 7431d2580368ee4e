// The monkey's money account does its own arithmetic, apart from the app's: each rule against a
// table of amounts worked out by hand, the edges of each among them.

#include "app/WalletModel.h"

#include <gtest/gtest.h>

namespace {

TEST(WalletModel, ReadsTheCentsOfAmountTexts) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"$0", 0},
        {"$12", 1200},
        {"$12.5", 1250},
        {"$12.", 1200},
        {"$0.05", 5},
        {"$1,234.5", 123450},
        {"$1234.56", 123456},
        {"$9,999,999,999,999.99", 999'999'999'999'999},
        {"$1.234", std::nullopt}, // a third fraction digit
        {"12", std::nullopt},     // no dollar sign
        {"$", std::nullopt},
        {"$.5", std::nullopt},       // no whole dollars
        {"$1,23", std::nullopt},     // a group of two
        {"$1234,567", std::nullopt}, // a first group of four
        {"$1,,234", std::nullopt},
        {",123", std::nullopt},
        {"$1,234,", std::nullopt},
        {"$-5", std::nullopt},
        {"$1e3", std::nullopt},
        {"$1.2.3", std::nullopt},
        {"$1234567890123456", std::nullopt}, // sixteen digits
    };
    for (const auto& [text, cents] : cases)
        EXPECT_EQ(WalletModel::centsOf(text), cents) << text;
    EXPECT_EQ(WalletModel::fractionDigits("$1.234"), 3);
    EXPECT_EQ(WalletModel::fractionDigits("$1."), 0);
    EXPECT_EQ(WalletModel::fractionDigits("$1,234"), 0);
}

TEST(WalletModel, WritesAmountsForHomeTheTabIconAndMessages) {
    const std::vector<std::tuple<std::int64_t, std::string, std::string>> amounts = {
        // cents, home's text, a message's
        {0, "$0.00", "$0"},
        {5, "$0.05", "$0.05"},
        {1250, "$12.50", "$12.50"},
        {2500, "$25.00", "$25"},
        {100'000, "$1,000.00", "$1,000"},
        {123'456'789, "$1,234,567.89", "$1,234,567.89"},
    };
    for (const auto& [cents, home, message] : amounts) {
        EXPECT_EQ(WalletModel::homeText(cents), home) << cents;
        EXPECT_EQ(WalletModel::dollarsText(cents), message) << cents;
    }
    EXPECT_EQ(WalletModel::dollarsText(std::int64_t{-93'964}), "-$939.64");

    // Dollars as the app holds them: whole cents give or take the double's error, or the digits
    // past them.
    const std::vector<std::pair<double, std::string>> held = {
        {-93964.889999999999, "-$93,964.89"},
        {0.1 + 0.2, "$0.30"},
        {2.0, "$2"},
        {12.345, "$12.345"},
        {-0.005, "-$0.005"},
        {9'999'999'999'999.99, "$9,999,999,999,999.99"},
    };
    for (const auto& [dollars, text] : held)
        EXPECT_EQ(WalletModel::dollarsText(dollars), text) << dollars;

    const std::vector<std::pair<std::int64_t, std::string>> icons = {
        {0, "0"},
        {999, "999"},
        {1000, "1K"},
        {1200, "1.2K"},
        {1250, "1.2K"},
        {1950, "1.9K"},
        {1999, "2.0K"},
        {12'345, "12.3K"},
        {999'999, "1.0M"},
        {1'000'000, "1M"},
        {2'500'000, "2.5M"},
        {999'999'999, "1.0B"},
        {1'000'000'000'000, "1T"},
        {1'234'000'000'000, "1.2T"},
    };
    for (const auto& [dollars, text] : icons)
        EXPECT_EQ(WalletModel::shortText(dollars), text) << dollars;
}

TEST(WalletModel, TakesTheInstantFeeRoundedHalfUp) {
    const std::vector<std::tuple<std::int64_t, std::int64_t, bool>> cases = {
        // cents, the fee in cents (1.75 %), whether rounding took it up
        {0, 0, false},
        {28, 0, false},   // 0.49 of a cent
        {29, 1, true},    // 0.5075
        {100, 2, true},   // 1.75
        {1000, 18, true}, // 17.5 exactly: half up
        {2000, 35, false},
        {3000, 53, true},                                // 52.5
        {2857, 50, true},                                // 49.9975
        {123'456, 2160, false},                          // 2160.48
        {999'999'999'999'999, 17'500'000'000'000, true}, // 17,499,999,999,999.98…
    };
    for (const auto& [cents, fee, up] : cases) {
        EXPECT_EQ(WalletModel::instantFee(cents), fee) << cents;
        EXPECT_EQ(WalletModel::feeRoundsUp(cents), up) << cents;
    }
}

} // namespace

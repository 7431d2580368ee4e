/*
 * Checks how numbers become text for a given locale: grouping, rounding, digits and symbols. A
 * formatter starts from a locale's symbols, and later setter calls replace single ones for both
 * doubles and 64-bit integers. A formatter that could not be set up stays usable but gives empty
 * text. Expected strings are written out in full, so the tests rely on ICU's locale data.
 */
#include "platform/foundation/NumberFormatter.h"

#include "tests/foundation/ScopedDefaultLocale.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct DoubleCase {
    double value;
    const char* text;
};

// A tie at the fourth fraction digit goes to the even neighbour: 1.0015 lies between 1.001 and
// 1.002 and becomes 1.002, while 1.0025 stays at 1.002. 999.9995 carries all the way to 1,000.
// Trailing zeros are dropped, so 1.000 is written "1".
TEST(NumberFormatter, WritesDoublesGroupedWithAtMostThreeFractionDigitsHalvesToEven) {
    const DoubleCase cases[] = {
        {1234.5, "1,234.5"},   {1234567.0, "1,234,567"},
        {12.0, "12"},          {0.05, "0.05"},
        {0.5, "0.5"},          {0.1 + 0.2, "0.3"},
        {1.0005, "1"}, // the shortest decimal of the double is a tie
        {1.0015, "1.002"},     {1.0025, "1.002"},
        {999.9995, "1,000"},   {0.00025, "0"},
        {-1234.5, "-1,234.5"}, {1e21, "1,000,000,000,000,000,000,000"},
    };
    platform::NumberFormatter formatter("en_US");
    ASSERT_TRUE(formatter.valid());
    for (const auto& c : cases)
        EXPECT_EQ(formatter.format(c.value), c.text) << c.value;
}

// The two extremes need more digits than a double holds exactly; converting the maximum to double
// would end it in 808 instead of 807.
TEST(NumberFormatter, WritesWholeNumbersWithoutAPoint) {
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {100, "100"},
        {1234567, "1,234,567"},
        {-1000, "-1,000"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    platform::NumberFormatter formatter("en_US");
    for (const auto& c : cases)
        EXPECT_EQ(formatter.format(c.value), c.text) << c.value;
}

TEST(NumberFormatter, WritesEveryDigitOfAHugeDouble) {
    std::string text = platform::NumberFormatter("en_US").format(1e308);
    // 1e308 is a 1 followed by 308 zeros, 309 digits, and 308 / 3 gives 102 whole groups with a
    // separator before each.
    EXPECT_EQ(text.size(), 309u + 102u);
    EXPECT_EQ(text.substr(0, 8), "100,000,");
    EXPECT_EQ(text.substr(text.size() - 4), ",000");
}

TEST(NumberFormatter, SymbolsOverrideTheLocale) {
    platform::NumberFormatter formatter("de_DE");
    EXPECT_EQ(formatter.format(1234.5), "1.234,5");
    EXPECT_EQ(formatter.groupingSeparator(), ".");
    EXPECT_EQ(formatter.decimalSeparator(), ",");

    formatter.setGroupingSeparator(",");
    formatter.setDecimalSeparator(".");
    EXPECT_EQ(formatter.groupingSeparator(), ",");
    EXPECT_EQ(formatter.decimalSeparator(), ".");
    EXPECT_EQ(formatter.format(1234.5), "1,234.5");
    EXPECT_EQ(formatter.format(std::int64_t{1234567}), "1,234,567");
}

TEST(NumberFormatter, LatinDigitsAndMinusSignReplaceTheLocales) {
    platform::NumberFormatter formatter("fa_IR");
    // Checked before the switch to Latin digits, to show that the locale really starts with digits
    // of its own.
    EXPECT_NE(formatter.format(-1234.5).find("\xDB\xB1"), std::string::npos); // EXTENDED ARABIC-INDIC ONE
    formatter.setLatinDigits();
    formatter.setMinusSign("-");
    formatter.setGroupingSeparator(",");
    formatter.setDecimalSeparator(".");
    EXPECT_EQ(formatter.minusSign(), "-");
    EXPECT_EQ(formatter.format(-1234567.5), "-1,234,567.5");
}

TEST(NumberFormatter, DefaultConstructedFollowsTheDefaultLocaleOfTheMoment) {
    {
        // The inner block ends this guard before the English one starts, so the two defaults do
        // not overlap.
        ScopedDefaultLocale german("de_DE");
        EXPECT_EQ(platform::NumberFormatter().format(1234.5), "1.234,5");
    }
    ScopedDefaultLocale english("en_US");
    EXPECT_EQ(platform::NumberFormatter().format(1234.5), "1,234.5");
}

TEST(NumberFormatter, ALocaleWithoutADecimalPatternGivesAnInvalidFormatterThatWritesNothing) {
    // Hebrew numerals are written by rules rather than by a digit pattern, so there is no decimal
    // pattern to format with.
    platform::NumberFormatter formatter("he@numbers=hebr");
    EXPECT_FALSE(formatter.valid());
    EXPECT_EQ(formatter.format(12.5), "");
    EXPECT_EQ(formatter.format(std::int64_t{12}), "");
    formatter.setGroupingSeparator(",");
    // On an invalid formatter the setter has no effect and the getter gives empty text.
    EXPECT_EQ(formatter.groupingSeparator(), "");
}

TEST(NumberFormatter, MovingHandsOverTheIcuFormatter) {
    platform::NumberFormatter source("en_US");
    // Neither en_US nor de_DE groups with "_", so finding it after each move proves that the
    // customised state travelled, not just the locale name.
    source.setGroupingSeparator("_");
    platform::NumberFormatter moved(std::move(source));
    EXPECT_EQ(moved.format(1234.0), "1_234");

    platform::NumberFormatter assigned("de_DE");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.format(1234.0), "1_234");
}

} // namespace

/*
 * Holds the amount functions to exact results, mostly through tables that pair an input with its
 * expected text or number. Amounts appear as doubles of dollars or as whole counts of cents or
 * dollars, and the largest amount, $9,999,999,999,999.99, marks how far the exactness has to
 * reach. Writing and reading are checked apart, then together near that top, where each text must
 * read back to the very double it came from.
 */
#include "amount/amount_text.h"
#include "tests/foundation/ScopedDefaultLocale.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(GroupedText, WritesCommaGroupsAndTheFractionWithoutTrailingZeros) {
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {1234.5, "1,234.5"},
        {1234567.0, "1,234,567"},
        {12.0, "12"},
        {0.05, "0.05"},
        {0.5, "0.5"},
        {1234.56, "1,234.56"},
        {1.0005, "1"},
        {0.125, "0.125"},
        {0.0, "0"},
        {-1234.5, "-1,234.5"},
        {1e15, "1,000,000,000,000,000"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(groupedText(c.value), c.text) << c.value;

    // int64Max has more digits than a double can hold. Formatting it by way of a double would give
    // 2^63, whose text ends in 808 and not 807.
    const struct {
        std::int64_t value;
        const char* text;
    } wholes[] = {{0, "0"}, {100, "100"}, {1234567, "1,234,567"}, {int64Max, "9,223,372,036,854,775,807"}};
    for (const auto& c : wholes)
        EXPECT_EQ(groupedText(c.value), c.text) << c.value;
}

TEST(GroupedText, ShowsAtMostTwoDecimalsWithoutTrailingZerosForAValueRoundedToCents) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> dollars(0, 10'000'000);
    for (int i = 0; i < 20000; ++i) {
        double value = roundedToCents(dollars(random));
        std::string text = groupedText(value);
        std::size_t point = text.find('.');
        // Whole dollars have no fraction to check. Going on would wrap npos + 1 to 0 and take the
        // whole text as the fraction.
        if (point == std::string::npos) continue;
        std::string fraction = text.substr(point + 1);
        ASSERT_GE(fraction.size(), 1u) << text;
        ASSERT_LE(fraction.size(), 2u) << text;
        ASSERT_NE(fraction.back(), '0') << text;
        ASSERT_LE(decimalPlaces(value), 2) << text;
    }
}

// The locales differ in separators, digits or grouping: de_DE would write 1.234.567,5 and hi_IN
// would group 12345678 as 1,23,45,678.
TEST(AmountFormatter, WritesAmountTextsWhateverTheDefaultLocale) {
    const char* locales[] = {"de_DE", "fr_FR", "de_CH",       "hi_IN",
                             "ar_EG", "fa_IR", "en_US_POSIX", "he@numbers=hebr"};
    for (const char* locale : locales) {
        ScopedDefaultLocale scoped(locale);
        // Made inside the scope, while the locale under test is the default; a formatter made
        // before the loop would prove nothing about it.
        platform::NumberFormatter formatter = makeAmountFormatter();
        EXPECT_EQ(formatter.format(1234567.5), "1,234,567.5") << locale;
        EXPECT_EQ(formatter.format(-1234.25), "-1,234.25") << locale;
        EXPECT_EQ(formatter.format(std::int64_t{12345678}), "12,345,678") << locale;
    }
}

TEST(AmountFormatter, IsOneSharedFormatter) {
    EXPECT_EQ(&amountFormatter(), &amountFormatter());
}

TEST(RoundedToCents, RoundsHalvesAwayFromZeroInDoublePrecision) {
    const struct {
        double value;
        double rounded;
    } cases[] = {
        {1.005, 1.0}, // 1.005 * 100 is 100.49999999999999
        {0.125, 0.13},      {-0.125, -0.13}, {2.675, 2.68}, {1234.567, 1234.57},
        {1234.56, 1234.56}, {0.0, 0.0},      {0.004, 0.0},  {0.005, 0.01},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundedToCents(c.value), c.rounded) << c.value;
}

// The share is cents × basis points / 10,000. 600 × 175 is 105,000, or 10.5 cents, hence 11;
// 123,450 cents give 2,160.375, hence 2,160. The largest amount's product, about 1.75 × 10^17,
// still fits an int64.
TEST(ShareOfCents, RoundsExactHalvesOfACentAwayFromZero) {
    const struct {
        std::int64_t cents, basisPoints, share;
    } cases[] = {
        {600, 175, 11},  // $0.105, which 6 / 100 * 1.75 puts below the half
        {3000, 175, 53}, // $0.525
        {1000, 175, 18}, // $0.175
        {10000, 175, 175},
        {123450, 175, 2160},
        {100, 175, 2},
        {0, 175, 0},
        {1, 175, 0},
        {-600, 175, -11},
        {largestAmountCents, 175, 17'500'000'000'000}, // the largest amount's, with no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(shareOfCents(c.cents, c.basisPoints), c.share) << c.cents << " × " << c.basisPoints;
}

// Arithmetic noise counts too: 0.1 + 0.2 is stored as a double whose shortest text is
// 0.30000000000000004, with 17 digits after the point.
TEST(DecimalPlaces, CountsTheDigitsAfterThePointOfTheNumberAsStored) {
    const struct {
        double value;
        int places;
    } cases[] = {
        {12.0, 0}, {12.5, 1},  {12.25, 2},   {0.1 + 0.2, 17}, {100.0, 0}, {100.1, 1},    {0.01, 2},
        {0.0, 0},  {-3.75, 2}, {1234.56, 2}, {1e15, 0},       {1e-5, 0},  {infinity, 0}, // no point in the
                                                                                         // shortest text
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimalPlaces(c.value), c.places) << c.value;
}

// The count is divided by its unit, rounded to two decimals, then cut to one: 1290 is 1.29 and
// shows 1.2K, while 1299 becomes 1.30 and shows 1.3K. An exact multiple drops the decimal, so 1000
// is 1K but 1001 is 1.0K. Negative counts are written in full, without a unit.
TEST(AbbreviatedAmount, ShowsThousandsToTrillionsWithOneDigitCutAfterRoundingAtTheSecond) {
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1K"},
        {1001, "1.0K"},
        {1050, "1.0K"},
        {1099, "1.1K"},
        {1234, "1.2K"},
        {1290, "1.2K"},
        {1299, "1.3K"},
        {1950, "1.9K"},
        {2000, "2K"},
        {12345, "12.3K"},
        {999949, "999.9K"},
        {1000000, "1M"},
        {1234567, "1.2M"},
        {1500000, "1.5M"},
        {2500000, "2.5M"},
        {999949999, "999.9M"},
        {1000000000, "1B"},
        {1000000001, "1.0B"},
        {2500000000, "2.5B"},
        {999949999999, "999.9B"},
        {1000000000000, "1T"},
        {1234567890123, "1.2T"},
        {9999999999999, "10.0T"}, // the largest amount's whole dollars
        // Past the largest amount, which no balance reaches, the text grows.
        {9200000000000000000, "9200000T"},
        {5000000500000000000, "5000000.5T"},
        {int64Max, "9223372.0T"},
        {-1, "-1"},
        {-5000, "-5000"},
        {-2500000, "-2500000"},
        {int64Min, "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(abbreviatedAmount(c.count), c.text) << c.count;
}

// 1999 is 1.999, which rounds to 2.00 and shows 2.0K. When the carry reaches 1000 the unit must
// change too, so 999996 shows 1.0M and not 1000.0K.
TEST(AbbreviatedAmount, CarriesAFirstDecimalThatRoundsUpToTenIntoTheWholePart) {
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {
        {1999, "2.0K"},         {9999, "10.0K"},         {19999, "20.0K"},           {99999, "100.0K"},
        {999996, "1.0M"},       {999999, "1.0M"},        {1999999, "2.0M"},          {999999999, "1.0B"},
        {999999999999, "1.0T"}, {1999999999999, "2.0T"}, {99999999999999, "100.0T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(abbreviatedAmount(c.count), c.text) << c.count;
}

TEST(AbbreviatedAmount, StaysShortUpToTheLargestAmount) {
    // Every count just below, at and just past each power of ten, and a spread between them.
    std::vector<std::int64_t> counts;
    const std::int64_t top = largestAmountCents / 100;
    // The last power within the limit is 10^12, so the largest count made here is 9.5 × 10^12, far
    // from overflow.
    for (std::int64_t power = 1; power <= top; power *= 10)
        for (std::int64_t count : {power - 1, power, power + 1, power * 5 - 1, power * 9 + power / 2})
            counts.push_back(count);
    for (std::int64_t count = 1; count <= top; count = count * 7 + 3)
        counts.push_back(count);
    counts.push_back(top);
    for (std::int64_t count : counts) {
        if (count < 0 || count > top) continue;
        std::string text = abbreviatedAmount(count);
        EXPECT_LE(text.size(), std::string("999.9K").size()) << count << " gives " << text;
    }
}

// Dollar signs and commas go wherever they stand, so -$5 is -5 and $1,2,3 is 123. The rest must be
// one finite decimal number from end to end, exponent allowed; a space, a stray letter or an
// overflow turns the whole text into 0.
TEST(AmountFromText, RemovesDollarsAndCommasAndReadsTheRestStrictly) {
    const struct {
        std::string_view text;
        double value;
    } cases[] = {
        {"$1,234.56", 1234.56},
        {"$0", 0.0},
        {"$12.", 12.0},
        {"$.5", 0.5},
        {"$1,000,000", 1000000.0},
        {"$1,2,3", 123.0},
        {"$$5", 5.0},
        {"$1e3", 1000.0},
        {"-$5", -5.0},
        {"", 0.0},
        {"$", 0.0},
        {"$,", 0.0},
        {"12 ", 0.0},
        {" 12", 0.0},
        {"$12abc", 0.0},
        {"$inf", 0.0},
        {"$nan", 0.0},
        {"$infinity", 0.0},
        {"$0x10", 0.0},
        {"$1e400", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amountFromText(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadAmountText, TellsAFailedReadingApartFromZero) {
    EXPECT_EQ(readAmountText("$0"), 0.0);
    EXPECT_EQ(readAmountText("$0."), 0.0);
    EXPECT_EQ(readAmountText("$"), std::nullopt);
    EXPECT_EQ(readAmountText("$1e400"), std::nullopt);
    EXPECT_EQ(readAmountText("$nan"), std::nullopt);
}

// Casting an out-of-range double to int64 is undefined in C++, so the bounds matter exactly: 2^63
// already saturates, because int64Max itself has no double, while int64Min is exactly -2^63.
TEST(SaturatingWholeDollars, CutsTowardZeroAndSaturatesAtTheRange) {
    const struct {
        double value;
        std::int64_t dollars;
    } cases[] = {
        {1234.56, 1234},
        {25.99, 25},
        {0.5, 0},
        {-0.5, 0},
        {-1234.56, -1234},
        {9223372036854774784.0, 9223372036854774784}, // the largest double below 2^63
        {9223372036854775808.0, int64Max},
        {1e19, int64Max},
        {infinity, int64Max},
        {-9223372036854775808.0, int64Min},
        {-1e19, int64Min},
        {-infinity, int64Min},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saturatingWholeDollars(c.value), c.dollars) << c.value;
}

TEST(LargestAmount, EveryAmountOfCentsUpToItShowsItsCentsExactly) {
    EXPECT_EQ(groupedText(largestAmount), "9,999,999,999,999.99");
    EXPECT_EQ(roundedToCents(largestAmount), largestAmount);
    EXPECT_EQ(decimalPlaces(largestAmount), 2);
    // The cents just below the top, where a double has the fewest digits to spare.
    for (std::int64_t cents = largestAmountCents - 1000; cents <= largestAmountCents; ++cents) {
        double value = roundedToCents(static_cast<double>(cents) / 100);
        // Adding 100 keeps the leading zero: 5 cents become 105, then 05.
        std::string whole = groupedText(cents / 100), fraction = std::to_string(100 + cents % 100).substr(1);
        // Matches what groupedText leaves out: 50 becomes 5, and 00 becomes empty, so no point is
        // expected either.
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        ASSERT_EQ(groupedText(value), fraction.empty() ? whole : whole + "." + fraction) << cents;
        ASSERT_EQ(amountFromText("$" + groupedText(value)), value) << cents;
    }
}

// Looks at the typed text, not its value: $12.50 has two digits here, where decimalPlaces(12.5)
// gives 1.
TEST(DigitsAfterPoint, CountsTheFractionAsWrittenTrailingZerosIncluded) {
    const struct {
        const char* text;
        int digits;
    } cases[] = {
        {"$12", 0},    {"$12.", 0}, {"$12.5", 1}, {"$12.50", 2}, {"$1,234.0", 1},
        {"$0.125", 3}, {"", 0},     {".", 0},     {"$1.0 ", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digitsAfterPoint(c.text), c.digits) << '"' << c.text << '"';
}

} // namespace

/*
 * Checks the conversion between doubles and locale-independent text, and the search for where a
 * text's last visible character begins. The writer gives the shortest digits that read back to the
 * same double, and the reader takes a decimal number only if it fills the whole text. A random
 * test joins the two and compares bit patterns. The writer also produces "inf" and "nan", which
 * the reader refuses, so the round trip covers finite values only.
 */
#include "platform/foundation/number_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Small values stay plain down to 0.0001 and switch to an exponent at 1e-05. Large ones stay plain
// up to 2^53, 9007199254740992; the next double, 9007199254740994, already gets an exponent. Plain
// whole numbers keep ".0", exponents have at least two digits, and the sign of a NaN is dropped.
TEST(ShortestText, LaysOutTheShortestRoundTripDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.0, "12.0"},
        {100.0, "100.0"},
        {12.5, "12.5"},
        {12.25, "12.25"},
        {-12.25, "-12.25"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.01, "0.01"},
        {1e-4, "0.0001"},
        {0.00012, "0.00012"},
        {1e-5, "1e-05"},
        {1.5e-5, "1.5e-05"},
        {123456.789, "123456.789"},
        {1e15, "1000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {9007199254740994.0, "9.007199254740994e+15"},
        {1e16, "1e+16"},
        {-1e16, "-1e+16"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {infinity, "inf"},
        {-infinity, "-inf"},
        {nan, "nan"},
        {-nan, "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::shortestText(c.value), c.text);
}

// The two ends of the range differ: 1e-400 is too small and reads as zero, while 1e400 is too
// large and gives no value. The "5\0" case passes its length explicitly, because a view made from
// the literal alone would stop at the NUL and hold just "5".
TEST(ReadCLocaleNumber, ReadsOnlyTheWholeTextAsADecimalNumber) {
    const struct {
        std::string_view text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12.0},
        {"+5", 5.0},
        {"-5", -5.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5", -0.5},
        {"00012.50", 12.5},
        {"1e5", 1e5},
        {"1E5", 1e5},
        {"1e+5", 1e5},
        {"2.5e-3", 2.5e-3},
        {".5e1", 5.0},
        {"0.30000000000000004", 0.1 + 0.2},
        {"1e-400", 0.0},    // below the smallest subnormal: reads as zero
        {"4e-320", 4e-320}, // subnormal
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"e5", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"-.e1", std::nullopt},
        {"", std::nullopt},
        {" 5", std::nullopt},
        {"\t5", std::nullopt},
        {"5 ", std::nullopt},
        {"5\n", std::nullopt},
        {std::string_view("5\0", 2), std::nullopt},
        {"--5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"nan", std::nullopt},
        {"nan(1)", std::nullopt},
        {"0x1p3", std::nullopt},
        {"0x10", std::nullopt},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"\xEF\xBC\x91", std::nullopt}, // FULLWIDTH DIGIT ONE
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::readCLocaleNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadCLocaleNumber, ReadsAHugeFiniteNumberAndFailsJustPastTheRange) {
    // A 1 and 308 zeros is 1e308, below the largest double of about 1.8e308; one more zero makes
    // 1e309, which does not fit.
    std::string largest = "1" + std::string(308, '0');
    EXPECT_EQ(platform::readCLocaleNumber(largest), 1e308);
    EXPECT_EQ(platform::readCLocaleNumber(largest + "0"), std::nullopt);
}

TEST(ShortestTextAndReadCLocaleNumber, RoundTripEveryFiniteDouble) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 20000; ++i) {
        // Random bits reach all magnitudes and both signs, which drawing from a numeric range
        // would not. Infinities and NaNs also turn up and are skipped.
        double value = std::bit_cast<double>(random());
        if (!std::isfinite(value)) continue;
        std::string text = platform::shortestText(value);
        std::optional<double> read = platform::readCLocaleNumber(text);
        ASSERT_TRUE(read.has_value()) << text;
        // Comparing bits also tells -0.0 from 0.0, which == treats as equal.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

// Results are byte offsets. In "$12" followed by e and its accent, the last character starts at 3
// although it takes three bytes. Empty text gives 0, the same as a single character.
TEST(LastCharacterStart, FindsTheStartOfTheLastUserPerceivedCharacter) {
    const struct {
        std::string_view text;
        std::size_t start;
    } cases[] = {
        {"", 0},
        {"$", 0},
        {"$5", 1},
        {"$12.", 3},
        {"$12e\xCC\x81", 3},                                  // e + COMBINING ACUTE ACCENT
        {"e\xCC\x81", 0},                                     // one character in three bytes
        {"$1\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2},            // thumbs up + skin tone modifier
        {"$\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},             // flag: two regional indicators
        {"$\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 1}, // woman + ZWJ + laptop
        {"a\r\n", 1},
        {"$\xFF", 1}, // an invalid byte is a character of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::lastCharacterStart(c.text), c.start) << c.text;
}

} // namespace

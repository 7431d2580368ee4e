#include "amount/AmountKeypad.h"

#include "amount/amount_text.h"
#include "tests/amount/keypad_cases.h"
#include "tests/foundation/ScopedDefaultLocale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <regex>
#include <string>

namespace {

using namespace keypad_cases;

void expectKeys(const std::vector<KeyCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(AmountKeypad::applyKey(c.typed, c.key), c.result) << '"' << c.typed << "\" key " << c.key;
}

TEST(AmountKeypad, FollowsTheKeypadTable) {
    expectKeys(table());
}

TEST(AmountKeypad, AppendsTheDecimalTextOfAnyOtherTag) {
    expectKeys({
        {"$1", 42, shows("$142")},
        {"$1,234", 100, shows("$1,234,100")},
        {"$0.", 12, shows("$0.12")},
        {"$0.1", 12, refused},   // two digits at once still pass whole cents
        {"$1", -3, shows("$0")}, // "1-3" does not read
        {"$", -5, shows("$5")},  // the typed amount never shows a sign
        {"$1", 2'000'000'000'000, refused},
    });
}

TEST(AmountKeypad, ReadsAnyOtherTextAsItsNumberWithoutTrailingZeros) {
    expectKeys({
        {"$1e1", 2, shows("$1,000,000,000,000")},
        {"$1e3", 1, refused}, // 1e31
        {"$2.5e-10", del, shows("$0.25")},
        {"$+0.1", 5, shows("$0.15")},
        {"$2.0005e+", 0, shows("$2")}, // 2.0005 rounds to 2.00 half to even; no zero was typed
        {"$1e-4", 5, shows("$0")},
        {"$1e4000", del, shows("$0")}, // past the double range: the reading fails
        // Only a text the keypad did not write holds more than cents: what is left rounds to
        // them, half to even on the digits.
        {"$0.1259", del, shows("$0.12")},
        {"$1.2355", del, shows("$1.24")},
        {"$1.2450", del, shows("$1.24")},
    });
}

TEST(AmountKeypad, DeleteRemovesOneWholeUserPerceivedCharacter) {
    expectKeys({
        {"$12e\xCC\x81", del, shows("$12")},                      // e + combining acute, not just the accent
        {"$1\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", del, shows("$1")}, // thumbs up with its skin tone
        {"e\xCC\x81", del, unchanged},                            // a single character in three bytes
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", del, unchanged},
    });
}

TEST(AmountKeypad, WritesCommaGroupsAndAPointWhateverTheDefaultLocale) {
    for (const char* locale : {"de_DE", "fr_FR", "ar_EG", "hi_IN"}) {
        ScopedDefaultLocale scoped(locale);
        EXPECT_EQ(AmountKeypad::applyKey("$1,234", 5), shows("$12,345")) << locale;
        EXPECT_EQ(AmountKeypad::applyKey("$1,234.", 5), shows("$1,234.5")) << locale;
        EXPECT_EQ(AmountKeypad::applyKey("$12,345,678", del), shows("$1,234,567")) << locale;
    }
}

// "$", grouped digits without leading zeros, and either nothing, a lone trailing point, or one
// or two fraction digits.
const std::regex wellFormed(R"(\$(0|[1-9][0-9]{0,2}(,[0-9]{3})*)(\.[0-9]{0,2})?)");

// Whether the digits of a well-formed amount stand for at most $9,999,999,999,999.99, by
// comparing them as text.
bool withinLargestAmount(const std::string& text) {
    std::string digits;
    std::string fraction;
    bool point = false;
    for (char c : text.substr(1)) {
        if (c == ',') continue;
        if (c == '.') {
            point = true;
        } else {
            (point ? fraction : digits) += c;
        }
    }
    if (digits.size() != 13) return digits.size() < 13;
    fraction.resize(2, '0');
    return digits + fraction <= "999999999999999";
}

void expectWellFormed(const std::string& text) {
    ASSERT_TRUE(std::regex_match(text, wellFormed)) << text;
    ASSERT_TRUE(withinLargestAmount(text)) << text;
    std::optional<double> value = readAmountText(text);
    ASSERT_TRUE(value.has_value()) << text;
    ASSERT_GE(*value, 0.0) << text;
    ASSERT_LE(*value, largestAmount) << text;
}

TEST(AmountKeypad, AnySequenceOfKeysLeavesAWellFormedAmount) {
    const long tags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, point, point, del, del, del, 12, -4, 100};
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(tags) - 1);
    for (int sequence = 0; sequence < 1000; ++sequence) {
        std::string text = "$0";
        for (int press = 0; press < 40; ++press) {
            long tag = tags[pick(random)];
            AmountKeypad::Result result = AmountKeypad::applyKey(text, tag);
            if (result.effect == AmountKeypad::Effect::NewText) text = result.text;
            ASSERT_NO_FATAL_FAILURE(expectWellFormed(text)) << "after key " << tag;
        }
    }
}

TEST(AmountKeypad, TypingStopsAtTheLargestAmount) {
    std::string text = "$0";
    int taken = 0;
    for (int press = 0; press < 40; ++press) {
        AmountKeypad::Result result = AmountKeypad::applyKey(text, 9);
        if (result.effect == AmountKeypad::Effect::Refused) continue;
        ASSERT_EQ(result.effect, AmountKeypad::Effect::NewText);
        text = result.text;
        ++taken;
    }
    EXPECT_EQ(taken, 13);
    EXPECT_EQ(text, "$9,999,999,999,999");
    EXPECT_EQ(amountFromText(text), 9'999'999'999'999.0);
}

TEST(AmountKeypad, TypingStopsAtWholeCentsWhateverIsTyped) {
    // Every digit after the cents is refused, so the text only ever stands for whole cents.
    std::string text = "$9,999,999,999,999.";
    for (long digit : {9, 8, 7, 0, 5}) {
        AmountKeypad::Result result = AmountKeypad::applyKey(text, digit);
        if (result.effect == AmountKeypad::Effect::Refused) continue;
        ASSERT_EQ(result.effect, AmountKeypad::Effect::NewText);
        text = result.text;
    }
    EXPECT_EQ(text, "$9,999,999,999,999.98");
    EXPECT_EQ(amountFromText(text), 9'999'999'999'999.98);
    EXPECT_EQ(roundedToCents(amountFromText(text)), amountFromText(text));
}

} // namespace

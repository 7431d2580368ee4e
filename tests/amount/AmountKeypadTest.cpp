#include "amount/AmountKeypad.h"

#include "amount/amount_text.h"
#include "tests/foundation/ScopedDefaultLocale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <regex>
#include <string>

namespace {

constexpr int point = AmountKeypad::pointKey;
constexpr int del = AmountKeypad::deleteKey;

struct KeyCase {
    std::string_view text;
    int tag;
    std::optional<std::string> result; // nothing: no change
};

void expectKeys(const std::vector<KeyCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(AmountKeypad::applyKey(c.text, c.tag), c.result) << '"' << c.text << "\" key " << c.tag;
}

TEST(AmountKeypad, FollowsTheKeypadTable) {
    expectKeys({
        {"$0", 5, "$5"},         {"$5", 0, "$50"},
        {"$0", 0, "$0"},         {"$1,234", 5, "$12,345"},
        {"$12", point, "$12."},  {"$12.", point, std::nullopt},
        {"$12.", 5, "$12.5"},    {"$12.5", point, std::nullopt},
        {"$0", point, "$0."},    {"$0.", 5, "$0.5"},
        {"$1.", 0, "$1"},        {"$1", 5, "$15"},
        {"$0.5", 0, "$0.5"},     {"$1.234", 5, "$1.234"},
        {"$1.236", 7, "$1.237"}, {"$12,345", del, "$1,234"},
        {"$1,000", del, "$100"}, {"$5", del, "$0"},
        {"$0", del, "$0"},       {"$1.5", del, "$1"},
        {"$12.", del, "$12"},    {"$", del, std::nullopt},
        {"", del, std::nullopt}, {"", 7, "$7"},
        {"", point, "."},
    });
}

TEST(AmountKeypad, AppendsTheDecimalTextOfAnyOtherTag) {
    expectKeys({
        {"$1", 42, "$142"},
        {"$1,234", 100, "$1,234,100"},
        {"$0.12", 12, "$0.121"},
        {"$1", -3, "$0"}, // "1-3" does not read
        {"$", -5, "$5"},  // the typed amount never shows a sign
    });
}

TEST(AmountKeypad, DeleteRemovesOneWholeUserPerceivedCharacter) {
    expectKeys({
        {"$12e\xCC\x81", del, "$12"},                      // e + combining acute, not just the accent
        {"$1\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", del, "$1"}, // thumbs up with its skin tone
        {"e\xCC\x81", del, std::nullopt},                  // a single character in three bytes
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", del, std::nullopt},
    });
}

TEST(AmountKeypad, WritesCommaGroupsAndAPointWhateverTheDefaultLocale) {
    for (const char* locale : {"de_DE", "fr_FR", "ar_EG", "hi_IN"}) {
        ScopedDefaultLocale scoped(locale);
        EXPECT_EQ(AmountKeypad::applyKey("$1,234", 5), "$12,345") << locale;
        EXPECT_EQ(AmountKeypad::applyKey("$1,234.", 5), "$1,234.5") << locale;
        EXPECT_EQ(AmountKeypad::applyKey("$12,345,678", del), "$1,234,567") << locale;
    }
}

// "$", grouped digits without leading zeros, and either nothing, a lone trailing point, or up
// to three fraction digits of which the last is not zero.
const std::regex wellFormed(R"(\$(0|[1-9][0-9]{0,2}(,[0-9]{3})*)(\.|\.[0-9]{0,2}[1-9])?)");

void expectWellFormed(const std::string& text) {
    ASSERT_TRUE(std::regex_match(text, wellFormed)) << text;
    std::optional<double> value = readAmountText(text);
    ASSERT_TRUE(value.has_value()) << text;
    ASSERT_TRUE(std::isfinite(*value)) << text;
    ASSERT_GE(*value, 0.0) << text;
    if (text.back() != '.') {
        ASSERT_EQ(text.substr(1), groupedText(*value)) << "not normalised";
    }
}

TEST(AmountKeypad, AnySequenceOfKeysLeavesAWellFormedAmount) {
    const int tags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, point, point, del, del, del, 12, -4, 100};
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(tags) - 1);
    for (int sequence = 0; sequence < 1000; ++sequence) {
        std::string text = "$0";
        for (int press = 0; press < 40; ++press) {
            int tag = tags[pick(random)];
            if (auto next = AmountKeypad::applyKey(text, tag)) text = *next;
            ASSERT_NO_FATAL_FAILURE(expectWellFormed(text)) << "after key " << tag;
        }
    }
}

TEST(AmountKeypad, TypingPastTheDoubleRangeFallsBackToZero) {
    std::string text = "$0";
    std::size_t longest = 0;
    int presses = 0;
    do {
        text = *AmountKeypad::applyKey(text, 9);
        ASSERT_NO_FATAL_FAILURE(expectWellFormed(text));
        longest = std::max(longest, text.size());
    } while (text != "$0" && ++presses < 400);
    EXPECT_EQ(text, "$0");
    EXPECT_GT(longest, 400u); // 309 digits with their commas
}

} // namespace

/*
 * Checks that amount texts, amount parsing and the keypad keep comma groups and a decimal point
 * when the process's default locale is German, which writes 1.234,5; the global environment sets
 * that locale before any test runs, so the formatting below happens under it.
 */
#include "amount/AmountKeypad.h"
#include "amount/amount_text.h"

#include <gtest/gtest.h>
#include <string>
#include <unicode/locid.h>

namespace {

class GermanDefaultLocale : public testing::Environment {
public:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("de_DE"), status);
        ASSERT_TRUE(U_SUCCESS(status));
    }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new GermanDefaultLocale);

TEST(GermanDefaultLocale, AmountTextsStillUseCommaGroupsAndAPoint) {
    ASSERT_EQ(std::string(icu::Locale::getDefault().getName()), "de_DE");
    EXPECT_EQ(groupedText(1234.5), "1,234.5");
    EXPECT_EQ(groupedText(std::int64_t{1234567}), "1,234,567");
    EXPECT_EQ(AmountKeypad::applyKey("$1,234", 5).text, "$12,345");
    EXPECT_EQ(amountFromText(groupedText(1234.5)), 1234.5);
}

} // namespace

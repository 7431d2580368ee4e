// The amount cases again, in a process whose default locale (ORVALO_TEST_LOCALE) is set before
// anything formats, so that the shared amount formatter is created under it: amount texts and
// the keypad give the same results in every language.

#include "amount/AmountKeypad.h"
#include "amount/amount_text.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unicode/locid.h>

namespace {

class DefaultLocale : public testing::Environment {
public:
    void SetUp() override {
        const char* name = std::getenv("ORVALO_TEST_LOCALE");
        ASSERT_TRUE(name && *name) << "set ORVALO_TEST_LOCALE";
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
        ASSERT_TRUE(U_SUCCESS(status));
    }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new DefaultLocale);

TEST(DefaultLocale, AmountTextsStillUseCommaGroupsAndAPoint) {
    ASSERT_EQ(std::string(icu::Locale::getDefault().getName()), std::getenv("ORVALO_TEST_LOCALE"));
    EXPECT_EQ(groupedText(1234.5), "1,234.5");
    EXPECT_EQ(groupedText(std::int64_t{1234567}), "1,234,567");
    EXPECT_EQ(groupedText(-0.125), "-0.125");
    EXPECT_EQ(AmountKeypad::applyKey("$1,234", 5).text, "$12,345");
    EXPECT_EQ(AmountKeypad::applyKey("$1.2", 6).text, "$1.26");
    EXPECT_EQ(amountFromText(groupedText(1234.5)), 1234.5);
    EXPECT_EQ(abbreviatedAmount(1'234'567), "1.2M");
}

} // namespace

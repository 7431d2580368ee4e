// Every script the app may be asked to show draws with a real font: the weekday of the deposit
// popup in the locales whose scripts the Latin fonts lack, and a recipients field holding CJK
// text and emoji. A character no installed font has would show as a box.

#include "ScreenFixture.h"
#include "platform/foundation/NSDate.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "screens/cashout/COConfirmationPOPUPVC.h"
#include "screens/pay/PayVC.h"
#include "screens/screen_support.h"
#include "tests/foundation/ScopedDefaultLocale.h"

#include <string>
#include <unicode/locid.h>

namespace {

class ScriptCoverage : public ScreenFixture {};

TEST_F(ScriptCoverage, TheStandardDaysWeekdayDrawsInEveryScript) {
    for (const char* locale :
         {"ja_JP", "zh_CN", "hi_IN", "ta_IN", "th_TH", "ko_KR", "ar_EG", "he_IL", "ru_RU"}) {
        ScopedDefaultLocale scoped(locale);
        auto popup = instantiateScreen<COConfirmationPOPUPVC>("COConfirmationPOPUPVC");
        popup->ammount = "$50";
        popup->loadViewIfNeeded();
        auto title = popup->btnStandard.lock()->titleLabel();
        const std::string& text = title->textLayout().text();
        SCOPED_TRACE(std::string(locale) + ": " + text);
        ASSERT_GT(text.size(), std::string("Standard ()").size());
        // The weekday is written in the locale's own script, not in Latin letters.
        EXPECT_NE(static_cast<unsigned char>(text[std::string("Standard (").size()]) & 0x80, 0);
        EXPECT_EQ(title->textLayout().missingGlyphCount(), 0);
    }
}

TEST_F(ScriptCoverage, ARecipientsFieldHoldingCjkAndEmojiDrawsEveryCharacter) {
    auto picker = instantiateScreen<PayVC>("PayVC");
    picker->price = "$12";
    picker->loadViewIfNeeded();
    auto field = picker->tfTO.lock();
    for (const char* text : {"山田太郎,", "김민준,", "👍🏽 🎉 ❤️",
                             "Nilo,山田 😀,Ωμέγα,Анна,שרה,سارة,प्रिया,தமிழ்,สมชาย"}) {
        field->setText(std::string(text));
        EXPECT_EQ(field->textLayout().missingGlyphCount(), 0) << text;
    }
}

TEST(ScriptCoverageOfLocales, EveryLocaleWithDataDrawsAllItsWeekdays) {
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    ASSERT_GT(count, 100);
    for (int32_t i = 0; i < count; ++i) {
        ScopedDefaultLocale scoped(available[i].getName());
        platform::NSDateFormatter formatter;
        formatter.setLocalizedDateFormatFromTemplate("EEEE");
        std::string week;
        // Seven days from a Monday noon.
        for (int day = 0; day < 7; ++day)
            week += formatter.stringFromDate({1'765'800'000.0 + day * 86'400}) + " ";
        platform::TextLayout layout;
        layout.setText(week);
        EXPECT_EQ(layout.missingGlyphCount(), 0) << available[i].getName() << ": " << week;
    }
}

} // namespace

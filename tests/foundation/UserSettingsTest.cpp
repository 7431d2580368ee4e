/*
 * Checks the settings that change ICU's process-wide locale and time zone, the reading of ISO
 * date-times in that zone, and a clock started at a chosen wall time. The setters return an empty
 * string on success and an error text otherwise. Scoped guards restore the defaults, since the
 * setters leave their change in place.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/user_settings.h"
#include "tests/foundation/ScopedDefaultLocale.h"
#include "tests/foundation/ScopedDefaultTimeZone.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/timezone.h>

using namespace platform;

TEST(UserSettings, LocalesICUHasDataForAreTakenOthersChangeNothing) {
    ScopedDefaultLocale keep("en_US");
    for (const char* name : {"de_DE", "ja_JP", "fr", "en_US_POSIX", "hi-IN"}) {
        // Resets the default to en_US for each name, so that the check below sees a change made by
        // this call and not by the previous one.
        ScopedDefaultLocale restore("en_US");
        EXPECT_EQ(setUserLocale(name), "") << name;
        EXPECT_NE(std::string(icu::Locale::getDefault().getName()), "en_US") << name;
    }
    for (const char* name : {"", "xx_QQ", "!!", "klingon"}) {
        EXPECT_NE(setUserLocale(name).find("is not a locale"), std::string::npos) << name;
        EXPECT_STREQ(icu::Locale::getDefault().getName(), "en_US") << name;
    }
}

TEST(UserSettings, TimeZonesByIdentifier) {
    ScopedDefaultTimeZone keep("UTC");
    EXPECT_EQ(setUserTimeZone("Europe/Berlin"), "");
    icu::UnicodeString id;
    // createDefault hands over a new object; the temporary unique_ptr frees it at the end of the
    // statement.
    std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault())->getID(id);
    EXPECT_EQ(id, icu::UnicodeString(u"Europe/Berlin"));
    EXPECT_NE(setUserTimeZone("Mars/Base").find("unknown time zone 'Mars/Base'"), std::string::npos);
    EXPECT_NE(setUserTimeZone("").find("unknown time zone"), std::string::npos);
}

TEST(UserSettings, ISODateTimesReadInTheUsersTimeZone) {
    ScopedDefaultTimeZone zone("Europe/Berlin");
    // Berlin is one hour ahead of UTC in December, so 13:00 without an offset is this instant. A
    // bare date means local midnight, 13 hours earlier.
    const double noonUTC = 1'797'249'600; // 2026-12-14T12:00:00Z
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"2026-12-14T13:00:00", noonUTC},
        {"2026-12-14T13:00", noonUTC},
        {"2026-12-14T13:00:00.250", noonUTC + 0.25},
        {"2026-12-14T12:00:00Z", noonUTC},
        {"2026-12-14T14:00:00+02:00", noonUTC},
        {"2026-12-14", noonUTC - 13 * 3600},
        {"2026-12-14T25:00", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-12-14T13:00:00 ", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& c : cases)
        EXPECT_EQ(parseISODateTime(c.text), c.seconds) << c.text;
}

TEST(MonotonicClock, ASetWallClockRunsOnFromItsStart) {
    MonotonicClock clock(1'000'000);
    double first = clock.wallNow();
    EXPECT_GE(first, 1'000'000);
    // The clock keeps running after construction, so a minute of slack is allowed for a slow
    // machine.
    EXPECT_LT(first, 1'000'060);
    EXPECT_GE(clock.wallNow(), first);
    EXPECT_GT(MonotonicClock().wallNow(), 1.7e9) << "unset, it is the system's";
}

/*
 * Checks calendar arithmetic, weekday text and the current date against times built directly with
 * ICU. The expected dates do not go through NSCalendar, so an error there cannot hide in both
 * sides of a comparison. Both helpers depend on process-wide ICU defaults, so a test sets its time
 * zone or locale guard before calling them. The last test swaps the main queue's clock instead and
 * puts it back at the end.
 */
#include "platform/foundation/NSDate.h"

#include "platform/foundation/DispatchQueue.h"
#include "tests/foundation/ScopedDefaultLocale.h"
#include "tests/foundation/ScopedDefaultTimeZone.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>

using platform::NSCalendar;
using platform::NSDate;
using platform::NSDateFormatter;

namespace {

// A wall-clock time in the default time zone, as a date.
NSDate local(int year, int month, int day, int hour, int minute) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(status);
    // A new calendar holds the current time; clearing it drops leftovers such as milliseconds,
    // which the set call below does not overwrite.
    calendar.clear();
    // ICU counts months from zero, so March is passed in as 3 and set as 2.
    calendar.set(year, month - 1, day, hour, minute, 0);
    UDate millis = calendar.getTime(status);
    EXPECT_TRUE(U_SUCCESS(status));
    // ICU gives milliseconds since 1970, while the date holds seconds.
    return {millis / 1000};
}

std::string format(const char* dateTemplate, NSDate date) {
    NSDateFormatter formatter;
    formatter.setLocalizedDateFormatFromTemplate(dateTemplate);
    return formatter.stringFromDate(date);
}

} // namespace

TEST(NSCalendar, SetsTheHourOnTheSameLocalDay) {
    ScopedDefaultTimeZone zone("America/New_York");
    auto calendar = NSCalendar::currentCalendar();
    // 23:30 local is already the next day in UTC; noon stays on the local day.
    EXPECT_EQ(calendar.dateBySettingHour(12, 0, 0, local(2027, 3, 13, 23, 30)), local(2027, 3, 13, 12, 0));
    EXPECT_EQ(calendar.dateBySettingHour(12, 0, 0, local(2027, 3, 13, 0, 5)), local(2027, 3, 13, 12, 0));
}

TEST(NSCalendar, WallTimesThatADaylightSavingChangeSkipsOrRepeats) {
    ScopedDefaultTimeZone zone("America/New_York");
    auto calendar = NSCalendar::currentCalendar();
    // 02:30 does not exist on 14 March 2027: the next valid time is 03:00 daylight time.
    auto skipped = calendar.dateBySettingHour(2, 30, 0, local(2027, 3, 14, 12, 0));
    ASSERT_TRUE(skipped);
    // The expected instant is reached from 01:59, which exists: one minute later the clock reads
    // 03:00.
    EXPECT_EQ(skipped->timeIntervalSince1970, local(2027, 3, 14, 1, 59).timeIntervalSince1970 + 60);
    // 01:30 happens twice on 7 November 2027: the first, in daylight time, is taken.
    auto repeated = calendar.dateBySettingHour(1, 30, 0, local(2027, 11, 7, 12, 0));
    ASSERT_TRUE(repeated);
    // 00:30 occurs once that day, so an hour after it is the first 01:30. The second would be 7200
    // seconds after it.
    EXPECT_EQ(repeated->timeIntervalSince1970, local(2027, 11, 7, 0, 30).timeIntervalSince1970 + 3600);
}

TEST(NSCalendar, AddingDaysKeepsTheWallClockAcrossADaylightSavingChange) {
    ScopedDefaultTimeZone zone("America/New_York");
    auto calendar = NSCalendar::currentCalendar();
    auto later = calendar.dateByAddingDays(3, local(2027, 3, 12, 12, 0));
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, local(2027, 3, 15, 12, 0));
    // Noon to noon over the spring change is 71 hours, 255,600 seconds, rather than 72.
    EXPECT_EQ(later->timeIntervalSince1970 - local(2027, 3, 12, 12, 0).timeIntervalSince1970,
              3 * 86400 - 3600)
        << "one of the three days is an hour short";
}

TEST(NSDateFormatter, WeekdayNamesFollowTheUsersLocale) {
    ScopedDefaultTimeZone zone("Europe/Berlin");
    NSDate saturday = local(2026, 12, 19, 12, 0);
    struct {
        const char* locale;
        const char* name;
    } cases[] = {{"en_US", "Saturday"}, {"de_DE", "Samstag"}, {"ja_JP", "土曜日"}, {"fr_FR", "samedi"}};
    for (auto& c : cases) {
        // Must be in place before format builds its formatter, and is undone at the end of each
        // pass.
        ScopedDefaultLocale locale(c.locale);
        EXPECT_EQ(format("EEEE", saturday), c.name) << c.locale;
    }
}

TEST(NSDateFormatter, WithoutAFormatGivesNoText) {
    EXPECT_EQ(NSDateFormatter().stringFromDate({0}), "");
}

TEST(NSDate, NowIsTheMainQueuesWallClock) {
    // The main queue is shared by the whole process, so its clock is kept here and restored on the
    // last line for later tests.
    auto previous = platform::DispatchQueue::main().clockPointer();
    auto clock = std::make_shared<platform::VirtualClock>(1'800'000'000);
    platform::DispatchQueue::main().setClock(clock);
    clock->advance(2.5);
    EXPECT_EQ(NSDate::date().timeIntervalSince1970, 1'800'000'002.5);
    // Sets the wall time backwards while the 2.5 seconds already advanced stay on the monotonic
    // side.
    clock->setWallNow(100);
    EXPECT_EQ(NSDate::date().timeIntervalSince1970, 100);
    EXPECT_EQ(clock->now(), 2.5) << "the monotonic time line does not move";
    platform::DispatchQueue::main().setClock(previous);
}

/*
 * Implements dates, calendar arithmetic and localized date formatting on top of ICU. Dates are
 * held as seconds since 1970 and turned into ICU's milliseconds at each call. Calendar operations
 * work on a copy of the stored calendar, and formatters work on a copy of a format cached per
 * thread. ICU failures come back as an empty optional or an empty string.
 */
#include "platform/foundation/NSDate.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/icu_text.h"

#include <map>
#include <string>
#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <utility>

namespace platform {

namespace {

constexpr double kMillisecondsPerSecond = 1000;

} // namespace

NSDate NSDate::date() {
    // Reads the main queue's clock, not the system's, so under a virtual clock the date moves only
    // as that clock does.
    return {DispatchQueue::main().clock().wallNow()};
}

// Holds the ICU calendar, which is null when ICU could not create one; at() then returns null and
// the date operations return nothing.
struct NSCalendar::Impl {
    std::unique_ptr<icu::Calendar> calendar;

    // A working copy set to date, so that the calendar itself never changes.
    std::unique_ptr<icu::Calendar> at(NSDate date) const {
        if (!calendar) return nullptr;
        std::unique_ptr<icu::Calendar> copy(calendar->clone());
        UErrorCode status = U_ZERO_ERROR;
        copy->setTime(date.timeIntervalSince1970 * kMillisecondsPerSecond, status);
        return U_SUCCESS(status) ? std::move(copy) : nullptr;
    }

    static std::optional<NSDate> dateOf(icu::Calendar& calendar) {
        UErrorCode status = U_ZERO_ERROR;
        UDate millis = calendar.getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        return NSDate{millis / kMillisecondsPerSecond};
    }
};

// The constructor, destructor and moves are defined here because Impl is a complete type only in
// this file.
NSCalendar::NSCalendar(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
NSCalendar::~NSCalendar() = default;
NSCalendar::NSCalendar(NSCalendar&&) noexcept = default;
NSCalendar& NSCalendar::operator=(NSCalendar&&) noexcept = default;

NSCalendar NSCalendar::currentCalendar() {
    auto impl = std::make_unique<Impl>();
    UErrorCode status = U_ZERO_ERROR;
    impl->calendar.reset(
        icu::Calendar::createInstance(icu::TimeZone::createDefault(), icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) impl->calendar.reset();
    if (impl->calendar) {
        // When clocks jump from 2:00 to 3:00, a requested 2:30 becomes 3:00, the next valid time.
        // When an hour repeats, the first occurrence is taken.
        impl->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        impl->calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    }
    return NSCalendar(std::move(impl));
}

std::optional<NSDate> NSCalendar::dateBySettingHour(int hour, int minute, int second, NSDate date) const {
    auto calendar = m_impl->at(date);
    if (!calendar) return std::nullopt;
    // These calls only set fields; the instant is worked out when dateOf asks for the time. The
    // day stays that of date in the calendar's zone, and the milliseconds are cleared so that
    // equal settings give equal dates.
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, second);
    calendar->set(UCAL_MILLISECOND, 0);
    return Impl::dateOf(*calendar);
}

std::optional<NSDate> NSCalendar::dateByAddingDays(int days, NSDate date) const {
    auto calendar = m_impl->at(date);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Adds calendar days rather than multiples of 86400 seconds, so 9:00 stays 9:00 across a
    // change of clocks. Negative days go back.
    calendar->add(UCAL_DATE, days, status);
    if (U_FAILURE(status)) return std::nullopt;
    return Impl::dateOf(*calendar);
}

struct NSDateFormatter::Impl {
    icu::Locale locale = icu::Locale::getDefault();
    std::unique_ptr<icu::SimpleDateFormat> format;
};

NSDateFormatter::NSDateFormatter() : m_impl(std::make_unique<Impl>()) {}
NSDateFormatter::~NSDateFormatter() = default;

namespace {

// The best pattern of a locale for a template, and a format made from it, kept for each pair
// asked for: making a pattern generator reads much of the locale's data, and screens ask for
// the same few formats each time they open.
const icu::SimpleDateFormat* formatFor(const icu::Locale& locale, std::string_view dateTemplate) {
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::SimpleDateFormat>> made;
    // The entry goes in with a null format before anything is made, so a pair that fails stays
    // null and is not tried again on this thread.
    auto [at, isNew] = made.try_emplace({locale.getName(), std::string(dateTemplate)});
    if (!isNew) return at->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    // The skeleton keeps which fields are wanted and how wide they are; the locale's best pattern
    // then decides their order and punctuation.
    icu::UnicodeString skeleton = generator->getSkeleton(toUnicode(dateTemplate), status);
    icu::UnicodeString pattern = generator->getBestPattern(skeleton, status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    at->second = std::move(format);
    return at->second.get();
}

} // namespace

void NSDateFormatter::setLocalizedDateFormatFromTemplate(std::string_view dateTemplate) {
    // Dropped first, so that after a failure stringFromDate gives an empty string rather than text
    // in the previous format.
    m_impl->format.reset();
    const icu::SimpleDateFormat* made = formatFor(m_impl->locale, dateTemplate);
    if (!made) return;
    // Cloned because the cached format is shared by every formatter on the thread, and the time
    // zone set next must not reach it.
    m_impl->format.reset(made->clone());
    // The zone is the one in force now, which a run may have set since the format was made.
    m_impl->format->adoptTimeZone(icu::TimeZone::createDefault());
}

std::string NSDateFormatter::stringFromDate(NSDate date) const {
    if (!m_impl->format) return {};
    icu::UnicodeString text;
    m_impl->format->format(date.timeIntervalSince1970 * kMillisecondsPerSecond, text);
    return toUTF8(text);
}

} // namespace platform

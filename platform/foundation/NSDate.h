#pragma once

// Dates as the phone platform has them: an instant on the wall clock, and the calendar
// arithmetic and localized texts that screens build from it. Instants come from the main
// queue's clock, so a virtual clock (tests, flows) decides what "now" is. The calendar, its
// time zone and the locale of texts are ICU's defaults at the moment of the call: the user's.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct NSDate {
    // Seconds since 1970-01-01T00:00:00Z.
    double timeIntervalSince1970 = 0;

    // Now, on the wall clock of the main queue's clock.
    static NSDate date();
    friend bool operator==(const NSDate&, const NSDate&) = default;
};

// The user's calendar in the user's time zone.
class NSCalendar {
public:
    static NSCalendar currentCalendar();
    ~NSCalendar();
    NSCalendar(NSCalendar&&) noexcept;
    NSCalendar& operator=(NSCalendar&&) noexcept;

    // The same day at hour:minute:second. A wall time that a daylight-saving change skips gives
    // the next valid time; one that it repeats gives the first. Nothing when the calendar cannot
    // compute the date.
    std::optional<NSDate> dateBySettingHour(int hour, int minute, int second, NSDate date) const;
    // days calendar days later, keeping the wall-clock time across daylight-saving changes.
    std::optional<NSDate> dateByAddingDays(int days, NSDate date) const;

private:
    struct Impl;
    explicit NSCalendar(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Texts of dates for people, in the user's locale and time zone.
class NSDateFormatter {
public:
    NSDateFormatter();
    ~NSDateFormatter();
    NSDateFormatter(const NSDateFormatter&) = delete;
    NSDateFormatter& operator=(const NSDateFormatter&) = delete;

    // The locale's best pattern for a template of pattern letters, such as "EEEE" for the full
    // weekday name ("Saturday", "Samstag", "土曜日").
    void setLocalizedDateFormatFromTemplate(std::string_view dateTemplate);
    // The empty text when no format is set or ICU yields none.
    std::string stringFromDate(NSDate date) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform

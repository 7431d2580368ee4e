#pragma once

// The user's locale and time zone for the whole process: ICU's defaults, which number and date
// formatters and calendars read. The hosts set them from the command line or a flow's header.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Each returns an empty text on success, else what is wrong; on failure nothing changes.
// A locale is accepted when ICU has data for its language ("de_DE", "ja", "en_US_POSIX").
std::string setUserLocale(std::string_view name);
// A time zone is accepted when ICU knows its identifier ("Europe/Berlin", "UTC").
std::string setUserTimeZone(std::string_view identifier);

// What is in force now: "de_DE", "Europe/Berlin".
std::string userLocaleName();
std::string userTimeZoneIdentifier();

// Seconds since the epoch of an ISO date-time as people write it, read in the user's time zone
// unless it carries an offset: "2026-12-14T09:30:00", "2026-12-14T09:30", "2026-12-14",
// "2026-12-14T09:30:00.250", "2026-12-14T09:30:00+01:00". Nothing for anything else.
std::optional<double> parseISODateTime(std::string_view text);
// The ISO date-time of seconds since the epoch in the user's time zone, to the second, as
// parseISODateTime reads it back: "2026-12-14T09:30:00".
std::string isoDateTimeText(double seconds);

} // namespace platform

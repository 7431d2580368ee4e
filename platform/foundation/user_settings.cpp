/*
 * Keeps no state of its own: the setters check a name and then replace ICU's process-wide default
 * locale or time zone, and the getters read those defaults back. The date functions build a
 * formatter on each call, with the root locale and the default time zone, so a zone set earlier
 * shifts the results of both.
 */
#include "platform/foundation/user_settings.h"

#include "platform/foundation/icu_text.h"

#include <cmath>
#include <memory>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

// Compares the language alone, so a known language with an unlisted region, such as de_XX, passes.
bool hasDataForLanguage(const icu::Locale& locale) {
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i)
        if (std::string_view(available[i].getLanguage()) == locale.getLanguage()) return true;
    return false;
}

} // namespace

std::string setUserLocale(std::string_view name) {
    std::string text(name);
    icu::Locale locale = icu::Locale::createCanonical(text.c_str());
    if (text.empty() || locale.isBogus() || !hasDataForLanguage(locale))
        return "'" + text + "' is not a locale (for example en_US or de_DE)";
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
    if (U_FAILURE(status)) return "cannot use the locale '" + text + "'";
    return {};
}

std::string setUserTimeZone(std::string_view identifier) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(identifier)));
    icu::UnicodeString id;
    // For an unknown identifier ICU returns a zone with the unknown id, not null, so the id must
    // be compared.
    if (!zone || zone->getID(id) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID))
        return "unknown time zone '" + std::string(identifier) + "' (for example Europe/Berlin or UTC)";
    // ICU takes ownership of the zone here, hence the release.
    icu::TimeZone::adoptDefault(zone.release());
    return {};
}

std::string userLocaleName() {
    return icu::Locale::getDefault().getName();
}

std::string userTimeZoneIdentifier() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    return toUTF8(id);
}

std::string isoDateTimeText(double seconds) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ss"), icu::Locale::getRoot(),
                                 status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    // Rounds down before scaling to ICU's milliseconds: -0.5 becomes -1000, the second before the
    // epoch.
    format.format(std::floor(seconds) * 1000.0, text);
    return toUTF8(text);
}

std::optional<double> parseISODateTime(std::string_view text) {
    icu::UnicodeString unicode = toUnicode(text);
    for (const char16_t* pattern :
         {u"yyyy-MM-dd'T'HH:mm:ssXXX", u"yyyy-MM-dd'T'HH:mm:ss.SSSXXX", u"yyyy-MM-dd'T'HH:mm:ss.SSS",
          u"yyyy-MM-dd'T'HH:mm:ss", u"yyyy-MM-dd'T'HH:mm", u"yyyy-MM-dd"}) {
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat format(icu::UnicodeString(pattern), icu::Locale::getRoot(), status);
        if (U_FAILURE(status)) continue;
        // Lenient parsing would roll 2026-02-30 over into March.
        format.setLenient(false);
        icu::ParsePosition position(0);
        UDate date = format.parse(unicode, position);
        // Requires the whole text to be consumed: on "2026-12-14 x" the last pattern stops at 10
        // of 12, so it fails.
        if (position.getErrorIndex() < 0 && position.getIndex() == unicode.length()) return date / 1000.0;
    }
    return std::nullopt;
}

} // namespace platform

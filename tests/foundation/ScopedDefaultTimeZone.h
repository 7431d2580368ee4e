#pragma once

#include <memory>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

// Sets ICU's default time zone for the life of the object and puts the previous one back.
class ScopedDefaultTimeZone {
public:
    explicit ScopedDefaultTimeZone(const char* id) : m_previous(icu::TimeZone::createDefault()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
    }
    ~ScopedDefaultTimeZone() { icu::TimeZone::adoptDefault(m_previous.release()); }
    ScopedDefaultTimeZone(const ScopedDefaultTimeZone&) = delete;
    ScopedDefaultTimeZone& operator=(const ScopedDefaultTimeZone&) = delete;

private:
    std::unique_ptr<icu::TimeZone> m_previous;
};

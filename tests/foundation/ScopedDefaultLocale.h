#pragma once

#include <unicode/locid.h>

// Sets ICU's default locale for the life of the object and puts the previous one back.
class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const char* name) : m_previous(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~ScopedDefaultLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_previous, status);
    }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    icu::Locale m_previous;
};

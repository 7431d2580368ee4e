#pragma once

// The two conversions between the platform's UTF-8 strings and ICU's UTF-16 ones. Ill-formed
// bytes read as U+FFFD, as everywhere else ICU reads them.

#include <string>
#include <string_view>
#include <unicode/unistr.h>

namespace platform {

inline icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace platform

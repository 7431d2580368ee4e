/*
 * Maps case by converting UTF-8 to ICU's UTF-16 strings and back, while firstCharacter() cuts the
 * original bytes at a character boundary.
 */
#include "platform/foundation/text_case.h"

#include "platform/foundation/text_units.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    // Ill-formed bytes become U+FFFD here, so they do not come back unchanged from a case mapping.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string lowercased(std::string_view text) {
    return toUTF8(toUnicode(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    return toUTF8(toUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::string firstCharacter(std::string_view text) {
    return std::string(text.substr(0, nextCharacterBoundary(text, 0)));
}

} // namespace platform

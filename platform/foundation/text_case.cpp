/*
 * Case mapping goes through ICU's UTF-16 strings and back to UTF-8, whereas the first character is
 * cut directly from the UTF-8 bytes at a grapheme boundary.
 */
#include "platform/foundation/text_case.h"

#include "platform/foundation/icu_text.h"
#include "platform/foundation/text_units.h"

#include <unicode/locid.h>

namespace platform {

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

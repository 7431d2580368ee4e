#include "platform/ui/text_ranges.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// One iterator serves every call: all text work happens on the main thread.
icu::BreakIterator* characterIterator(const icu::UnicodeString& text) {
    static std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) created.reset();
        return created;
    }();
    if (iterator) iterator->setText(text);
    return iterator.get();
}

} // namespace

std::size_t utf16Length(std::string_view text) {
    return static_cast<std::size_t>(utf16(text).length());
}

bool rangeMapsOntoText(std::string_view text, NSRange range) {
    icu::UnicodeString units = utf16(text);
    auto length = static_cast<std::size_t>(units.length());
    if (range.location > length || range.length > length - range.location) return false;
    icu::BreakIterator* iterator = characterIterator(units);
    if (!iterator) return false;
    return iterator->isBoundary(static_cast<int32_t>(range.location)) &&
           iterator->isBoundary(static_cast<int32_t>(range.end()));
}

std::string replacingCharactersInRange(std::string_view text, NSRange range, std::string_view replacement) {
    icu::UnicodeString units = utf16(text);
    auto length = static_cast<std::size_t>(units.length());
    std::size_t start = std::min(range.location, length);
    std::size_t count = std::min(range.length, length - start);
    units.replace(static_cast<int32_t>(start), static_cast<int32_t>(count), utf16(replacement));
    std::string result;
    units.toUTF8String(result);
    return result;
}

std::optional<NSRange> lastCharacterRange(std::string_view text) {
    icu::UnicodeString units = utf16(text);
    if (units.isEmpty()) return std::nullopt;
    auto end = static_cast<std::size_t>(units.length());
    std::size_t start = end - 1;
    if (icu::BreakIterator* iterator = characterIterator(units)) {
        int32_t previous = iterator->preceding(units.length());
        if (previous != icu::BreakIterator::DONE) start = static_cast<std::size_t>(previous);
    }
    return NSRange{start, end - start};
}

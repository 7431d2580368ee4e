#include "platform/foundation/text_units.h"

#include "platform/foundation/Fatal.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace platform {

namespace {

// ICU iterates texts by 32-bit offsets.
constexpr std::size_t kLongestText = std::numeric_limits<int32_t>::max();

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// A break iterator of one kind over UTF-8 text for the life of one call. Opening an iterator
// costs far more than using one, and neither grapheme nor word rules depend on the locale for
// the texts a field holds, so one root iterator of each kind per thread serves every call.
template <UBreakIteratorType kKind> class TextBreaks {
public:
    explicit TextBreaks(std::string_view text) {
        thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> shared = [] {
            UErrorCode status = U_ZERO_ERROR;
            UBreakIterator* opened = ubrk_open(kKind, "", nullptr, 0, &status);
            if (U_FAILURE(status)) fatal("cannot open an ICU break iterator");
            return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(opened);
        }();
        m_iterator = shared.get();
        UErrorCode status = U_ZERO_ERROR;
        m_text = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
        ubrk_setUText(m_iterator, m_text, &status);
        m_ok =
            U_SUCCESS(status) && text.size() <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    }
    ~TextBreaks() {
        // Leave the shared iterator pointing at no text once this text is closed.
        UErrorCode cleared = U_ZERO_ERROR;
        ubrk_setText(m_iterator, u"", 0, &cleared);
        utext_close(m_text);
    }
    TextBreaks(const TextBreaks&) = delete;
    TextBreaks& operator=(const TextBreaks&) = delete;

    bool ok() const { return m_ok; }
    UBreakIterator* get() const { return m_iterator; }

private:
    UBreakIterator* m_iterator = nullptr;
    UText* m_text = nullptr;
    bool m_ok = false;
};

using CharacterBreaks = TextBreaks<UBRK_CHARACTER>;
using WordBreaks = TextBreaks<UBRK_WORD>;

// An offset inside a multi-byte sequence moved to the sequence's start, or past its end.
std::size_t codePointStart(std::string_view text, std::size_t offset) {
    if (offset >= text.size() || text.size() > kLongestText) return std::min(offset, text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto i = static_cast<int32_t>(offset);
    U8_SET_CP_START(bytes, 0, i);
    return static_cast<std::size_t>(i);
}

std::size_t codePointLimit(std::string_view text, std::size_t offset) {
    if (offset >= text.size() || text.size() > kLongestText) return std::min(offset, text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto i = static_cast<int32_t>(offset);
    U8_SET_CP_LIMIT(bytes, 0, i, static_cast<int32_t>(text.size()));
    return static_cast<std::size_t>(i);
}

} // namespace

// The two conversions walk the text code point by code point, ASCII inline: they run over a
// whole field's text on every keystroke, and a field may hold megabytes. An ill-formed sequence
// reads as one U+FFFD, a single unit.

std::size_t utf8Offset(std::string_view text, std::size_t utf16Offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t i = 0;
    std::size_t units = 0;
    while (i < length && units < utf16Offset) {
        if (bytes[i] < 0x80) {
            ++i, ++units;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        units += c < 0 ? 1 : U16_LENGTH(c);
    }
    return static_cast<std::size_t>(i);
}

std::size_t utf16Offset(std::string_view text, std::size_t utf8Offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    const auto end = static_cast<std::int64_t>(std::min(utf8Offset, text.size()));
    std::int64_t i = 0;
    std::size_t units = 0;
    while (i < end) {
        if (bytes[i] < 0x80) {
            ++i, ++units;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        units += c < 0 ? 1 : U16_LENGTH(c);
    }
    return units;
}

std::size_t utf16Length(std::string_view text) {
    return utf16Offset(text, text.size());
}

std::size_t validUTF8Prefix(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        std::int64_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return static_cast<std::size_t>(start);
    }
    return text.size();
}

bool isValidUTF8(std::string_view text) {
    return validUTF8Prefix(text) == text.size();
}

std::string wellFormedUTF8(std::string text) {
    std::size_t valid = validUTF8Prefix(text);
    if (valid == text.size()) return text;
    std::string mended = text.substr(0, valid);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (auto i = static_cast<std::int64_t>(valid); i < length;) {
        std::int64_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            mended += "\xEF\xBF\xBD";
        else
            mended.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    return mended;
}

bool isCharacterBoundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset == text.size()) return true;
    if (offset > text.size()) return false;
    CharacterBreaks breaks(text);
    if (!breaks.ok()) return codePointStart(text, offset) == offset;
    return ubrk_isBoundary(breaks.get(), static_cast<int32_t>(offset)) != 0;
}

std::size_t previousCharacterBoundary(std::string_view text, std::size_t offset) {
    // From inside a code point, the boundary before it: the iterator would first move the
    // offset back to the code point's start and then look before that.
    offset = codePointLimit(text, offset);
    if (offset == 0) return 0;
    CharacterBreaks breaks(text);
    if (!breaks.ok()) return codePointStart(text, offset - 1);
    int32_t boundary = ubrk_preceding(breaks.get(), static_cast<int32_t>(offset));
    return boundary == UBRK_DONE || boundary < 0 ? 0 : static_cast<std::size_t>(boundary);
}

std::size_t nextCharacterBoundary(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    CharacterBreaks breaks(text);
    if (!breaks.ok()) return codePointLimit(text, codePointStart(text, offset) + 1);
    int32_t boundary = ubrk_following(breaks.get(), static_cast<int32_t>(offset));
    return boundary == UBRK_DONE || boundary < 0 ? text.size()
                                                 : std::min(text.size(), static_cast<std::size_t>(boundary));
}

std::vector<std::string_view> userPerceivedCharacters(std::string_view text) {
    std::vector<std::string_view> characters;
    if (text.empty()) return characters;
    CharacterBreaks breaks(text);
    if (!breaks.ok()) return {text};
    int32_t start = ubrk_first(breaks.get());
    for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE; start = end, end = ubrk_next(breaks.get()))
        characters.push_back(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    return characters;
}

std::vector<std::pair<std::size_t, std::size_t>> wordRanges(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> words;
    if (text.empty()) return words;
    WordBreaks breaks(text);
    if (!breaks.ok()) return words;
    int32_t start = ubrk_first(breaks.get());
    for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE; start = end, end = ubrk_next(breaks.get()))
        // The status of a boundary tells what the piece before it holds: blanks and punctuation
        // are below UBRK_WORD_NONE_LIMIT.
        if (ubrk_getRuleStatus(breaks.get()) >= UBRK_WORD_NONE_LIMIT)
            words.emplace_back(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
    return words;
}

} // namespace platform

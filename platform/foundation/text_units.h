#pragma once

// Offsets in UTF-8 text, in the units that editing needs: UTF-16 code units, which the phone's
// text ranges count, and user-perceived characters (extended grapheme clusters, by ICU's
// character break rules), which a user moves over and deletes whole; and words. Ill-formed bytes count as
// one U+FFFD per maximal ill-formed sequence, as ICU reads them, so every helper agrees on where
// such a character begins and ends.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The byte offset in UTF-8 text of an offset counted in UTF-16 units, as the phone's text
// ranges count; clamped to the end of the text. An offset inside a character's surrogate pair
// gives the end of that character.
std::size_t utf8Offset(std::string_view text, std::size_t utf16Offset);
// The number of UTF-16 units before a byte offset (clamped to the end of the text).
std::size_t utf16Offset(std::string_view text, std::size_t utf8Offset);
std::size_t utf16Length(std::string_view text);

bool isValidUTF8(std::string_view text);
// How many bytes at the start of text are well-formed UTF-8.
std::size_t validUTF8Prefix(std::string_view text);
// The text with each maximal ill-formed sequence replaced by U+FFFD, as the platform's strings
// hold text: the UTF-16 length and every character boundary stay where the helpers above put them.
std::string wellFormedUTF8(std::string text);

// User-perceived characters. Offsets are UTF-8 bytes; 0 and the text's size are boundaries.
bool isCharacterBoundary(std::string_view text, std::size_t offset);
// The boundary before offset (0 at the start), and the boundary after it (the size at the end).
std::size_t previousCharacterBoundary(std::string_view text, std::size_t offset);
std::size_t nextCharacterBoundary(std::string_view text, std::size_t offset);
// The text cut into its user-perceived characters, in order.
std::vector<std::string_view> userPerceivedCharacters(std::string_view text);

// Words, by ICU's word break rules: the byte ranges [start, end) of the pieces of text that hold
// letters, digits, kana or ideographs, in order; the blanks and punctuation between them are no
// words. Editing and assistive tools that move or read by words take them from here.
std::vector<std::pair<std::size_t, std::size_t>> wordRanges(std::string_view text);

} // namespace platform

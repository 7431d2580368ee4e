#pragma once

// UTF-16 ranges over UTF-8 texts: text fields keep UTF-8 but tell their delegates about edits
// in UTF-16 code units, and delegates map those ranges back onto the text.

#include "platform/foundation/text_units.h"
#include "platform/ui/NSRange.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The length of text in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

// Whether range lies inside text and both of its ends fall on user-perceived character
// boundaries.
bool rangeMapsOntoText(std::string_view text, NSRange range);

// text with the UTF-16 range replaced; a range reaching past the end is cut at the end.
std::string replacingCharactersInRange(std::string_view text, NSRange range, std::string_view replacement);

// The UTF-16 range of the last user-perceived character; nothing for an empty text.
std::optional<NSRange> lastCharacterRange(std::string_view text);

// The UTF-8 byte offset in text of a UTF-16 offset; the text's size past its end.
using platform::utf8Offset;

#pragma once

// UTF-16 ranges over UTF-8 texts: text fields keep UTF-8 but tell their delegates about edits
// and selections in UTF-16 code units, and delegates map those ranges back onto the text.

#include "platform/foundation/text_units.h"
#include "platform/ui/NSRange.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Whether range lies inside text and both of its ends fall on user-perceived character
// boundaries.
bool rangeMapsOntoText(std::string_view text, NSRange range);

// text with the UTF-16 range replaced; a range reaching past the end is cut at the end.
std::string replacingCharactersInRange(std::string_view text, NSRange range, std::string_view replacement);

// The UTF-16 offsets of the user-perceived character boundaries before and after offset
// (0 at the start, the length at the end).
std::size_t previousCharacterOffset(std::string_view text, std::size_t offset);
std::size_t nextCharacterOffset(std::string_view text, std::size_t offset);

// range cut to the text and widened to whole user-perceived characters; an empty range stays
// empty, at the boundary at or before it.
NSRange rangeOnCharacterBoundaries(std::string_view text, NSRange range);

using platform::utf16Length;
using platform::utf8Offset;

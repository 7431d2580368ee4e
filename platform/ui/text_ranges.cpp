/*
 * Converts between UTF-16 offsets and UTF-8 bytes so that edits and selections respect whole
 * characters. Offsets become bytes, are moved to a character boundary where needed, and are turned
 * back into UTF-16. The replacement function is the exception: it cuts at the offsets it is given,
 * without moving them to character boundaries.
 */
#include "platform/ui/text_ranges.h"

#include <algorithm>

namespace {

// The byte offset of the character boundary at or before a UTF-16 offset.
std::size_t boundaryAtOrBefore(std::string_view text, std::size_t offset) {
    std::size_t byte = utf8Offset(text, offset);
    // An offset between the two units of a surrogate pair lands after the pair.
    if (platform::utf16Offset(text, byte) > offset || !platform::isCharacterBoundary(text, byte))
        byte = platform::previousCharacterBoundary(text, byte);
    return byte;
}

// The byte offset of the character boundary at or after a UTF-16 offset.
std::size_t boundaryAtOrAfter(std::string_view text, std::size_t offset) {
    std::size_t byte = utf8Offset(text, offset);
    if (!platform::isCharacterBoundary(text, byte)) byte = platform::nextCharacterBoundary(text, byte);
    return byte;
}

} // namespace

bool rangeMapsOntoText(std::string_view text, NSRange range) {
    std::size_t length = utf16Length(text);
    // Subtracting from length, rather than adding location and length, keeps a huge range from
    // overflowing; the first test ensures the subtraction cannot wrap.
    if (range.location > length || range.length > length - range.location) return false;
    for (std::size_t end : {range.location, range.end()}) {
        std::size_t byte = utf8Offset(text, end);
        // The round trip exposes an offset inside a surrogate pair, which comes back as a
        // different number.
        if (platform::utf16Offset(text, byte) != end || !platform::isCharacterBoundary(text, byte))
            return false;
    }
    return true;
}

std::string replacingCharactersInRange(std::string_view text, NSRange range, std::string_view replacement) {
    std::size_t start = utf8Offset(text, range.location);
    std::size_t length = utf16Length(text);
    std::size_t end = range.location >= length || range.length >= length - range.location
                          ? text.size()
                          : utf8Offset(text, range.end());
    std::string result;
    result.reserve(text.size() - (end - start) + replacement.size());
    result.append(text.substr(0, start)).append(replacement).append(text.substr(end));
    return result;
}

std::size_t previousCharacterOffset(std::string_view text, std::size_t offset) {
    offset = std::min(offset, utf16Length(text));
    // An offset inside a character already moves back to its start here; only one that was on a
    // boundary takes the further step below. With a one-unit letter followed by a two-unit emoji,
    // offsets 2 and 3 both give 1.
    std::size_t byte = boundaryAtOrBefore(text, offset);
    if (platform::utf16Offset(text, byte) == offset) byte = platform::previousCharacterBoundary(text, byte);
    return platform::utf16Offset(text, byte);
}

std::size_t nextCharacterOffset(std::string_view text, std::size_t offset) {
    // Goes back to the character's start before stepping forward, so an offset inside a character
    // gives that character's end, not the next one's.
    return platform::utf16Offset(text,
                                 platform::nextCharacterBoundary(text, boundaryAtOrBefore(text, offset)));
}

NSRange rangeOnCharacterBoundaries(std::string_view text, NSRange range) {
    std::size_t length = utf16Length(text);
    std::size_t location = std::min(range.location, length);
    std::size_t end = location + std::min(range.length, length - location);
    std::size_t start = platform::utf16Offset(text, boundaryAtOrBefore(text, location));
    // Without this return, an empty range inside a character would widen to select all of it. In a
    // letter plus a two-unit emoji, {2, 0} gives {1, 0}, while {2, 9} is cut to end at 3 and gives
    // {1, 2}.
    if (end == location) return {start, 0};
    end = platform::utf16Offset(text, boundaryAtOrAfter(text, end));
    return {start, end - start};
}

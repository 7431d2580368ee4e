/*
 * Checks how UTF-8 text is measured and cut: byte offsets against UTF-16 units, the mending of
 * ill-formed bytes, user-perceived characters and the boundaries between them, and words. The
 * table-driven tests build their cases from shared sample strings, so changing a sample's length
 * shifts the offsets expected of it. One rule runs through the tests of units and characters: an
 * ill-formed sequence counts as one unit and one character.
 */
#include "platform/foundation/text_units.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::isCharacterBoundary;
using platform::nextCharacterBoundary;
using platform::previousCharacterBoundary;

const std::string kEmoji = "\xF0\x9F\x98\x80";                              // U+1F600: 4 bytes, 2 units
const std::string kAcute = "e\xCC\x81";                                     // e + U+0301: 3 bytes
const std::string kFlag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";               // two regional indicators
const std::string kFamily = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // woman ZWJ girl
const std::string kHebrew = "\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C";             // shin+qamats+shin dot, lamed
const std::string kHangul = "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8";         // conjoining jamo: one syllable

TEST(TextUnits, CountsUTF16UnitsBothWays) {
    // a | 😀 | é : bytes 0, 1, 5, 8; units 0, 1, 3, 5.
    const std::string text = "a" + kEmoji + kAcute;
    struct Case {
        std::size_t bytes, units;
    };
    // Offsets follow code points, not whole characters: byte 6 lies between the e and its accent,
    // and 1 + 2 + 1 units come before it.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{5, 3}, Case{6, 4}, Case{8, 5}}) {
        EXPECT_EQ(platform::utf16Offset(text, c.bytes), c.units) << c.bytes;
        EXPECT_EQ(platform::utf8Offset(text, c.units), c.bytes) << c.units;
    }
    EXPECT_EQ(platform::utf8Offset(text, 2), 5u) << "inside the surrogate pair: after the character";
    // Offsets past the end clamp to it, in either direction: 99 gives byte 8 or unit 5.
    EXPECT_EQ(platform::utf8Offset(text, 99), text.size());
    EXPECT_EQ(platform::utf16Offset(text, 99), 5u);
    EXPECT_EQ(platform::utf16Length(text), 5u);
    EXPECT_EQ(platform::utf16Length(""), 0u);
}

TEST(TextUnits, ValidatesAndMendsUTF8) {
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        bool valid;
        std::string mended; // each maximal ill-formed sequence as one U+FFFD
    };
    // A valid start that is cut short becomes one replacement however many bytes it has, as F0 9F
    // 98 does. Bytes that cannot belong together get one each: A0 may not follow ED, so ED A0 80
    // gives three. The literals are split after a hex escape because a following a, b or c would
    // be read as more of its digits.
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {kEmoji + kFlag + kHebrew, true, kEmoji + kFlag + kHebrew},
        {"\xFF", false, kReplacement},
        {"a\xC3", false, "a" + kReplacement},                                // cut short
        {"\xC0\xAF", false, kReplacement + kReplacement},                    // overlong "/"
        {"\xED\xA0\x80", false, kReplacement + kReplacement + kReplacement}, // an encoded surrogate
        {"\xF4\x90\x80\x80", false,
         kReplacement + kReplacement + kReplacement + kReplacement}, // past U+10FFFF
        {"\xF0\x9F\x98" + kAcute, false, kReplacement + kAcute},     // an emoji cut short, then a character
        {"\x80"
         "abc",
         false, kReplacement + "abc"}, // a stray continuation byte
        {std::string("a\0b", 3), true, std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::isValidUTF8(c.text), c.valid) << testing::PrintToString(c.text);
        std::string mended = platform::wellFormedUTF8(c.text);
        EXPECT_EQ(mended, c.mended) << testing::PrintToString(c.text);
        // U+FFFD is one UTF-16 unit, the same as an ill-formed sequence counts for, so mending
        // leaves unit offsets unchanged: "a\xC3" is 2 units before and after.
        EXPECT_EQ(platform::utf16Length(mended), platform::utf16Length(c.text))
            << testing::PrintToString(c.text);
    }
}

TEST(TextUnits, CutsTextIntoUserPerceivedCharacters) {
    struct Case {
        std::string text;
        std::vector<std::string> characters;
    };
    const Case cases[] = {
        {"", {}},
        {"ab", {"a", "b"}},
        {kAcute + "x", {kAcute, "x"}},
        {kFlag + kFlag, {kFlag, kFlag}},
        {"x" + kFamily + "y", {"x", kFamily, "y"}},
        {kHebrew, {"\xD7\xA9\xD6\xB8\xD7\x81", "\xD7\x9C"}},
        {kHangul + "a", {kHangul, "a"}},
        {"a\r\nb", {"a", "\r\n", "b"}},
        {"a\xFF"
         "b",
         {"a", "\xFF", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (auto piece : platform::userPerceivedCharacters(c.text))
            found.emplace_back(piece);
        EXPECT_EQ(found, c.characters) << testing::PrintToString(c.text);
    }
}

TEST(TextUnits, BoundariesStepOverWholeCharacters) {
    // x | 🇫🇷 | é | 👩‍👧 | ש with its marks : byte boundaries 0, 1, 9, 12, 23, 29.
    const std::string text = "x" + kFlag + kAcute + kFamily + kHebrew.substr(0, 6);
    const std::vector<std::size_t> boundaries = {0, 1, 9, 12, 23, 29};
    // The sizes add up as 1 + 8 + 3 + 11 + 6. The loop below dereferences the search result
    // unchecked, which holds only while the last boundary equals the text's size.
    ASSERT_EQ(text.size(), 29u);
    for (std::size_t offset = 0; offset <= text.size(); ++offset) {
        // Finds the first boundary at or after the offset. Inside a character that is already the
        // next one: offset 5, within the flag, gives next 9 and previous 1. On a boundary the next
        // is one entry further: offset 9 gives 12 and 1. At either end of the text the offset
        // stays where it is.
        auto at = std::lower_bound(boundaries.begin(), boundaries.end(), offset);
        bool boundary = at != boundaries.end() && *at == offset;
        EXPECT_EQ(isCharacterBoundary(text, offset), boundary) << offset;
        std::size_t next = boundary ? (offset == text.size() ? offset : *(at + 1)) : *at;
        std::size_t previous = offset == 0 ? 0 : *(at - 1);
        EXPECT_EQ(nextCharacterBoundary(text, offset), next) << offset;
        EXPECT_EQ(previousCharacterBoundary(text, offset), previous) << offset;
    }
    // Past the end nothing is a boundary, and steps start from the end: back from 99 is the start
    // of the last character, 23.
    EXPECT_FALSE(isCharacterBoundary(text, 30));
    EXPECT_EQ(previousCharacterBoundary(text, 99), 23u);
    EXPECT_EQ(nextCharacterBoundary(text, 99), text.size());
}

TEST(TextUnits, WordsAreLettersAndDigitsWithoutTheBlanksAndPunctuationBetween) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // Punctuation within a number or word stays, as in 1,250.75 and don't, while a leading $, an
    // emoji or an ill-formed byte belongs to no word.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"Veska Lind", {"Veska", "Lind"}},
        {"  two  blanks ", {"two", "blanks"}},
        {"$1,250.75 paid", {"1,250.75", "paid"}},
        {"don't stop", {"don't", "stop"}},
        {"caf" + kAcute + ", " + kEmoji + " ok", {"caf" + kAcute, "ok"}},
        {"\xE6\x97\xA5\xE6\x9C\xAC", {"\xE6\x97\xA5\xE6\x9C\xAC"}}, // two ideographs, one dictionary word
        {"a\xFF"
         "b",
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (auto [start, end] : platform::wordRanges(c.text)) {
            // Checked before substr, which throws when start lies past the end.
            ASSERT_LT(start, end);
            ASSERT_LE(end, c.text.size());
            found.push_back(c.text.substr(start, end - start));
        }
        EXPECT_EQ(found, c.words) << testing::PrintToString(c.text);
    }
}

TEST(TextUnits, IllFormedBytesAreCharactersOfTheirOwnEverywhere) {
    // A stray continuation byte, a cut-short sequence, then a plain letter.
    const std::string text = "\x80\xE2\x82"
                             "a";
    // Characters start at bytes 0, 1 and 3: E2 82 is a three-byte sequence missing its last byte,
    // so both bytes are stepped over together.
    EXPECT_EQ(platform::utf16Length(text), 3u);
    EXPECT_EQ(platform::userPerceivedCharacters(text).size(), 3u);
    EXPECT_EQ(nextCharacterBoundary(text, 0), 1u);
    EXPECT_EQ(nextCharacterBoundary(text, 1), 3u);
    EXPECT_EQ(platform::utf8Offset(text, 2), 3u);
    EXPECT_EQ(previousCharacterBoundary(text, text.size()), 3u);
}

} // namespace

#pragma once

// Numbers as plain text, independent of the user's locale: the shortest text that reads back
// as the same double, the strict C-locale reading of a typed number, and the character
// boundary needed to edit such a text one character at a time.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The shortest digits that read back as the same double (ties to the even digit), laid out
// as the platform's default number-to-text conversion does: plain decimal with at least one
// digit on each side of the point ("12.0", "0.0001", "1000000000000000.0") when the decimal
// exponent is at least -4 and the magnitude is at most 2^53, otherwise exponent form with a
// sign and at least two exponent digits ("1e-05", "1.5e+16"). Infinities give "inf" and
// "-inf"; every NaN gives "nan", whatever its sign bit.
std::string shortestText(double value);

// Reads the whole text as a decimal number in the C locale: an optional sign, digits with an
// optional "." and fraction (one side of the point may be empty, not both), an optional
// exponent ("e" or "E", an optional sign, at least one digit). Anything else fails: blanks,
// leftovers, "inf", "nan", hexadecimal. A number beyond the double range fails; one too
// small to represent reads as the nearest subnormal or zero, as the C library rounds it.
std::optional<double> readCLocaleNumber(std::string_view text);

// The byte offset in a UTF-8 text where its last user-perceived character begins (0 for the
// empty text), so that deleting from there removes one whole character as the user sees it.
std::size_t lastCharacterStart(std::string_view text);

} // namespace platform

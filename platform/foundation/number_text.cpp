/*
 * Turns doubles into locale-independent text and back. shortestText() takes the shortest digits
 * from std::to_chars in scientific form and moves the point itself when plain form applies.
 * readCLocaleNumber() checks the grammar first and leaves the rounding to the C library.
 */
#include "number_text.h"

#include "platform/foundation/Fatal.h"
#include "platform/foundation/text_units.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace platform {

namespace {

// 2^53: above it not every whole number is a double, and the plain form would show digits
// that the value does not have.
constexpr double largestPlainMagnitude = 9007199254740992.0;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

// Each part advances at, and the text passes only if at reaches the end. "-.5e3" passes with
// digits on one side of the point; "." has none and "1e" lacks an exponent digit, so both fail.
bool hasDecimalGrammar(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t wholeEnd = skipDigits(text, at);
    bool hasDigits = wholeEnd > at;
    at = wholeEnd;
    if (at < text.size() && text[at] == '.') {
        std::size_t fractionEnd = skipDigits(text, at + 1);
        hasDigits = hasDigits || fractionEnd > at + 1;
        at = fractionEnd;
    }
    if (!hasDigits) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exponentEnd = skipDigits(text, at);
        if (exponentEnd == at) return false;
        at = exponentEnd;
    }
    return at == text.size();
}

locale_t cLocale() {
    // Created once, on first use, and kept for the life of the process.
    static const locale_t locale = [] {
        locale_t created = newlocale(LC_ALL_MASK, "C", nullptr);
        if (!created) fatal("cannot create the C locale for reading numbers");
        return created;
    }();
    return locale;
}

} // namespace

std::string shortestText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    (void)error; // 32 bytes hold any double in scientific form.

    std::size_t e = scientific.find('e');
    std::string_view exponentText = scientific.substr(e + 1);
    bool negativeExponent = exponentText.front() == '-';
    int exponent = 0;
    // Starts after the sign, because from_chars does not accept a plus.
    std::from_chars(exponentText.data() + 1, exponentText.data() + exponentText.size(), exponent);
    if (negativeExponent) exponent = -exponent;

    if (exponent < -4 || std::fabs(value) > largestPlainMagnitude) return std::string(scientific);

    std::string_view mantissa = scientific.substr(0, e);
    std::string text;
    if (mantissa.front() == '-') {
        text += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    if (exponent < 0) {
        text += "0.";
        // 1.5e-03 has digits "15" and exponent -3, so two zeros follow the point: "0.0015".
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
        return text;
    }
    auto wholeCount = static_cast<std::size_t>(exponent) + 1;
    // 1.2e+03 has two digits for four whole places, so it is padded to "1200.0". 1.25e+01 is split
    // after two digits: "12.5".
    if (digits.size() <= wholeCount) {
        text += digits;
        text.append(wholeCount - digits.size(), '0');
        text += ".0";
    } else {
        text.append(digits, 0, wholeCount);
        text += '.';
        text.append(digits, wholeCount);
    }
    return text;
}

std::optional<double> readCLocaleNumber(std::string_view text) {
    // strtod_l alone would also take blanks, "inf", "nan" and hexadecimal.
    if (!hasDecimalGrammar(text)) return std::nullopt;
    // strtod_l needs a terminated string, which a view does not promise.
    std::string terminated(text);
    char* end = nullptr;
    errno = 0;
    double value = strtod_l(terminated.c_str(), &end, cLocale());
    if (end != terminated.c_str() + terminated.size()) return std::nullopt;
    // ERANGE may also mean underflow, which is accepted; only overflow gives infinity.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

std::size_t lastCharacterStart(std::string_view text) {
    return previousCharacterBoundary(text, text.size());
}

} // namespace platform

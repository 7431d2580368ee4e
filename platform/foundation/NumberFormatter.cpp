/*
 * Wraps one ICU number format handle, configured in open() and closed by whichever object holds it
 * last. Symbols and formatted numbers come out through writeText(), which handles ICU's buffer
 * protocol and converts the UTF-16 result to UTF-8; symbols to be set take the opposite path
 * through toUtf16(). A null handle, left by a failed open or a move, makes getters and format()
 * return the empty text and setters do nothing.
 */
#include "NumberFormatter.h"

#include <array>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <utility>

namespace platform {

namespace {

std::string icuToUtf8(const UChar* text, int32_t length) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    // With no buffer, ICU only measures: it stores the length in needed and reports an overflow,
    // which is the expected outcome here. Empty text gives no overflow and a length of 0.
    u_strToUTF8(nullptr, 0, &needed, text, length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::string result(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    // The buffer has no room for a terminator. ICU reports that as a warning, which U_FAILURE does
    // not count, and std::string keeps its own.
    u_strToUTF8(result.data(), needed, nullptr, text, length, &status);
    if (U_FAILURE(status)) return {};
    return result;
}

// Formatted numbers are nearly always ASCII, which converts one unit to one byte without
// asking ICU to measure the text first.
std::string toUtf8(const UChar* text, int32_t length) {
    std::string result(static_cast<std::size_t>(length), '\0');
    for (int32_t i = 0; i < length; ++i) {
        // One unit beyond ASCII, such as a no-break space used as grouping separator, discards the
        // partial result and converts the whole text through ICU.
        if (text[i] >= 0x80) return icuToUtf8(text, length);
        result[static_cast<std::size_t>(i)] = static_cast<char>(text[i]);
    }
    return result;
}

// Measures, then converts, as icuToUtf8() does. Ill-formed UTF-8 is an error to ICU and gives the
// empty text.
std::u16string toUtf16(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strFromUTF8(nullptr, 0, &needed, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::u16string result(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(result.data(), needed, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return {};
    return result;
}

// Runs one ICU call that writes UTF-16 into a caller buffer, growing the buffer once if the
// text does not fit (a large double writes hundreds of digits).
template <typename Write> std::string writeText(Write write) {
    std::array<UChar, 64> small; // written by ICU before it is read
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(small.data(), static_cast<int32_t>(small.size()), &status);
    // On overflow ICU still returns the full length, so the second buffer fits exactly. status
    // must be cleared first, because ICU functions return at once when it already holds a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        std::u16string large(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = write(large.data(), length, &status);
        if (U_FAILURE(status)) return {};
        return toUtf8(large.data(), length);
    }
    if (U_FAILURE(status)) return {};
    return toUtf8(small.data(), length);
}

std::string symbol(const UNumberFormat* format, UNumberFormatSymbol which) {
    if (!format) return {};
    return writeText([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        return unum_getSymbol(format, which, buffer, capacity, status);
    });
}

void setSymbol(UNumberFormat* format, UNumberFormatSymbol which, std::string_view value) {
    if (!format) return;
    std::u16string text = toUtf16(value);
    UErrorCode status = U_ZERO_ERROR;
    unum_setSymbol(format, which, text.data(), static_cast<int32_t>(text.size()), &status);
}

} // namespace

// A null locale name is ICU's default locale.
NumberFormatter::NumberFormatter() {
    open(nullptr);
}

NumberFormatter::NumberFormatter(const std::string& localeName) {
    open(localeName.c_str());
}

void NumberFormatter::open(const char* localeName) {
    UErrorCode status = U_ZERO_ERROR;
    m_format = unum_open(UNUM_DECIMAL, nullptr, 0, localeName, nullptr, &status);
    if (U_FAILURE(status)) {
        // Closing a null handle is harmless, which the destructor and move assignment also rely
        // on.
        unum_close(m_format);
        m_format = nullptr;
        return;
    }
    // The pattern goes first: applying a pattern resets the attributes set before it.
    unum_applyPattern(m_format, false, u"#,##0.###", -1, nullptr, &status);
    unum_setAttribute(m_format, UNUM_GROUPING_USED, 1);
    unum_setAttribute(m_format, UNUM_GROUPING_SIZE, 3);
    unum_setAttribute(m_format, UNUM_MIN_FRACTION_DIGITS, 0);
    // With English symbols, 1234.5678 gives "1,234.568". The tie 0.0625 gives "0.062", since
    // halves go to the even digit.
    unum_setAttribute(m_format, UNUM_MAX_FRACTION_DIGITS, 3);
    unum_setAttribute(m_format, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
    // Reports a failed pattern: the attribute setters take no status, so it still holds the result
    // of applying the pattern.
    if (U_FAILURE(status)) {
        unum_close(m_format);
        m_format = nullptr;
    }
}

NumberFormatter::~NumberFormatter() {
    unum_close(m_format);
}

// The source is left null, so only one object closes the handle. The source then reports invalid
// and formats to the empty text.
NumberFormatter::NumberFormatter(NumberFormatter&& other) noexcept
    : m_format(std::exchange(other.m_format, nullptr)) {}

NumberFormatter& NumberFormatter::operator=(NumberFormatter&& other) noexcept {
    // Without this test, assigning an object to itself would close the handle that it goes on
    // using.
    if (this != &other) {
        unum_close(m_format);
        m_format = std::exchange(other.m_format, nullptr);
    }
    return *this;
}

std::string NumberFormatter::groupingSeparator() const {
    return symbol(m_format, UNUM_GROUPING_SEPARATOR_SYMBOL);
}

void NumberFormatter::setGroupingSeparator(std::string_view separator) {
    setSymbol(m_format, UNUM_GROUPING_SEPARATOR_SYMBOL, separator);
}

std::string NumberFormatter::decimalSeparator() const {
    return symbol(m_format, UNUM_DECIMAL_SEPARATOR_SYMBOL);
}

void NumberFormatter::setDecimalSeparator(std::string_view separator) {
    setSymbol(m_format, UNUM_DECIMAL_SEPARATOR_SYMBOL, separator);
}

std::string NumberFormatter::minusSign() const {
    return symbol(m_format, UNUM_MINUS_SIGN_SYMBOL);
}

void NumberFormatter::setMinusSign(std::string_view sign) {
    setSymbol(m_format, UNUM_MINUS_SIGN_SYMBOL, sign);
}

void NumberFormatter::setLatinDigits() {
    // ICU fills in one to nine from the zero digit.
    setSymbol(m_format, UNUM_ZERO_DIGIT_SYMBOL, "0");
}

std::string NumberFormatter::format(double value) const {
    if (!m_format) return {};
    return writeText([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        return unum_formatDouble(m_format, value, buffer, capacity, nullptr, status);
    });
}

// Kept apart from the double overload because a double cannot hold every 64-bit integer:
// 9007199254740993 would turn into 9007199254740992.
std::string NumberFormatter::format(std::int64_t value) const {
    if (!m_format) return {};
    return writeText([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        return unum_formatInt64(m_format, value, buffer, capacity, nullptr, status);
    });
}

} // namespace platform

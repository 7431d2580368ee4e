#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// As ICU's unum.h declares it, so that users of this header need not include ICU.
typedef void* UNumberFormat;

namespace platform {

// A decimal number formatter in the manner of the phone platform's: ICU's decimal style for a
// locale with the pattern "#,##0.###" (grouping in threes, no fraction digits for whole
// numbers, at most three fraction digits, halves rounded to even). ICU rounds the shortest
// decimal text of a double, so 1.0005 is a tie and gives "1".
//
// Not synchronised, as ICU's formatters are not: one thread at a time uses a formatter.
class NumberFormatter {
public:
    // For the ICU default locale at the moment of construction.
    NumberFormatter();
    explicit NumberFormatter(const std::string& localeName);
    ~NumberFormatter();

    NumberFormatter(NumberFormatter&& other) noexcept;
    NumberFormatter& operator=(NumberFormatter&& other) noexcept;
    NumberFormatter(const NumberFormatter&) = delete;
    NumberFormatter& operator=(const NumberFormatter&) = delete;

    // False when ICU could not open a formatter; every format() then gives the empty text.
    bool valid() const { return m_format != nullptr; }

    std::string groupingSeparator() const;
    void setGroupingSeparator(std::string_view separator);
    std::string decimalSeparator() const;
    void setDecimalSeparator(std::string_view separator);
    std::string minusSign() const;
    void setMinusSign(std::string_view sign);
    // Writes the digits 0 to 9 whatever numbering system the locale uses.
    void setLatinDigits();

    // The empty text when ICU yields none.
    std::string format(double value) const;
    std::string format(std::int64_t value) const;

private:
    void open(const char* localeName);

    UNumberFormat* m_format = nullptr;
};

} // namespace platform

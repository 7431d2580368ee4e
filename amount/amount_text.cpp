#include "amount_text.h"

#include "platform/foundation/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool staysWithinLargestAmount(double balance, double amount) {
    return balance + amount <= largestAmount;
}

platform::NumberFormatter makeAmountFormatter() {
    platform::NumberFormatter formatter;
    // A locale that counts in an algorithmic numbering system (Hebrew letters, say) has no
    // decimal pattern; the root locale's is the one amount texts need.
    if (!formatter.valid()) formatter = platform::NumberFormatter("");
    // The symbols are set after the fallback, so they hold for whichever formatter is kept.
    formatter.setGroupingSeparator(",");
    formatter.setDecimalSeparator(".");
    formatter.setMinusSign("-");
    formatter.setLatinDigits();
    return formatter;
}

const platform::NumberFormatter& amountFormatter() {
    static const platform::NumberFormatter formatter = makeAmountFormatter();
    return formatter;
}

std::string groupedText(double value) {
    return amountFormatter().format(value);
}

std::string groupedText(std::int64_t value) {
    return amountFormatter().format(value);
}

double roundedToCents(double value) {
    return std::round(value * 100) / 100;
}

std::int64_t shareOfCents(std::int64_t cents, std::int64_t basisPoints) {
    constexpr std::int64_t whole = 10'000; // basis points in the whole
    std::int64_t magnitude = (std::abs(cents) * basisPoints + whole / 2) / whole;
    return cents < 0 ? -magnitude : magnitude;
}

int decimalPlaces(double value) {
    std::string text = platform::shortestText(value);
    std::string_view rest = text;
    int piece = 0;
    // Walks the non-empty pieces between points; the second is the fraction. "12.25" gives "25"
    // and so 2, while a lone "0" counts as no decimals.
    while (!rest.empty()) {
        std::size_t point = rest.find('.');
        std::string_view current = rest.substr(0, point);
        rest = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
        if (current.empty()) continue;
        if (++piece == 2) return current == "0" ? 0 : static_cast<int>(current.size());
    }
    return 0;
}

namespace {

struct ShortUnit {
    double size;
    const char* suffix;
};

// From the smallest up; a count is written in the largest unit it reaches.
constexpr ShortUnit kShortUnits[] = {{1e3, "K"}, {1e6, "M"}, {1e9, "B"}, {1e12, "T"}};

} // namespace

std::string abbreviatedAmount(std::int64_t count) {
    double d = static_cast<double>(count);
    std::size_t unit = std::size(kShortUnits);
    while (unit > 0 && !(d / kShortUnits[unit - 1].size >= 1))
        --unit;
    if (unit == 0) return std::to_string(count);
    --unit;

    double v = d / kShortUnits[unit].size;
    double whole = std::trunc(v);
    double f = v - whole;
    std::string text;
    if (f > 0) {
        double digit = std::trunc(std::round(f * 10 * 10) / 10);
        if (digit >= 10) {
            // The first decimal rounded up to ten: 1.99K shows as 2.0K, never as 1.10K, and
            // 999.99K as 1.0M.
            whole += 1;
            digit = 0;
            if (whole >= 1000 && unit + 1 < std::size(kShortUnits)) {
                whole = 1;
                ++unit;
            }
        }
        // v is below 2^63 / 10^3, so its whole part fits.
        text =
            std::to_string(static_cast<std::int64_t>(whole)) + "." + std::to_string(static_cast<int>(digit));
    } else {
        text = std::to_string(static_cast<std::int64_t>(whole));
    }
    return text + kShortUnits[unit].suffix;
}

std::optional<double> readAmountText(std::string_view text) {
    std::string number;
    number.reserve(text.size());
    // Grouping is not checked: "$1,2" reads as 12.
    for (char c : text)
        if (c != '$' && c != ',') number += c;
    return platform::readCLocaleNumber(number);
}

double amountFromText(std::string_view text) {
    return readAmountText(text).value_or(0);
}

int digitsAfterPoint(std::string_view text) {
    std::size_t point = text.find('.');
    if (point == std::string_view::npos) return 0;
    std::string_view after = text.substr(point + 1);
    // Counting stops at the first character that is not a digit; min turns "none found" into the
    // full length.
    return static_cast<int>(std::min(after.find_first_not_of("0123456789"), after.size()));
}

std::int64_t saturatingWholeDollars(double value) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // 2^63 is the first double above the range; -2^63 is the last one inside it.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

#include "AmountKeypad.h"

#include "amount/amount_text.h"
#include "amount/fault_switches.h"
#include "platform/foundation/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

constexpr std::size_t maxFractionDigits = amountFractionDigits;
static_assert(amountFractionDigits == 2, "the largest amount is compared in cents");

// The fraction digits a typed amount keeps.
std::size_t keptFractionDigits() {
    return maxFractionDigits + (ORVALO_FAULT(KeypadThirdDigit) ? 1 : 0);
}

// An amount as decimal digits: the whole part without leading zeros ("" for none) and, when
// the amount has a point, the digits after it.
struct Digits {
    std::string whole;
    std::optional<std::string> fraction;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void dropLeadingZeros(std::string& digits) {
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
}

// The digits of a text that holds nothing but "$", ",", digits and at most one point, with at
// least one digit: the texts the keypad itself writes, and what a key adds to them.
std::optional<Digits> typedDigits(std::string_view text) {
    Digits digits;
    bool any = false;
    for (char c : text) {
        if (c == '$' || c == ',') continue;
        if (c == '.') {
            if (digits.fraction) return std::nullopt;
            digits.fraction.emplace();
        } else if (isDigit(c)) {
            (digits.fraction ? *digits.fraction : digits.whole) += c;
            any = true;
        } else {
            return std::nullopt;
        }
    }
    if (!any) return std::nullopt;
    dropLeadingZeros(digits.whole);
    return digits;
}

// Any other text stands for the number amountFromText reads from it, without its sign: its
// shortest decimal digits, so that nothing but what the number holds is shown.
Digits readDigits(std::string_view text) {
    double value = std::fabs(amountFromText(text));
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return {};
    std::string_view written(buffer, static_cast<std::size_t>(end - buffer));
    Digits digits{std::string(written.substr(0, written.find('.'))), std::nullopt};
    if (std::size_t point = written.find('.'); point != std::string_view::npos)
        digits.fraction = std::string(written.substr(point + 1));
    dropLeadingZeros(digits.whole);
    return digits;
}

// Adds one unit in the last place of a string of digits, carrying leftwards.
void increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Cuts the fraction to whole cents, rounding half to even on the decimal digits themselves. Only
// a text the keypad did not write can hold more.
void roundFraction(Digits& digits) {
    const std::size_t kept = keptFractionDigits();
    if (!digits.fraction || digits.fraction->size() <= kept) return;
    std::string& fraction = *digits.fraction;
    std::string_view rest = std::string_view(fraction).substr(kept);
    bool beyondHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
    bool odd = (fraction[kept - 1] - '0') % 2 == 1;
    bool up = rest[0] > '5' || (rest[0] == '5' && (beyondHalf || odd));
    fraction.resize(kept);
    if (!up) return;
    std::string all = digits.whole + fraction;
    increment(all);
    digits.whole = all.substr(0, all.size() - kept);
    fraction = all.substr(all.size() - kept);
}

// Compares whole cents as digit strings, so that no double rounds the comparison away
// (9,999,999,999,999.99 and its neighbours a cent apart are barely apart as doubles).
bool exceedsLargestAmount(const Digits& digits) {
    static const std::string largest = std::to_string(largestAmountCents);
    std::string fraction = digits.fraction.value_or("").substr(0, maxFractionDigits);
    std::string cents = digits.whole + fraction;
    cents.append(maxFractionDigits - fraction.size(), '0');
    dropLeadingZeros(cents);
    if (cents.size() != largest.size()) return cents.size() > largest.size();
    return cents > largest;
}

// "$", the whole part in groups of three, and the fraction digits after a point when there
// are any: a point left with nothing after it goes.
std::string written(const Digits& digits) {
    std::string_view whole = digits.whole.empty() ? std::string_view("0") : std::string_view(digits.whole);
    std::string text = "$";
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) text += ',';
        text += whole[i];
    }
    if (digits.fraction && !digits.fraction->empty()) text += "." + *digits.fraction;
    return text;
}

// The amount a text stands for, ready to be written: the typed digits as they are, or the
// digits of the number read from any other text without the zeros rounding leaves behind.
Digits amountOf(std::string_view text) {
    if (auto typed = typedDigits(text)) {
        roundFraction(*typed);
        return *typed;
    }
    Digits read = readDigits(text);
    roundFraction(read);
    if (read.fraction) {
        std::size_t last = read.fraction->find_last_not_of('0');
        read.fraction->resize(last == std::string::npos ? 0 : last + 1);
    }
    return read;
}

AmountKeypad::Result newText(std::string text) {
    return {AmountKeypad::Effect::NewText, std::move(text)};
}

} // namespace

AmountKeypad::Result AmountKeypad::applyKey(std::string_view text, long tag) {
    switch (tag) {
    case pointKey:
        if (text.find('.') != std::string_view::npos) return {};
        return newText(std::string(text) + ".");
    case deleteKey: {
        // A text of fewer than two characters stays as it is. Deleting only ever lowers the
        // amount, so it is never refused.
        std::size_t last = platform::lastCharacterStart(text);
        if (last == 0) return {};
        return newText(written(amountOf(text.substr(0, last))));
    }
    default: {
        std::string typed = std::string(text) + std::to_string(tag);
        // Money moves in whole cents: a digit past them is refused, as one past the largest
        // amount is, rather than rounded into a cent that was never typed.
        if (auto digits = typedDigits(typed);
            digits && digits->fraction && digits->fraction->size() > keptFractionDigits())
            return {Effect::Refused, {}};
        Digits amount = amountOf(typed);
        if (exceedsLargestAmount(amount)) return {Effect::Refused, {}};
        return newText(written(amount));
    }
    }
}

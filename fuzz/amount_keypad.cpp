// The keypad rule over key sequences. The input's first line is the label's starting text; each
// following byte is a key: "0" to "9" the digits, "." the point, "<" delete, and any other byte
// a tag of its own value (-128 to 127), which the rule appends like a digit.
//
// Whatever the start, the first digit or delete writes a well-formed amount ("$", the whole part
// in groups of three, at most one point and at most two digits after it), and from a
// well-formed amount within the largest one every key keeps it so. Digits and delete on such
// an amount give exactly the digits typed, and a digit is refused exactly when it would pass
// whole cents or the largest amount.

#include "amount/AmountKeypad.h"
#include "amount/amount_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string g_trace;

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "amount_keypad: %s: \"%.*s\"\nkeys so far: %s\n", what,
                 static_cast<int>(text.size()), text.data(), g_trace.c_str());
    std::abort();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of a well-formed amount as "WHOLE" or "WHOLE.FRACTION" (the point kept only with
// fraction digits after it, leading zeros dropped), or nothing for a text that is not one.
std::optional<std::string> canonical(std::string_view text) {
    if (text.empty() || text[0] != '$') return std::nullopt;
    std::string_view number = text.substr(1);
    std::size_t point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : number.substr(point + 1);
    if (whole.empty() || fraction.size() > static_cast<std::size_t>(amountFractionDigits))
        return std::nullopt;
    for (char c : fraction)
        if (!isDigit(c)) return std::nullopt;
    // Groups: one to three digits first, then ",ddd" groups.
    std::string digits;
    std::size_t first = whole.find(',');
    std::size_t lead = first == std::string_view::npos ? whole.size() : first;
    if (lead == 0 || lead > 3) return std::nullopt;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        bool comma = i >= lead && (i - lead) % 4 == 0;
        if (comma ? whole[i] != ',' : !isDigit(whole[i])) return std::nullopt;
        if (!comma) digits += whole[i];
    }
    if ((whole.size() - lead) % 4 != 0) return std::nullopt;
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    if (!fraction.empty()) digits += "." + std::string(fraction);
    return digits;
}

// The canonical digits of any text made of "$", ",", digits and one point: the amount the keypad
// should show for it before rounding, or nothing.
std::optional<std::string> typedCanonical(std::string_view text) {
    std::string whole, fraction;
    bool point = false, any = false;
    for (char c : text) {
        if (c == '$' || c == ',') continue;
        if (c == '.') {
            if (point) return std::nullopt;
            point = true;
        } else if (isDigit(c)) {
            (point ? fraction : whole) += c;
            any = true;
        } else {
            return std::nullopt;
        }
    }
    if (!any && !point) return std::nullopt;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    return fraction.empty() ? whole : whole + "." + fraction;
}

// Whether canonical digits (at most two after the point) pass $9,999,999,999,999.99.
bool exceedsLargest(const std::string& digits) {
    static const std::string largestWhole = std::to_string(largestAmountCents / 100);
    static const std::string largestFraction = std::to_string(largestAmountCents % 100);
    std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    fraction.resize(2, '0');
    if (whole.size() != largestWhole.size()) return whole.size() > largestWhole.size();
    if (whole != largestWhole) return whole > largestWhole;
    return fraction > largestFraction;
}

long tagOf(std::uint8_t key) {
    if (isDigit(static_cast<char>(key))) return key - '0';
    if (key == '.') return AmountKeypad::pointKey;
    if (key == '<') return AmountKeypad::deleteKey;
    return static_cast<std::int8_t>(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    std::string label(input.substr(0, newline));
    std::string_view keys = newline == std::string_view::npos ? "" : input.substr(newline + 1);
    g_trace.clear();

    // Whether the label holds a well-formed amount within the largest one, a trailing point allowed.
    bool settled = false;
    for (std::uint8_t key : keys) {
        long tag = tagOf(key);
        g_trace += std::to_string(tag) + " ";
        AmountKeypad::Result result = AmountKeypad::applyKey(label, tag);

        bool digitLike = tag != AmountKeypad::pointKey && tag != AmountKeypad::deleteKey;
        if (result.effect == AmountKeypad::Effect::Refused && !digitLike)
            fail("only a digit is refused", label);
        if (result.effect != AmountKeypad::Effect::NewText) {
            if (!result.text.empty()) fail("a result without a new text carries one", result.text);
            if (tag == AmountKeypad::pointKey && label.find('.') == std::string::npos)
                fail("the point was not taken", label);
        }

        if (settled && digitLike && tag >= 0) {
            // The typed digits, or a refusal for a digit past whole cents.
            std::string typed = *typedCanonical(label + std::to_string(tag));
            std::size_t point = typed.find('.');
            bool pastCents = point != std::string::npos &&
                             typed.size() - point - 1 > static_cast<std::size_t>(amountFractionDigits);
            if (pastCents && result.effect != AmountKeypad::Effect::Refused)
                fail("a digit past whole cents was taken", label);
            if (!pastCents) {
                bool over = exceedsLargest(typed);
                if (over != (result.effect == AmountKeypad::Effect::Refused))
                    fail(over ? "a digit past the largest amount was taken" : "a digit was refused", label);
                if (!over && canonical(result.text) != typed)
                    fail("a digit did not give what was typed", label);
            }
        }
        if (settled && tag == AmountKeypad::deleteKey && result.effect == AmountKeypad::Effect::NewText) {
            std::string shortened = label.substr(0, label.size() - 1);
            auto expected = typedCanonical(shortened).value_or("0");
            if (expected.back() == '.') expected.pop_back();
            if (canonical(result.text) != expected) fail("delete did not remove the last character", label);
        }

        if (result.effect != AmountKeypad::Effect::NewText) continue;
        std::string_view shown = result.text;
        bool trailingPoint = tag == AmountKeypad::pointKey;
        if (trailingPoint) shown.remove_suffix(1);
        auto digits = canonical(shown);
        if (!trailingPoint || settled) {
            if (!digits) fail("the keypad wrote a malformed amount", result.text);
            if (trailingPoint && digits->find('.') != std::string::npos) fail("a second point", result.text);
            if ((settled || digitLike) && exceedsLargest(*digits))
                fail("the keypad wrote more than the largest amount", result.text);
            settled = settled || digitLike || !exceedsLargest(*digits);
        }
        label = result.text;
    }
    return 0;
}

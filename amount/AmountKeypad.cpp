#include "AmountKeypad.h"

#include "amount/amount_text.h"
#include "platform/foundation/number_text.h"

#include <cmath>

namespace {

std::string keypadText(std::string_view typed) {
    // A new formatter per press follows the locale in force at that press; opening one costs
    // microseconds, far below the pace of key presses. The typed amount is never negative: a
    // sign could only come from a key outside the keypad's set pressed on a bare "$", and is
    // not written.
    std::string text = "$";
    text += makeAmountFormatter().format(std::fabs(amountFromText(typed)));
    return text;
}

} // namespace

std::optional<std::string> AmountKeypad::applyKey(std::string_view text, int tag) {
    switch (tag) {
    case pointKey:
        if (text.find('.') != std::string_view::npos) return std::nullopt;
        return std::string(text) + ".";
    case deleteKey: {
        // A text of fewer than two characters stays as it is.
        std::size_t last = platform::lastCharacterStart(text);
        if (last == 0) return std::nullopt;
        return keypadText(text.substr(0, last));
    }
    default:
        return keypadText(std::string(text) + std::to_string(tag));
    }
}

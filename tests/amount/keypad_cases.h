#pragma once

// The amount keypad's table of key presses, shared by the rule's own test and by every screen
// that has a keypad, so that both keypads are held to the same rows.

#include "amount/AmountKeypad.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

inline void PrintTo(const AmountKeypad::Result& result, std::ostream* out) {
    switch (result.effect) {
    case AmountKeypad::Effect::NewText:
        *out << '"' << result.text << '"';
        break;
    case AmountKeypad::Effect::NoChange:
        *out << "no change";
        break;
    case AmountKeypad::Effect::Refused:
        *out << "refused";
        break;
    }
}

namespace keypad_cases {

constexpr long point = AmountKeypad::pointKey;
constexpr long del = AmountKeypad::deleteKey;

inline AmountKeypad::Result shows(std::string text) {
    return {AmountKeypad::Effect::NewText, std::move(text)};
}
inline const AmountKeypad::Result unchanged{AmountKeypad::Effect::NoChange, {}};
inline const AmountKeypad::Result refused{AmountKeypad::Effect::Refused, {}};

struct KeyCase {
    std::string_view typed;
    long key;
    AmountKeypad::Result result;
};

// Each row starts from the typed amount and presses one key.
inline const std::vector<KeyCase>& table() {
    static const std::vector<KeyCase> rows = {
        {"$0", 5, shows("$5")}, // leading zero vanishes
        {"$5", 0, shows("$50")},
        {"$0", 0, shows("$0")},
        {"$1,234", 5, shows("$12,345")}, // commas recomputed
        {"$12", point, shows("$12.")},   // not rewritten
        {"$12.", point, unchanged},      // already holds a point
        {"$12.", 5, shows("$12.5")},
        {"$12.5", point, unchanged},
        {"$0", point, shows("$0.")},
        {"$0.", 5, shows("$0.5")},
        // Fraction digits are kept as typed, trailing zeros included, so cents can be typed.
        {"$1.", 0, shows("$1.0")},
        {"$1.0", 5, shows("$1.05")},
        {"$1", 5, shows("$15")},
        {"$0.", 0, shows("$0.0")},
        {"$0.0", 5, shows("$0.05")},
        {"$0.5", 0, shows("$0.50")},
        // Money moves in whole cents: a third fraction digit is refused, as a digit past the
        // largest amount is, and the amount stays.
        {"$1.20", 0, refused},
        {"$1.23", 5, refused},
        {"$0.00", 5, refused},
        {"$0.05", 0, refused},
        {"$1,234.56", 7, refused},
        {"$1.23", point, unchanged},
        {"$12,345", del, shows("$1,234")},
        {"$1,000", del, shows("$100")},
        {"$5", del, shows("$0")}, // without its "$", what is left is empty and reads as 0
        {"$0", del, shows("$0")},
        {"$1.05", del, shows("$1.0")},
        {"$0.50", del, shows("$0.5")},
        {"$1.0", del, shows("$1")}, // the shortened $1. loses its point
        {"$1.5", del, shows("$1")},
        {"$12.", del, shows("$12")},
        {"$", del, unchanged}, // fewer than two characters
        {"", del, unchanged},
        {"", 7, shows("$7")},
        {"", point, shows(".")}, // appended without rewriting
        // The largest amount, $9,999,999,999,999.99, takes no digit that would pass it.
        {"$999,999,999,999", 9, shows("$9,999,999,999,999")},
        {"$9,999,999,999,999", 9, refused},
        {"$9,999,999,999,999", 0, refused},
        {"$9,999,999,999,999", point, shows("$9,999,999,999,999.")},
        {"$9,999,999,999,999.", 9, shows("$9,999,999,999,999.9")},
        {"$9,999,999,999,999.9", 9, shows("$9,999,999,999,999.99")},
        {"$9,999,999,999,999.9", 8, shows("$9,999,999,999,999.98")},
        {"$9,999,999,999,999.99", 0, refused},
        {"$9,999,999,999,999.98", 9, refused},
        {"$9,999,999,999,999.99", del, shows("$9,999,999,999,999.9")},
        {"$99,999,999,999,999", del, shows("$9,999,999,999,999")}, // deleting is never refused
        {"$99,999,999,999,999", 9, refused},
    };
    return rows;
}

} // namespace keypad_cases

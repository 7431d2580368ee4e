#pragma once

// The rules of the on-screen amount keypads. The typed amount lives only in a label: each key
// press takes the label's text and gives the text to show next, no change, or a refusal that
// the screen shows the user. Digits and delete rewrite the amount with its grouping recomputed
// and leading zeros dropped, keeping the fraction digits typed so far, trailing zeros included.
// The point key appends without rewriting, so that a trailing "." stays visible until the next
// digit. A digit that would take the amount past whole cents (amountFractionDigits) or past the
// largest amount is refused.
//
// The rule works on the typed decimal digits, never on a double, so what is shown is exactly
// what was typed, and no formatter is opened per press.

#include <string>
#include <string_view>

struct AmountKeypad {
    static constexpr long pointKey = 10;
    static constexpr long deleteKey = 11;

    enum class Effect {
        NewText,  // show text
        NoChange, // nothing to do, and nothing wrong: a second point, a delete on "$"
        Refused,  // the key cannot be taken; the amount stays and the user is told
    };
    struct Result {
        Effect effect = Effect::NoChange;
        std::string text; // with NewText: the typed amount to show
        friend bool operator==(const Result&, const Result&) = default;
    };

    // Any tag other than the point and delete keys appends its decimal text like a digit.
    static Result applyKey(std::string_view text, long tag);
};

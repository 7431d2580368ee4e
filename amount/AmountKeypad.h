#pragma once

// The rules of the on-screen amount keypads. The typed amount lives only in a label: each key
// press takes the label's text and gives the text to show next, or no change. Digits and
// delete re-format the whole amount, so grouping is recomputed, leading zeros vanish and at
// most three fraction digits remain; the point key appends without re-formatting, so that a
// trailing "." stays visible until the next digit.

#include <optional>
#include <string>
#include <string_view>

struct AmountKeypad {
    static constexpr int pointKey = 10;
    static constexpr int deleteKey = 11;

    // Any tag other than the point and delete keys appends its decimal text like a digit.
    static std::optional<std::string> applyKey(std::string_view text, int tag);
};

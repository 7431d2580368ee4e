#pragma once

// Amount texts: how the app writes dollar amounts for people and reads them back. An amount
// text is "$" followed by a number with "," between groups of three digits and "." before the
// fraction ("$1,234.56"), whatever the user's locale, because the texts travel between screens
// and are read back in the C locale. Screens compose their own texts from these pieces.

#include "platform/foundation/NumberFormatter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The largest amount the app takes or holds: $9,999,999,999,999.99. Every amount of cents up to
// it is exact in a double, so a balance below it always shows its cents. Kept in cents so that
// the keypad can compare typed digits with it exactly.
inline constexpr std::int64_t largestAmountCents = 999'999'999'999'999;
inline constexpr double largestAmount = static_cast<double>(largestAmountCents) / 100;

// Money moves in whole cents: an amount has at most this many digits after its point, wherever
// it is typed or shown.
inline constexpr int amountFractionDigits = 2;

// Whether adding amount to balance keeps the balance within the largest amount; an add that
// does not is refused. A sum that is not a number fails too.
bool staysWithinLargestAmount(double balance, double amount);

// A decimal formatter for the current default locale that writes amount texts: "," between
// groups, "." before the fraction, "-" for negatives and the digits 0 to 9.
platform::NumberFormatter makeAmountFormatter();

// The one formatter shared by the whole process, created on first use under a one-time guard
// and never changed afterwards; like all amount texts, used from the main thread.
const platform::NumberFormatter& amountFormatter();

std::string groupedText(double value);
std::string groupedText(std::int64_t value);

// Halves go away from zero; the multiplication and division are in double precision, so
// 1.005 gives 1.0 (1.005 × 100 is 100.49999999999999).
double roundedToCents(double value);

// basisPoints hundredths of a percent of an amount in cents, in whole cents, halves away from
// zero: worked in whole numbers, so that a share that ends in exactly half a cent ($0.105 of $6)
// rounds as written, not as a double's product happens to fall beside the half.
std::int64_t shareOfCents(std::int64_t cents, std::int64_t basisPoints);

// Digits after the point in the shortest text of the value as stored (12.0 → 0, 12.25 → 2,
// 0.1 + 0.2 → 17). Meaningful only where that text is in plain form; a text without a point
// ("1e-05", "inf", "nan") gives 0.
int decimalPlaces(double value);

// The short whole-dollar form for the balance icon: "999", "1K", "1.2K", "1.0M", "2.5B", "1.2T".
// Exactly one digit after the point, so a first decimal that rounds up carries into the whole
// part and on into the next unit (1999 → "2.0K", 999999 → "1.0M"). Up to the largest amount
// the text is never longer than "999.9K" ("10.0T" at the top). Counts below 1000, negatives
// included, are written in full.
std::string abbreviatedAmount(std::int64_t count);

// The number an amount text stands for, or nothing when it cannot be read: every "$" and ","
// removed, the rest read whole in the C locale. Never infinite or NaN.
std::optional<double> readAmountText(std::string_view text);

// As readAmountText, with an unreadable text counting as 0.
double amountFromText(std::string_view text);

// How many digits follow the point of an amount text as written, trailing zeros included
// ("$12.50" → 2, "$12." → 0, "$12" → 0).
int digitsAfterPoint(std::string_view text);

// Cuts a number of dollars toward zero to a whole number, saturating at the 64-bit range;
// NaN gives 0.
std::int64_t saturatingWholeDollars(double value);

/*
 * Keeps a second ledger of the wallet and checks the screens against it. actionWillBeSent turns a
 * press into state: the balance, the last add, the open cash-out and what should be deposited.
 * stepDidRun later reads the texts a screen shows and compares them with that state, so a press
 * must reach the model before the step that shows its result. Both read amounts through centsOf
 * and report through fail, while favour uses the same state to weigh the next control.
 */
#include "app/WalletModel.h"

#include "amount/amount_text.h"
#include "app/AppDelegate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::int64_t kCentsPerDollar = 100;
// The instant fee, 1.75 %, in ten-thousandths.
constexpr std::int64_t kFeeParts = 175, kWholeParts = 10'000;
// Amounts of more cents than this are written as the double they are.
constexpr double kLargestCentsText = 1e17;

// The text of outlet in texts, if it shows.
std::optional<std::string_view> textOf(const platform::OutletTexts& texts, std::string_view outlet) {
    // The first entry of that name wins. The result is a view, not a copy, so the texts must
    // outlive it.
    for (const auto& [name, text] : texts)
        if (name == outlet) return text;
    return std::nullopt;
}

// What stands between prefix and suffix in text, if text is written so.
std::optional<std::string_view> between(std::string_view text, std::string_view prefix,
                                        std::string_view suffix) {
    // The size test catches a prefix and suffix that overlap: "abc" starts with "ab" and ends with
    // "bc", but 3 < 4. Without it the subtraction below would wrap. When nothing stands between
    // them the result is an empty view, which centsOf then refuses.
    if (!text.starts_with(prefix) || !text.ends_with(suffix) || text.size() < prefix.size() + suffix.size())
        return std::nullopt;
    return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

std::string inQuotes(std::string_view text) {
    std::string out = "\"";
    // Line breaks are escaped so that a quoted text, such as the popup's two-line title, stays on
    // one line of the failure.
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// Whole numbers with "," between groups of three.
std::string grouped(std::int64_t value) {
    std::string digits = std::to_string(value), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: "1234567" gets one
        // with 6 left and one with 3 left, giving "1,234,567". The test for i > 0 keeps "123" from
        // starting with a comma. The value must not be negative, as a minus sign would be counted
        // as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

// Splits at the first point, then reads each side by hand. "$1,234.5" gives 1234 dollars and the
// fraction "5", read as 50 cents, so 123450.
std::optional<std::int64_t> WalletModel::centsOf(std::string_view text) {
    if (!text.starts_with('$')) return std::nullopt;
    text.remove_prefix(1);
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    // Without a point, point + 1 would wrap to 0 and take the whole dollars for the fraction.
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || fraction.size() > 2) return std::nullopt;
    // Either no "," at all, or groups: the first of one to three digits, every later one of three.
    std::int64_t dollars = 0;
    // digits counts over the whole number to bound its size, group counts since the last comma,
    // and groups tells whether a comma has been seen.
    std::size_t digits = 0, group = 0, groups = 1;
    for (char c : whole) {
        if (c == ',') {
            if (group == 0 || (groups == 1 ? group > 3 : group != 3)) return std::nullopt;
            group = 0, ++groups;
            continue;
        }
        // At most 15 digits, leading zeros included, keeps the total in cents below 10^17, well
        // within 64 bits.
        if (c < '0' || c > '9' || ++digits > 15) return std::nullopt;
        ++group;
        dollars = dollars * 10 + (c - '0');
    }
    // No comma follows the last group, so the loop has not checked it: this refuses "$1,23", "$1,"
    // and a "$" followed by a point. Without commas any length passes, as in "$1234".
    if (group == 0 || (groups > 1 && group != 3)) return std::nullopt;
    std::int64_t cents = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        // Missing fraction digits count as zeros, so ".5" means 50 cents and not 5.
        char c = i < fraction.size() ? fraction[i] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        cents = cents * 10 + (c - '0');
    }
    return dollars * kCentsPerDollar + cents;
}

// Counts without validating, because stepDidRun needs the number of digits for the very texts that
// centsOf refuses for having too many.
int WalletModel::fractionDigits(std::string_view text) {
    std::size_t point = text.find('.');
    if (point == std::string_view::npos) return 0;
    int count = 0;
    for (char c : text.substr(point + 1))
        if (c >= '0' && c <= '9') ++count;
    return count;
}

// Expects an amount that is not negative. Cents below ten are padded: 1205 gives "$12.05".
std::string WalletModel::homeText(std::int64_t cents) {
    std::int64_t rest = cents % kCentsPerDollar;
    return "$" + grouped(cents / kCentsPerDollar) + "." + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string WalletModel::dollarsText(std::int64_t cents) {
    // The sign is taken off first, since grouped and homeText expect none: -1250 gives "-$12.50".
    if (cents < 0) return "-" + dollarsText(-cents);
    if (cents % kCentsPerDollar == 0) return "$" + grouped(cents / kCentsPerDollar);
    return homeText(cents);
}

std::string WalletModel::dollarsText(double dollars) {
    char text[64];
    // Infinities, NaN and amounts from 10^15 dollars up leave here, before llround could be given
    // a value that does not fit its result.
    if (!std::isfinite(dollars) || std::abs(dollars) >= kLargestCentsText / kCentsPerDollar) {
        std::snprintf(text, sizeof text, "$%.17g", dollars);
        return text;
    }
    // For 12.345 this is about 1234.5, half a cent from the nearest whole one and far outside the
    // tolerance, so the text is made from "12.345000" and becomes "$12.345".
    const double cents = dollars * kCentsPerDollar;
    const std::int64_t whole = std::llround(cents);
    // A double's own error grows with its size: a millionth of it, or of a cent.
    if (std::abs(cents - static_cast<double>(whole)) <= 1e-6 * std::max(1.0, std::abs(cents)))
        return dollarsText(whole);
    // Past whole cents: the dollars and their first digits past the cents, trailing zeros dropped.
    std::snprintf(text, sizeof text, "%.6f", std::abs(dollars));
    std::string digits = text;
    while (digits.back() == '0')
        digits.pop_back();
    std::size_t point = digits.find('.');
    return (dollars < 0 ? "-$" : "$") + grouped(std::stoll(digits.substr(0, point))) + digits.substr(point);
}

std::string WalletModel::shortText(std::int64_t dollars) {
    // Largest first, as the loop takes the first unit that fits and the carry below finds the next
    // larger one at u - 1.
    static constexpr std::array<std::pair<std::int64_t, char>, 4> units = {
        {{1'000'000'000'000, 'T'}, {1'000'000'000, 'B'}, {1'000'000, 'M'}, {1'000, 'K'}}};
    for (std::size_t u = 0; u < units.size(); ++u) {
        auto [size, suffix] = units[u];
        if (dollars < size) continue;
        std::int64_t whole = dollars / size, rest = dollars % size;
        if (rest == 0) return std::to_string(whole) + suffix;
        // rest / size in hundredths, halves up, then its tenths.
        std::int64_t tenths = ((rest * 100 + size / 2) / size) / 10;
        // Rounding to hundredths can fill a whole unit: for 1,999 the rest of 999 becomes 100
        // hundredths, so 10 tenths, and the result is "2.0K". 1,250 has 25 hundredths, cut to
        // "1.2K".
        if (tenths == 10) {
            ++whole;
            tenths = 0;
            // 999,999 would read "1000.0K", so it moves up to "1.0M". Past "T" there is no larger
            // unit, and the number just grows.
            if (whole == 1000 && u > 0) {
                whole = 1;
                suffix = units[u - 1].second;
            }
        }
        return std::to_string(whole) + "." + std::to_string(tenths) + suffix;
    }
    return std::to_string(dollars);
}

std::int64_t WalletModel::instantFee(std::int64_t cents) {
    // Adding half the divisor first rounds halves up (away from zero, as amounts are never
    // negative).
    return (cents * kFeeParts + kWholeParts / 2) / kWholeParts;
}

// Looks at the remainder that instantFee rounds: 1000 cents give 175,000, whose remainder of 5,000
// is exactly half, so the fee of 17.5 becomes 18. 2000 cents give exactly 35 and do not round up.
bool WalletModel::feeRoundsUp(std::int64_t cents) {
    return cents * kFeeParts % kWholeParts >= kWholeParts / 2;
}

// A larger number means more favour. The first match decides, and a control not listed gets 1.
double WalletModel::favour(const platform::ControlOffer& offer) const {
    auto is = [&](std::string_view screen, std::string_view selector) {
        return offer.screen == screen &&
               std::find(offer.selectors.begin(), offer.selectors.end(), selector) != offer.selectors.end();
    };
    // With no amount known, nothing counts as rounding up.
    auto roundsUp = [](std::optional<std::int64_t> cents) { return cents && feeRoundsUp(*cents); };
    if (is("HomeVC", "selectTab")) return m_homeBehind ? 10 : 1;
    if (is("HomeVC", "addCashBtnAction:")) return 2;
    if (is("HomeVC", "btnCashOutAction:")) return 3;
    if (is("AddCashVC", "btnAmmountAction:")) return offer.text == "Custom" ? 5 : 1;
    if (is("CustomAddCashVC", "btnNumberActionWithSender:")) return offer.text == "." ? 3 : 1;
    if (is("CustomAddCashVC", "btnAddAction")) return 3;
    if (is("SetSlideAmmountVC", "btnAddAction:")) return roundsUp(m_sliderAmount) ? 6 : 2;
    if (is("COConfirmationPOPUPVC", "btnInstantAction:")) return roundsUp(m_cashOut) ? 8 : 2;
    return 1;
}

void WalletModel::fail(std::string what) {
    // Only the first failure is kept, as later ones may merely follow from it.
    if (m_failure.empty()) m_failure = std::move(what);
}

void WalletModel::add(std::int64_t cents) {
    // An add past the largest amount is refused with a shake.
    if (m_balance + cents > largestAmountCents) return;
    // A refused add has returned by now, so m_added still names the last one that went through. A
    // sum equal to the limit is accepted.
    m_balance += cents;
    m_added = cents;
    m_homeBehind = true;
}

void WalletModel::expectAmount(const char* where, std::string_view shown,
                               std::optional<std::int64_t> expected) {
    if (!expected)
        return fail(std::string(where) + ": shows " + inQuotes(shown) + " where nothing was expected");
    std::optional<std::int64_t> cents = centsOf(shown);
    // Text that centsOf cannot read gives no value, which differs from the expected one and so
    // fails here too.
    if (cents != expected)
        fail(std::string(where) + ": shows " + inQuotes(shown) + ", not " + dollarsText(*expected));
}

void WalletModel::actionWillBeSent(const platform::SentAction& action) {
    const std::string& screen = action.receiver;
    if (screen == "AddCashVC" && action.selector == "btnAmmountAction:") {
        // A preset adds what its button says; the custom button says no amount.
        if (auto preset = centsOf(action.senderText)) add(*preset);
    } else if (screen == "CustomAddCashVC" && action.selector == "btnAddAction") {
        auto typed = textOf(action.screenTexts, "lblAmount");
        // A missing label or exactly "$0" changes nothing and is not a failure.
        if (!typed || *typed == "$0") return;
        auto cents = centsOf(*typed);
        if (!cents)
            return fail("keypad: Add was pressed on " + inQuotes(*typed) + ", which is not whole cents");
        add(*cents);
    } else if (screen == "SetSlideAmmountVC" && action.selector == "btnAddAction:") {
        auto shown = textOf(action.screenTexts, "lblAmmount");
        auto chosen = shown ? centsOf(*shown) : std::nullopt;
        if (!chosen) return fail("cash-out: Cash Out was pressed on " + inQuotes(shown.value_or("")));
        // Cleared before the checks below, so a choice of zero or a refused one leaves no cash-out
        // open, and a popup that still names an amount is reported as unexpected.
        m_cashOut.reset();
        if (*chosen == 0) return;
        if (*chosen > m_balance)
            return fail("cash-out: " + dollarsText(*chosen) + " chosen with " + dollarsText(m_balance) +
                        " in the balance");
        // With $37.50 in the balance, $20 and $37.50 pass but $25 does not.
        if (*chosen != m_balance && *chosen % (10 * kCentsPerDollar) != 0)
            return fail("cash-out: " + dollarsText(*chosen) + " is neither a step of $10 nor the balance, " +
                        dollarsText(m_balance));
        m_cashOut = chosen;
        m_optionTaken = false;
    } else if (screen == "COConfirmationPOPUPVC" &&
               (action.selector == "btnStandardAction:" || action.selector == "btnInstantAction:")) {
        // Each popup takes its amount once, whichever option and however often it is pressed.
        if (!m_cashOut || m_optionTaken) return;
        m_optionTaken = true;
        // The amount was at most the balance when chosen and is debited once, so the balance
        // cannot fall below zero. m_cashOut stays set, because the popup's title and fee are still
        // checked against it.
        m_balance -= *m_cashOut;
        m_homeBehind = true;
        // The fee comes out of the deposit, not on top of the debit: an instant $10 takes 1000
        // cents from the balance and deposits 982.
        m_deposited =
            action.selector == "btnInstantAction:" ? *m_cashOut - instantFee(*m_cashOut) : *m_cashOut;
    }
}

// An outlet that does not show is skipped, while one that shows unexpected wording is a failure.
void WalletModel::stepDidRun(const platform::ShownTexts& shown) {
    // Money moves in whole cents, on either keypad.
    if (auto typed = textOf(shown.texts, "lblAmount"); typed && fractionDigits(*typed) > amountFractionDigits)
        fail("keypad: it shows " + inQuotes(*typed) + ", past whole cents");

    const std::string& screen = shown.screen;
    if (screen == "AddCashSuccessVC") {
        if (auto message = textOf(shown.texts, "lblAmmount")) {
            auto amount = between(*message, "You added ", " to your Orvalo");
            if (!amount) return fail("added: the message reads " + inQuotes(*message));
            expectAmount("added", *amount, m_added);
        }
    } else if (screen == "COConfirmationPOPUPVC") {
        if (auto title = textOf(shown.texts, "lblHeaderTitle")) {
            auto amount = between(*title, "How would you like to \ndeposit ", " to your bank?");
            if (!amount) return fail("cash-out: the popup reads " + inQuotes(*title));
            expectAmount("cash-out", *amount, m_cashOut);
        }
        if (auto fee = textOf(shown.texts, "lblFee")) {
            auto amount = between(*fee, "", " FEE");
            if (!amount) return fail("fee: the popup reads " + inQuotes(*fee));
            // Without an open cash-out no fee is expected, so showing one fails.
            expectAmount("fee", *amount, m_cashOut ? std::optional(instantFee(*m_cashOut)) : std::nullopt);
        }
    } else if (screen == "CashOutMSGVC") {
        if (auto message = textOf(shown.texts, "lblAmmount")) {
            auto amount = between(*message, "", " was instantly deposited to your bank account");
            if (!amount) return fail("deposited: the message reads " + inQuotes(*message));
            expectAmount("deposited", *amount, m_deposited);
        }
    } else if (screen == "SetSlideAmmountVC" && shown.settled) {
        // Only favour uses this; an unreadable amount empties it.
        if (auto chosen = textOf(shown.texts, "lblAmmount")) m_sliderAmount = centsOf(*chosen);
        // Settled: the sheet keeps the amount it opened with while it slides away after a cash-out.
        if (auto available = textOf(shown.texts, "lblavailable")) {
            auto amount = between(*available, "", " AVAILABLE");
            if (!amount) return fail("available: the slider reads " + inQuotes(*available));
            expectAmount("available", *amount, m_balance);
        }
    } else if (screen == "HomeVC" && shown.settled) {
        // Cleared before the comparisons, so the early return on a mismatch cannot skip it.
        m_homeBehind = false;
        // Compared as exact text, unlike the amounts above, so grouping and both cent digits must
        // match.
        if (auto row = textOf(shown.texts, "labelBalance"); row && *row != homeText(m_balance))
            return fail("home: the balance row shows " + inQuotes(*row) + ", not " + homeText(m_balance));
        // Cents are cut off, not rounded: $1,234.56 gives "$1.2K", and a balance of 50 cents gives
        // "$0" rather than the empty icon.
        std::string icon =
            m_balance > 0 ? "$" + shortText(m_balance / kCentsPerDollar) : AppDelegate::emptyBalanceIcon;
        if (!shown.tabImages.empty() && shown.tabImages.front() != icon)
            fail("home: the tab icon shows " + inQuotes(shown.tabImages.front()) + ", not " + inQuotes(icon));
    }
}

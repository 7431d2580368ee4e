#pragma once

// The monkey's own account of the wallet's money, kept apart from the code it checks: it follows
// what was pressed (the preset tapped, the amount typed on the keypad as the keypad showed it, the
// amount chosen on the slider, the cash-out option taken) and what the screens said (the success
// and cash-out messages, the fee, the balance on home and on its tab), and does its own
// arithmetic in whole cents. What does not add up is kept as the first failure.

#include "platform/automation/Monkey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class WalletModel {
public:
    void actionWillBeSent(const platform::SentAction& action);
    void stepDidRun(const platform::ShownTexts& shown);
    // The monkey is steered toward what this account can check: custom amounts, cents among
    // them; cash-outs, instant ones most, and most of all of amounts whose fee rounds up; and
    // home, once money has moved that home has not shown yet.
    double favour(const platform::ControlOffer& offer) const;

    // In cents.
    std::int64_t balance() const { return m_balance; }
    // The first thing seen that does not add up; empty while everything does.
    const std::string& failure() const { return m_failure; }

    // Its arithmetic, written out on its own.

    // The cents of an amount text: "$", whole dollars with or without "," between groups of three,
    // and at most two digits after an optional point ("$1,234.5", "$12.", "$0.05"); nothing for
    // anything else, a third fraction digit included.
    static std::optional<std::int64_t> centsOf(std::string_view text);
    // How many digits follow the point of an amount text ("$1.234" → 3).
    static int fractionDigits(std::string_view text);
    // Home's balance: "$1,234.50".
    static std::string homeText(std::int64_t cents);
    // The tab icon's short form of whole dollars: "999", "1K", "1.2K" (the fraction rounded to
    // hundredths, then cut to tenths), "2.0K" for 1,999, on to "T".
    static std::string shortText(std::int64_t dollars);
    // The instant option's fee: 1.75 % of the amount, rounded to cents half away from zero.
    static std::int64_t instantFee(std::int64_t cents);
    // Whether that rounding goes up: the exact fee is half a cent or more past whole cents.
    static bool feeRoundsUp(std::int64_t cents);
    // An amount for messages: "$1,234.50", or "$1,234" when it is whole dollars, "-$12.50" below
    // nothing. How a screen writes an amount is its own to choose ("$12.5" or "$12.50"), so its
    // texts are compared by their cents.
    static std::string dollarsText(std::int64_t cents);
    // The same for an amount the app holds in dollars: its cents as above when it is whole cents
    // (give or take the double's own error), else with the digits past them ("$12.345").
    static std::string dollarsText(double dollars);

private:
    void fail(std::string what);
    void add(std::int64_t cents);
    // An amount a screen shows, checked against what the model expects there.
    void expectAmount(const char* where, std::string_view shown, std::optional<std::int64_t> expected);

    std::int64_t m_balance = 0;
    std::optional<std::int64_t> m_added;        // the last add, for its success message
    std::optional<std::int64_t> m_cashOut;      // the amount of the cash-out popup now open
    bool m_optionTaken = false;                 // whether that popup has debited its amount
    std::optional<std::int64_t> m_deposited;    // what the cash-out message should name
    bool m_homeBehind = false;                  // money has moved since home last showed the balance
    std::optional<std::int64_t> m_sliderAmount; // the amount the cash-out slider shows
    std::string m_failure;
};

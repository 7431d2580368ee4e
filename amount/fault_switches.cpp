// Compiled only into the program with faults (amount/fault_switches.h). ORVALO_FAULT=list prints
// the faults' names, one a line, and exits; an unknown name stops the program at its start.

#include "amount/fault_switches.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// Serves both the printed list and the lookup by name, so a fault without a row here cannot be
// switched on. Without the address sanitizer's macro, "loader-cycle" counts as an unknown name.
constexpr std::pair<std::string_view, Fault> kFaults[] = {
    {"add-lost", Fault::AddLost},
    {"add-doubled", Fault::AddDoubled},
    {"cash-out-debited-twice", Fault::CashOutDebitedTwice},
    {"fee-wrong-size", Fault::FeeWrongSize},
    {"net-deposit-wrong", Fault::NetDepositWrong},
    {"home-whole-dollars", Fault::HomeWholeDollars},
    {"tab-icon-stale", Fault::TabIconStale},
    {"popup-debits-again", Fault::PopupDebitsAgain},
    {"keypad-third-digit", Fault::KeypadThirdDigit},
#ifdef __SANITIZE_ADDRESS__
    {"loader-cycle", Fault::LoaderCycle},
#endif
};

// An unset or empty variable gives nothing, which leaves every fault off. "list" is tested before
// the table, so a fault of that name could never be chosen.
std::optional<Fault> switchedOn() {
    const char* name = std::getenv("ORVALO_FAULT");
    if (!name || !*name) return std::nullopt;
    if (std::string_view(name) == "list") {
        for (auto& [known, fault] : kFaults)
            std::printf("%.*s\n", static_cast<int>(known.size()), known.data());
        std::exit(0);
    }
    for (auto& [known, fault] : kFaults)
        if (known == name) return fault;
    std::fprintf(stderr, "orvalo: ORVALO_FAULT: no fault is named '%s' (ORVALO_FAULT=list names them)\n",
                 name);
    std::exit(2);
}

// Read once, during static initialisation, so changing the environment later has no effect.
const std::optional<Fault> kSwitchedOn = switchedOn();

} // namespace

bool faultIsOn(Fault fault) {
    // An empty optional equals no Fault value, so this is false for all of them when none was
    // named.
    return kSwitchedOn == fault;
}

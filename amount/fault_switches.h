#pragma once

// Money faults that a test build compiles into the app's money paths, and a leak, to show that
// the monkey catches each one on its own (tests/automation/faults.sh): the leak through the leak
// checker, which looks at the end of each of its runs, so only a build with the checker lists it.
// Only the program orvalo_faults, built when CMake's ORVALO_FAULTS is on, has them, and it
// switches on at most one, named by the environment's ORVALO_FAULT; everywhere else
// ORVALO_FAULT(name) is false and the faults' code is left out.

#ifdef ORVALO_FAULTS

enum class Fault {
    AddLost,             // a preset's add never reaches the balance
    AddDoubled,          // the custom keypad's add reaches it twice
    CashOutDebitedTwice, // an instant cash-out takes its amount twice
    FeeWrongSize,        // the instant fee is 1.5 %, not 1.75 %
    NetDepositWrong,     // the instant message names the amount less a fee cut, not rounded, to cents
    HomeWholeDollars,    // home shows the balance's whole dollars, as "$12.00" for $12.50
    TabIconStale,        // the home tab's icon is not rebuilt after an add or a cash-out
    PopupDebitsAgain,    // a cash-out popup takes its amount again when its flow ends
    KeypadThirdDigit,    // the keypads take a third digit after the point
    LoaderCycle,         // the add's loader holds itself through its completion: memory that
                         // outlives the add, which only the leak checker sees
};

// Whether the fault is the one switched on.
bool faultIsOn(Fault fault);

#define ORVALO_FAULT(name) faultIsOn(Fault::name)

#else

#define ORVALO_FAULT(name) false

#endif

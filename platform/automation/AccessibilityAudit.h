#pragma once

// The accessibility audit: what a screen offers people who use a screen reader or only the
// keyboard. It finds an interactive element without a name; a hit target smaller than 44 × 44
// points; text whose contrast with the colour drawn behind it is below 4.5:1 (3:1 for text of 18
// points and up); and a control a finger can use that the Tab key never reaches. Each finding
// names the resource that defines the view, FILE:LINE.
//
// Where the app's own design fixes a colour pair or a size on purpose, it registers the finding
// as a known exception with its reason; the audit reports those as known instead of failing.
// `assertAccessible` audits the screen a flow has reached; `orvalo audit` walks every screen the
// app can reach, by activating each element it finds, as a keyboard or an assistive tool would.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class UIWindow;

namespace platform {

struct KnownAccessibilityException {
    std::string check;     // "name", "target", "contrast" or "focus"
    std::string className; // of the view found
    std::string outlet;    // its outlet name
    std::string reason;
};

// The app's known exceptions, registered once at start-up.
void setKnownAccessibilityExceptions(std::vector<KnownAccessibilityException> exceptions);
const std::vector<KnownAccessibilityException>& knownAccessibilityExceptions();

struct AccessibilityFinding {
    std::string check;
    std::string where; // FILE:LINE of the view's resource, else its class
    std::string what;
    const KnownAccessibilityException* known = nullptr;
};

// The contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(double r1, double g1, double b1, double r2, double g2, double b2);

// What the screen on top offers, found now.
std::vector<AccessibilityFinding> auditScreen(UIWindow& window);
// The findings as lines "WHERE: CHECK: WHAT", known ones with their reason.
std::string describeFindings(const std::vector<AccessibilityFinding>& findings);

// The walk `orvalo audit` takes: every state of the app reachable from launch by activating what
// the keyboard reaches, or waiting for what is due, each handed to visit as it is reached in an app
// launched afresh on a fixed date, time zone and seed (a few states of one screen and its controls).
struct ReachableStates {
    std::size_t states = 0;
    long launches = 0;
    bool complete = false; // false when the walk stopped with states left to visit
};
// How many launches the walk takes at most: the app's states take a few hundred.
inline constexpr long kMostWalkLaunches = 4000;
ReachableStates walkReachableStates(const std::string& delegateClassName,
                                    const std::function<void(UIWindow&)>& visit,
                                    long mostLaunches = kMostWalkLaunches);

// `orvalo audit`: every screen reachable from launch, each audited. Exit status 0 when the walk
// reached every state and found nothing but known exceptions; 1 with a line for each finding,
// or with one line when the walk stopped at its launches with states it never audited.
int runAccessibilityAudit(const std::string& delegateClassName, std::ostream& out, std::ostream& err,
                          long mostLaunches = kMostWalkLaunches);

} // namespace platform

/*
 * Audits screens for accessibility and drives an app through its states to find the screens. An
 * Auditor first checks the focusable elements of a window for names and sizes, then walks the view
 * tree for contrast and for controls missing from that set. The walk over states goes breadth
 * first: each queued path of actions is replayed in a newly launched app, and a new state is
 * visited and extended by one action. The audit of a whole app joins the two, drops repeated
 * findings and turns the rest into a report and an exit status. Known exceptions sit in one shared
 * list that findings point into.
 */
#include "platform/automation/AccessibilityAudit.h"

#include "platform/automation/Flow.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/accessibility_tree.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <ostream>
#include <set>

namespace platform {

namespace {

// The smallest target a finger hits reliably, in points.
constexpr CGFloat kMinimumTarget = 44;
// Text at least this large reads with less contrast.
constexpr CGFloat kLargeTextSize = 18;
constexpr double kMinimumContrast = 4.5;
constexpr double kMinimumLargeContrast = 3;

std::vector<KnownAccessibilityException>& knownExceptions() {
    static std::vector<KnownAccessibilityException> exceptions;
    return exceptions;
}

// Undoes the sRGB curve, because luminance is a weighted sum of light and not of stored channel
// values. A channel of 0.5 becomes about 0.214.
double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(double r, double g, double b) {
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The result is opaque and beneath is taken to be so too, which lets backgrounds be laid on one
// another from the bottom up. White at an alpha of 0.25 over black gives 0.25 in each channel.
UIColor over(const UIColor& top, double alpha, const UIColor& beneath) {
    return {top.red * alpha + beneath.red * (1 - alpha), top.green * alpha + beneath.green * (1 - alpha),
            top.blue * alpha + beneath.blue * (1 - alpha), 1};
}

// The resource line that made the view, or the nearest view around it that a resource made.
std::string whereIs(const UIView& view) {
    for (const UIView* v = &view; v; v = v->superview())
        if (!v->origin().empty()) return v->origin();
    return view.className();
}

// Only an absent text reads as unnamed; an empty one comes out as a bare pair of quotes.
std::string quoted(const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : std::string("unnamed");
}

// Several traits can be set at once, so the order of the tests decides: an element that is both a
// tab and a button is called a tab.
std::string kindOf(UIAccessibilityTraits traits) {
    if (traits & UIAccessibilityTraitTabBar) return "tab";
    if (traits & UIAccessibilityTraitButton) return "button";
    if (traits & UIAccessibilityTraitAdjustable) return "slider";
    if (traits & UIAccessibilityTraitHeader) return "heading";
    return "element";
}

// An exception for a class also covers its subclasses. An empty outlet matches whatever the
// object's outlet is, and a class name that the registry does not find matches nothing.
bool matches(const KnownAccessibilityException& known, const NSObject& object) {
    const ClassInfo* info = ClassRegistry::shared().find(known.className);
    return info && object.isKindOfClass(*info) &&
           (known.outlet.empty() || known.outlet == object.outletName());
}

// The exception registered for what was found on the object, or on the view it is part of (a
// button's title label).
const KnownAccessibilityException* knownFor(const std::string& check, const NSObject& object) {
    // Each exception is tried on the object and all its superviews before the next one, so an
    // earlier exception that fits a distant superview wins over a later one that fits the object
    // itself.
    for (const KnownAccessibilityException& known : knownExceptions()) {
        if (known.check != check) continue;
        if (matches(known, object)) return &known;
        if (auto* view = dynamic_cast<const UIView*>(&object))
            for (const UIView* above = view->superview(); above; above = above->superview())
                if (matches(known, *above)) return &known;
    }
    return nullptr;
}

// Serves for a single run: the findings gather in m_findings and are moved out at the end.
class Auditor {
public:
    explicit Auditor(UIWindow& window) : m_window(window) {}

    std::vector<AccessibilityFinding> run() {
        auto root = accessibleRoot(m_window);
        if (!root) return {};
        // Frames are read below, for target sizes and to tell what is on the screen, so pending
        // layout has to be done first.
        m_window.layoutIfNeeded();
        auto elements = accessibleElements(m_window);
        std::set<const void*> focusable;
        for (auto& element : elements) {
            if (!isFocusable(element)) continue;
            // What is kept is the address of the accessibility object. A view's own address may
            // differ from that of its UIAccessibility base, which is why walk casts before it
            // looks a view up.
            focusable.insert(element.accessibility);
            checkElement(element);
        }
        // Has to follow the loop above: a control missing from the set filled there is reported as
        // out of the keyboard's reach.
        walk(*root, 1, focusable);
        return std::move(m_findings);
    }

private:
    void add(const std::string& check, const UIView& view, const NSObject& object, std::string what) {
        // The view gives the place to report and the object decides which exception applies; the
        // two can differ, as an element need not be a view.
        m_findings.push_back({check, whereIs(view), std::move(what), knownFor(check, object)});
    }

    void checkElement(const AccessibleElement& element) {
        std::string name =
            quoted(element->accessibilityLabel()) + " (" + kindOf(element->accessibilityTraits()) + ")";
        auto label = element->accessibilityLabel();
        if (!label || label->empty())
            add("name", *element.view, *element.object,
                "an unnamed " + kindOf(element->accessibilityTraits()));
        CGRect frame = element->accessibilityFrame();
        // One short side is enough: 60 × 40 is reported, 44 × 44 is not.
        if (frame.width() < kMinimumTarget || frame.height() < kMinimumTarget) {
            char size[64];
            // %g writes at most 13 characters for each number, so the buffer holds the whole text.
            std::snprintf(size, sizeof size, "%g × %g points", frame.width(), frame.height());
            add("target", *element.view, *element.object, name + " is " + size + ", below 44 × 44");
        }
    }

    // Text contrast, and controls the keyboard cannot reach, through the visible tree.
    void walk(const UIView& view, double alpha, const std::set<const void*>& focusable) {
        if (!view.isVisible()) return;
        // Opacity multiplies on the way down: a label at 0.5 inside a view at 0.5 is checked at
        // 0.25.
        alpha *= view.alpha();
        if (auto* label = dynamic_cast<const UILabel*>(&view);
            label && label->text() && !label->text()->empty())
            checkContrast(view, *label->text(), label->textColor(), label->font().pointSize(), alpha);
        if (auto* field = dynamic_cast<const UITextField*>(&view); field && !field->text().empty())
            checkContrast(view, field->text(), field->textColor(), field->font().pointSize(), alpha);
        if (isInteractive(view) && !focusable.count(static_cast<const UIAccessibility*>(&view)))
            add("focus", view, view,
                quoted(view.accessibilityLabel()) + " (" + view.className() +
                    ") can be tapped, but the Tab key never reaches it");
        for (auto& subview : view.subviews())
            walk(*subview, alpha, focusable);
    }

    static bool isInteractive(const UIView& view) {
        if (!view.canReceiveTouches()) return false;
        // A control scrolled or placed wholly outside the window cannot be tapped, so it is not
        // held against the keyboard.
        CGRect frame = view.accessibilityFrame().intersection(view.window()->bounds());
        if (frame.isEmpty()) return false;
        if (auto* control = dynamic_cast<const UIControl*>(&view)) return control->isEnabled();
        // A cell can be tapped only if the nearest table around it allows selection; a cell
        // outside a table falls through to false.
        if (dynamic_cast<const UITableViewCell*>(&view))
            for (const UIView* above = view.superview(); above; above = above->superview())
                if (auto* table = dynamic_cast<const UITableView*>(above)) return table->allowsSelection();
        return false;
    }

    void checkContrast(const UIView& view, const std::string& text, const UIColor& colour, CGFloat size,
                       double alpha) {
        // What lies behind: the black the window starts from, then each view's background down
        // to this one's, with the opacity of everything above it.
        std::vector<const UIView*> chain;
        for (const UIView* v = &view; v; v = v->superview())
            chain.push_back(v);
        UIColor behind = UIColor::blackColor();
        double shown = 1;
        // The chain was built from the view upwards, so it is read backwards to paint the
        // outermost background first.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // A view without a background still dims what is inside it. A white background in a
            // view at 0.5, over the starting black, leaves a grey of 0.5.
            shown *= (*it)->alpha();
            if (auto background = (*it)->backgroundColor())
                behind = over(*background, background->alpha * shown, behind);
        }
        // The contrast formula takes opaque colours, so translucent text is first blended with
        // what lies behind it.
        UIColor ink = over(colour, colour.alpha * alpha, behind);
        double ratio = contrastRatio(ink.red, ink.green, ink.blue, behind.red, behind.green, behind.blue);
        double needed = size >= kLargeTextSize ? kMinimumLargeContrast : kMinimumContrast;
        // The small allowance lets a ratio pass that misses the limit only by floating-point
        // rounding.
        if (ratio + 1e-9 >= needed) return;
        char what[96];
        std::snprintf(what, sizeof what, " has a contrast of %.2f:1 with what is behind it, below %.1f:1",
                      ratio, needed);
        add("contrast", view, view, "\"" + text + "\"" + what);
    }

    UIWindow& m_window;
    std::vector<AccessibilityFinding> m_findings;
};

} // namespace

// Findings point into this list, so do not replace it while findings from an earlier audit are
// still in use.
void setKnownAccessibilityExceptions(std::vector<KnownAccessibilityException> exceptions) {
    knownExceptions() = std::move(exceptions);
}

const std::vector<KnownAccessibilityException>& knownAccessibilityExceptions() {
    return knownExceptions();
}

double contrastRatio(double r1, double g1, double b1, double r2, double g2, double b2) {
    double a = luminance(r1, g1, b1), b = luminance(r2, g2, b2);
    // The order of the two colours does not matter. The 0.05 keeps the divisor above zero: black
    // and white give 1.05 / 0.05 = 21, equal colours 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<AccessibilityFinding> auditScreen(UIWindow& window) {
    return Auditor(window).run();
}

std::string describeFindings(const std::vector<AccessibilityFinding>& findings) {
    std::string text;
    for (const AccessibilityFinding& finding : findings) {
        text += finding.where + ": " + finding.check + ": " + finding.what;
        if (finding.known) text += " (known: " + finding.known->reason + ")";
        text += "\n";
    }
    return text;
}

namespace {

// How far the walk goes: actions from launch, and states of one structure (below) explored.
constexpr std::size_t kMaximumDepth = 14;
constexpr int kStatesPerStructure = 3;
// After an action, screens finish moving; a wait lets due work run (a loader's delay).
constexpr double kSettle = 0.4;
constexpr double kWaitPast = 0.1;

// One step of the walk from launch: activate the Nth element the keyboard can focus, or wait
// for what is due.
struct Action {
    long element = -1; // -1: wait
    double seconds = 0;
};

// The app launched afresh, on a fixed date, time zone and seed, so that every replay of a path
// ends where the first did.
struct AuditedApp {
    explicit AuditedApp(const std::string& delegateClassName) {
        std::string error;
        // The zero wait is there because the parser refuses a flow without steps.
        header =
            parseFlowText("locale: en_US\ntimeZone: UTC\nnow: 2026-12-16T09:30:00\nseed: 1\n---\n- wait: 0\n",
                          "audit.yaml", error);
        double wallStart = 0;
        // Comes before the host is made, which takes wallStart and launches the app under the
        // header's settings.
        applyFlowHeader(*header, wallStart);
        host = std::make_unique<HeadlessHost>(wallStart);
        host->launch(delegateClassName);
        host->advance(kSettle);
    }

    bool perform(const Action& action) {
        UIWindow& window = *host->window();
        if (action.element < 0) {
            // The settling below follows a wait too, so waiting 0.4 seconds moves the clock by at
            // least 0.8.
            host->advance(action.seconds);
        } else {
            std::vector<AccessibleElement> focusable;
            for (auto& element : accessibleElements(window))
                if (isFocusable(element)) focusable.push_back(element);
            // Fewer focusable elements than the path counts on means that the replay cannot go on;
            // the caller then drops the path.
            if (static_cast<std::size_t>(action.element) >= focusable.size()) return false;
            AccessibleElement element = focusable[static_cast<std::size_t>(action.element)];
            window.performInput([element] { element->accessibilityActivate(); });
        }
        // Until what the action started has stopped moving.
        do
            host->advance(kSettle);
        while (!window.acceptsInput());
        return true;
    }

    std::optional<Flow> header;
    std::unique_ptr<HeadlessHost> host;
};

// What tells one state of the app from another, in two parts. The structure: the screens
// presented, the screen on top, and what its controls are (their names, traits and colours,
// digits as "#"). The state: the structure and everything the elements say, values included.
// Every state is audited, but only a few of one structure, so that typing amounts or choosing
// names cannot make the walk endless.
struct StateKey {
    std::string structure;
    std::string state;
};

StateKey stateKey(UIWindow& window) {
    StateKey key;
    for (auto screen = window.rootViewController(); screen; screen = screen->presentedViewController())
        key.structure += screen->className() + ">";
    auto top = window.topViewController();
    key.structure += top ? top->className() : "none";
    key.state = key.structure;
    for (auto& element : accessibleElements(window)) {
        std::string said =
            element->accessibilityLabel().value_or("") + "=" + element->accessibilityValue().value_or("");
        // Plain text goes into the state alone: a changed message makes a new state of the same
        // structure.
        if (!isFocusable(element)) {
            key.state += "|" + said;
            continue;
        }
        std::string control = element->accessibilityLabel().value_or("") + "/" +
                              nameOfAccessibilityTraits(element->accessibilityTraits());
        // Each digit becomes one "#", so "Pay 12" and "Pay 34" share a structure while "Pay 5" has
        // another. The cast is needed because isdigit is undefined for negative values, which
        // UTF-8 bytes can be in a plain char.
        for (char& c : control)
            if (std::isdigit(static_cast<unsigned char>(c))) c = '#';
        // A control restyled (a payment method chosen) is a state of its own.
        if (auto colour = element.view->backgroundColor(); colour && element.accessibility == element.view) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "@%.3f,%.3f,%.3f", colour->red, colour->green, colour->blue);
            // Added after the digits were replaced; otherwise the numbers of different colours
            // would turn into the same "#" signs and a restyled control would go unnoticed.
            control += hex;
        }
        key.structure += "|" + control;
        key.state += "|" + said + control;
    }
    return key;
}

} // namespace

ReachableStates walkReachableStates(const std::string& delegateClassName,
                                    const std::function<void(UIWindow&)>& visit, long mostLaunches) {
    // Starts with one empty path, the state right after launch. Paths are taken from the front and
    // added at the back, so shorter ones are replayed before longer ones.
    std::deque<std::vector<Action>> pending{{}};
    std::set<std::string> seen;
    std::map<std::string, int> statesOfStructure;
    ReachableStates walk;
    while (!pending.empty() && walk.launches < mostLaunches) {
        std::vector<Action> path = std::move(pending.front());
        pending.pop_front();
        // Counts every launch, including those whose path fails to replay or ends in a state
        // already seen.
        ++walk.launches;
        AuditedApp app(delegateClassName);
        bool replayed = true;
        for (const Action& action : path)
            replayed = replayed && app.perform(action);
        if (!replayed) continue;
        UIWindow& window = *app.host->window();
        StateKey key = stateKey(window);
        // The state is recorded before the limit on its structure is tested, so walk.states also
        // counts states that are passed over there.
        if (!seen.insert(key.state).second) continue;
        // The fourth state of a structure is neither visited nor extended.
        if (++statesOfStructure[key.structure] > kStatesPerStructure) continue;
        visit(window);

        // A state at the greatest depth is still visited, but no further actions are queued from
        // it.
        if (path.size() >= kMaximumDepth) continue;
        long count = 0;
        for (auto& element : accessibleElements(window))
            if (isFocusable(element)) {
                auto next = path;
                // The number counts focusable elements only, in the order accessibleElements gives
                // them; perform must filter alike, or a replay would activate another element.
                next.push_back({count++, 0});
                pending.push_back(std::move(next));
            }
        if (auto due = DispatchQueue::main().nextDeadline()) {
            auto next = path;
            // Work due in 0.3 seconds gives a wait of 0.4; work already overdue gives 0.1.
            next.push_back({-1, std::max(0.0, *due - app.host->clock().now()) + kWaitPast});
            pending.push_back(std::move(next));
        }
    }
    walk.states = seen.size();
    // Only paths left in the queue make the walk incomplete. States passed over because of the
    // depth or structure limits do not.
    walk.complete = pending.empty();
    return walk;
}

int runAccessibilityAudit(const std::string& delegateClassName, std::ostream& out, std::ostream& err,
                          long mostLaunches) {
    std::set<std::string> screens;
    std::vector<AccessibilityFinding> findings;
    // Holds the reason of a known exception, or the place, check and message of another finding.
    // Exceptions that share a reason are therefore reported once between them.
    std::set<std::string> reported;
    ReachableStates walk = walkReachableStates(
        delegateClassName,
        [&](UIWindow& window) {
            auto top = window.topViewController();
            screens.insert(top ? top->className() : "none");
            // A known exception is reported once, however often it shows.
            for (auto& finding : auditScreen(window))
                if (reported
                        .insert(finding.known ? finding.known->reason
                                              : finding.where + finding.check + finding.what)
                        .second)
                    findings.push_back(finding);
        },
        mostLaunches);

    // Known findings are printed and counted but do not fail the audit; a single unknown one sends
    // the whole list to err.
    long failing = std::count_if(findings.begin(), findings.end(), [](auto& f) { return !f.known; });
    (failing ? err : out) << describeFindings(findings);
    std::string names;
    for (auto& screen : screens)
        names += (names.empty() ? "" : ", ") + screen;
    out << "audit: " << screens.size() << " screens (" << names << ") in " << walk.states << " states, "
        << walk.launches << " launches: " << failing << " finding" << (failing == 1 ? "" : "s") << ", "
        << findings.size() - static_cast<std::size_t>(failing) << " known\n";
    // Tested before the findings decide the status, so a walk cut short fails even when it found
    // nothing.
    if (!walk.complete) {
        err << "audit: incomplete: the walk stopped at its " << walk.launches
            << " launches with states it never reached\n";
        return 1;
    }
    return failing ? 1 : 0;
}

} // namespace platform

/*
 * Holds the table that ties a step's name to the check of its argument, the FlowRunner method that
 * carries it out and its help text. The checks look at the YAML alone, without an app, and return
 * an empty text or the problem in words; the larger ones are built from those for keys, numbers
 * and selectors. findFlowStep looks a name up, closestName picks a likely name for a misspelt one,
 * and writeStepReference prints the same rows as a Markdown table. The table is constant and
 * static, so pointers and spans into it stay valid while the program runs.
 */
#include "platform/automation/AccessibilityAudit.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/FlowSteps.h"
#include "platform/automation/ViewDump.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/flow_arguments.h"
#include "platform/foundation/number_text.h"
#include "platform/graphics/image_diff.h"
#include "platform/ui/KeyboardFocus.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
namespace platform {

using namespace flow_arguments;

namespace {

// Checks of arguments, used by the table.

// Keys of a map argument besides a selector's.
std::string checkKeys(const YAML::Node& node, std::initializer_list<const char*> allowed) {
    // Callers have made sure that node is a map. The first key outside allowed ends the check, and
    // the message lists the allowed ones in the order given: for repeat, {times: 2, comands: […]}
    // gives "unknown key 'comands' (expected times, commands)".
    for (auto entry : node) {
        if (!entry.first.IsScalar()) return "a key must be a word";
        const std::string& key = entry.first.Scalar();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* name) { return key == name; })) {
            std::string expected;
            for (const char* name : allowed)
                expected += (expected.empty() ? "" : ", ") + std::string(name);
            return "unknown key '" + oneLine(key) + "' (expected " + expected + ")";
        }
    }
    return {};
}

// Both bounds are allowed values. Something that does not read as a number gets the same message
// as a number out of range, so the limits are shown in either case.
std::string checkNumber(const YAML::Node& node, const char* what, double lowest, double highest) {
    auto value = readNumber(node);
    if (!value || *value < lowest || *value > highest)
        return std::string(what) + " must be a number from " + shortestText(lowest) + " to " +
               shortestText(highest);
    return {};
}

// Like checkNumber, with the bounds included: for 0 to 1000, both 0 and 1000 pass and 1001 does
// not.
std::string checkWhole(const YAML::Node& node, const char* what, long lowest, long highest) {
    auto value = readWhole(node);
    if (!value || *value < lowest || *value > highest)
        return std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
               std::to_string(highest);
    return {};
}

// The parsed selector is dropped; only the error counts here. extraKeys names the keys a step
// keeps in the same map as its selector, such as value for setSlider. Their values are the
// caller's to check.
std::string checkSelector(const YAML::Node& node, const std::vector<std::string>& extraKeys = {}) {
    std::string error;
    if (!parseSelector(node, extraKeys, error)) return error;
    return {};
}

// A default argument is lost when a function is passed by its address, so the table needs this
// form with one parameter.
std::string checkPlainSelector(const YAML::Node& node) {
    return checkSelector(node);
}

std::string checkNothing(const YAML::Node& node) {
    return isNothing(node) ? std::string() : "takes no argument: {}";
}

// An empty text passes here, unlike in checkName: assertFocused takes "" to mean that nothing has
// focus. The test of node itself comes first because yaml-cpp throws when a missing node is asked
// for its type.
std::string checkText(const YAML::Node& node) {
    return node && node.IsScalar() ? std::string() : "expected a text";
}

std::string checkName(const YAML::Node& node) {
    return node && node.IsScalar() && !node.Scalar().empty() ? std::string() : "expected a name";
}

std::string checkBackspaces(const YAML::Node& node) {
    return checkWhole(node, "the number of backspaces", 0, kMostBackspaces);
}

std::string checkTabIndex(const YAML::Node& node) {
    return checkWhole(node, "the tab index", 0, 1000);
}

std::string checkSeconds(const YAML::Node& node) {
    return checkNumber(node, "the wait in seconds", 0, kMostSeconds);
}

// The map test has to come before node["value"], since yaml-cpp throws when a key is looked up in
// a scalar. A key missing from a map gives a node that tests false, which the checks below rely on
// as well.
std::string checkSlider(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["value"]) return "expected {…SELECTOR, value: V}";
    // Any finite number passes, because the range of the slider on screen is not known from the
    // YAML.
    if (!readNumber(node["value"])) return "value must be a finite number";
    return checkSelector(node, {"value"});
}

// The text key is required but may be empty, which asserts that the view shows an empty text.
std::string checkAssertText(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["text"] || !node["text"].IsScalar())
        return "expected {…SELECTOR, text: \"…\"}";
    return checkSelector(node, {"text"});
}

// Only index is required. Either image may be left out, and one that is given must be a scalar, ""
// included.
std::string checkTabImages(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["index"])
        return "expected {index: N, normal: \"…\", selected: \"…\"}";
    if (auto problem = checkKeys(node, {"index", "normal", "selected"}); !problem.empty()) return problem;
    if (auto problem = checkWhole(node["index"], "index", 0, 1000); !problem.empty()) return problem;
    for (const char* which : {"normal", "selected"})
        if (node[which] && !node[which].IsScalar()) return std::string(which) + " must be a text";
    return {};
}

// Also called with a map's path entry, so a missing key ends here with the same message as an
// empty path.
std::string checkPath(const YAML::Node& node) {
    return node && node.IsScalar() && !node.Scalar().empty() ? std::string() : "path must be a file's path";
}

std::string checkScreenshot(const YAML::Node& node) {
    // The short form, a bare path, is settled first; the lookups by key further down would throw
    // on a scalar.
    if (node && node.IsScalar()) return checkPath(node);
    if (!node || !node.IsMap()) return "expected a path, or {path: PATH, scale: S}";
    if (auto problem = checkKeys(node, {"path", "scale"}); !problem.empty()) return problem;
    if (auto problem = checkPath(node["path"]); !problem.empty()) return problem;
    if (node["scale"]) return checkNumber(node["scale"], "scale", kLowestScale, kHighestScale);
    return {};
}

std::string checkAssertScreenshot(const YAML::Node& node) {
    if (node && node.IsScalar()) return checkPath(node);
    if (!node || !node.IsMap()) return "expected a path, or {path: REF.png, scale: S, tolerance: T}";
    if (auto problem = checkKeys(node, {"path", "scale", "tolerance"}); !problem.empty()) return problem;
    if (auto problem = checkPath(node["path"]); !problem.empty()) return problem;
    // Unlike in checkScreenshot, a good scale must not end the check, as the tolerance is still to
    // be looked at.
    if (node["scale"])
        if (auto problem = checkNumber(node["scale"], "scale", kLowestScale, kHighestScale); !problem.empty())
            return problem;
    // The tolerance is a share and not a percentage: 0.01 lets one pixel in a hundred differ, and
    // 5 is refused.
    if (node["tolerance"])
        return checkNumber(node["tolerance"], "tolerance (the share of pixels that may differ)", 0, 1);
    return {};
}

// when: {visible: SELECTOR} or {notVisible: SELECTOR}, and waitUntil's keys besides.
std::string checkCondition(const YAML::Node& node, std::initializer_list<const char*> keys) {
    if (auto problem = checkKeys(node, keys); !problem.empty()) return problem;
    // The casts reduce each node to whether its key is there, so one comparison catches both wrong
    // cases: {} gives false and false, and a map with both keys gives true and true. A waitUntil
    // with nothing but a timeout is refused here too.
    if (static_cast<bool>(node["visible"]) == static_cast<bool>(node["notVisible"]))
        return "expected one of visible: SELECTOR and notVisible: SELECTOR";
    return checkSelector(node["visible"] ? node["visible"] : node["notVisible"]);
}

// A timeout left out is no error. One that is given may be 0.
std::string checkTimeout(const YAML::Node& node) {
    return node ? checkNumber(node, "timeout in seconds", 0, kLongestTimeout) : std::string();
}

std::string checkEnv(const YAML::Node& node) {
    if (!node.IsMap()) return "env must be a map of NAME: VALUE";
    for (auto entry : node) {
        if (!isParameterName(entry.first.Scalar()))
            return "env: '" + oneLine(entry.first.Scalar()) + "' is not a parameter name";
        // A list or a map under a name is refused, and so is a name with nothing after its colon,
        // which YAML reads as null and not as a scalar. A quoted "" passes.
        if (!entry.second.IsScalar()) return "env: " + entry.first.Scalar() + " must be a plain value";
    }
    return {};
}

// A scalar is the short form, just the path. In a map the steps come from exactly one source, a
// file or a list, while when and env may go with either.
std::string checkRunFlow(const YAML::Node& node) {
    if (node && node.IsScalar()) return node.Scalar().empty() ? "expected the sub-flow's path" : "";
    if (!node || !node.IsMap())
        return "expected FILE, {file: FILE, when: CONDITION, env: {…}} or {when: CONDITION, commands: "
               "[STEPS]}";
    if (auto problem = checkKeys(node, {"file", "when", "env", "commands"}); !problem.empty()) return problem;
    // The same comparison of presence as in checkCondition: {when: …} alone gives false on both
    // sides and is refused, as is a map with both keys.
    if (static_cast<bool>(node["file"]) == static_cast<bool>(node["commands"]))
        return "expected one of file: FILE and commands: [STEPS]";
    if (node["file"] && (!node["file"].IsScalar() || node["file"].Scalar().empty()))
        return "file must be the sub-flow's path";
    // Only the shape of the list is looked at here, not the steps in it.
    if (node["commands"] && (!node["commands"].IsSequence() || node["commands"].size() == 0))
        return "commands must be a list of one step or more";
    // A when with nothing after it is a null node, which still counts as present. The map test
    // then refuses it, where otherwise the step would pass as one without a condition.
    if (const YAML::Node when = node["when"]) {
        if (!when.IsMap()) return "when must be {visible: SELECTOR} or {notVisible: SELECTOR}";
        if (auto problem = checkCondition(when, {"visible", "notVisible"}); !problem.empty())
            return "when: " + problem;
    }
    return node["env"] ? checkEnv(node["env"]) : std::string();
}

std::string checkWaitUntil(const YAML::Node& node) {
    if (!node || !node.IsMap())
        return "expected {visible: SELECTOR, timeout: S} or {notVisible: SELECTOR, timeout: S}";
    // timeout is listed among the keys only so that it is not refused as unknown; its value is
    // left to checkTimeout.
    if (auto problem = checkCondition(node, {"visible", "notVisible", "timeout"}); !problem.empty())
        return problem;
    return checkTimeout(node["timeout"]);
}

std::string checkScrollUntilVisible(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["element"])
        return "expected {element: SELECTOR, direction: up|down, timeout: S, in: SELECTOR}";
    if (auto problem = checkKeys(node, {"element", "direction", "timeout", "in"}); !problem.empty())
        return problem;
    // The step can hold two selectors, so the prefixes "element: " and "in: " tell which one a
    // message is about.
    if (auto problem = checkSelector(node["element"]); !problem.empty()) return "element: " + problem;
    if (node["direction"] && !scrollsDown(node["direction"])) return "direction must be up or down";
    if (node["in"])
        if (auto problem = checkSelector(node["in"]); !problem.empty()) return "in: " + problem;
    return checkTimeout(node["timeout"]);
}

std::string checkRepeat(const YAML::Node& node) {
    if (!node || !node.IsMap()) return "expected {times: N, commands: [steps]}";
    // The keys are checked before times is missed, so {time: 3, commands: […]} names the unknown
    // key 'time' instead of only showing the expected form.
    if (auto problem = checkKeys(node, {"times", "commands"}); !problem.empty()) return problem;
    if (!node["times"]) return "expected {times: N, commands: [steps]}";
    // 0 is allowed, but the list of commands must hold a step even then.
    if (auto problem = checkWhole(node["times"], "times", 0, kMostRepeats); !problem.empty()) return problem;
    const YAML::Node& commands = node["commands"];
    if (!commands || !commands.IsSequence() || commands.size() == 0)
        return "commands must be a list of one step or more";
    return {};
}

// Serves swipe and scroll alike, as both take the same map; what the direction means is left to
// the two methods.
std::string checkDrag(const YAML::Node& node) {
    if (!node || !node.IsMap() || !node["direction"])
        return "expected {…SELECTOR, direction: up|down|left|right}";
    const YAML::Node& direction = node["direction"];
    static const std::array<std::string, 4> directions = {"up", "down", "left", "right"};
    // The words are compared exactly, so "Up" is refused. IsScalar guards the call of Scalar() on
    // a list or a map.
    if (!direction.IsScalar() ||
        std::find(directions.begin(), directions.end(), direction.Scalar()) == directions.end())
        return "direction must be up, down, left or right";
    if (node["distance"])
        if (auto problem = checkNumber(node["distance"], "distance in points", 1, kLongestDrag);
            !problem.empty())
            return problem;
    // direction and distance have been checked by now, so parseSelector is only told to expect
    // them beside the selector's own keys.
    return checkSelector(node, {"direction", "distance"});
}

std::string checkLongPress(const YAML::Node& node) {
    // A selector that is not a map has no room for a duration, so it goes straight to the selector
    // check. The same holds for a map without one.
    if (node && node.IsMap() && node["duration"])
        if (auto problem = checkNumber(node["duration"], "duration in seconds", 0, kLongestPress);
            !problem.empty())
            return problem;
    return checkSelector(node, {"duration"});
}

std::string checkKey(const YAML::Node& node) {
    // YAML scalars are kept as text, so the key 5 arrives as "5" and needs no quotes.
    if (!node || !node.IsScalar() || !platform::keyNamed(node.Scalar()))
        return "expected a key such as Left, Shift+Left, Escape, Backspace, Return, Ctrl+A or 5";
    return {};
}

using Nested = StepDefinition::Nested;

// A row holds the name, the form of the argument, the help, the check, the method and, for steps
// that contain steps, how they are nested. A new step needs a row here and a method in FlowRunner
// with the same signature as the others. The texts go unescaped into the cells of a Markdown
// table, so they must not contain a bar. collectReferences looks for the name assertScreenshot and
// collectSubflows for Nested::File, so a change to either row has to be made there as well.
const StepDefinition kSteps[] = {
    {"tapOn", "SELECTOR",
     "taps the centre of the matched view through real hit-testing; fails when the view is hidden or off "
     "screen, or "
     "when the view hit there is neither it, one of its descendants nor one of its ancestors",
     checkPlainSelector, &FlowRunner::tapOn},
    {"longPressOn", "SELECTOR or {…SELECTOR, duration: S}",
     "holds a finger on the matched view for S seconds (1 by default), then lifts it", checkLongPress,
     &FlowRunner::longPressOn},
    {"tapBackground", "`{}`", "taps a point of the top screen's root view that no subview covers",
     checkNothing, &FlowRunner::tapBackground},
    {"swipe", "`{…SELECTOR, direction: D, distance: P}`",
     "drags a finger from the matched view's centre P points (200 by default) up, down, left or right, "
     "through the "
     "touch path",
     checkDrag, &FlowRunner::swipe},
    {"scroll", "`{…SELECTOR, direction: D, distance: P}`",
     "scrolls the matched view's content by P points (200 by default) so that what lies in direction D comes "
     "into "
     "view: a swipe the other way",
     checkDrag, &FlowRunner::scroll},
    {"inputText", "`\"text\"`",
     "types into the focused text field one character at a time, each through the field's delegate",
     checkText, &FlowRunner::inputText},
    {"eraseText", "N", "N backspaces in the focused field, each erasing the character before the caret",
     checkBackspaces, &FlowRunner::eraseText},
    {"pressKey", "KEY",
     "presses a key as the window routes it: in a focused field its editing keys (`Left`, `Shift+Left`, "
     "`Home`, `End`, `Backspace`, `Delete`, `Return`, `Ctrl+A`/`C`/`X`/`V`); then keyboard focus (`Tab`, "
     "`Shift+Tab`, `Space`, `Return`, the arrows); then `Left`/`Right` on a screen's slider and `Escape` on "
     "a "
     "sheet; else the control on screen whose key equivalent it is (a keypad's digits, `.` and `Backspace`, "
     "`Return` for a keypad screen's main button). A key pressed while a screen moves waits for the end of "
     "the movement",
     checkKey, &FlowRunner::pressKey},
    {"setClipboard", "`\"text\"`",
     "puts the text on the system clipboard, as another program would (for Ctrl+V)", checkText,
     &FlowRunner::setClipboard},
    {"setSlider", "`{…SELECTOR, value: V}`",
     "sets the slider to V as a drag would, then sends its change action", checkSlider,
     &FlowRunner::setSlider},
    {"selectTab", "N", "taps tab N of the tab bar", checkTabIndex, &FlowRunner::selectTab},
    {"wait", "SECONDS", "advances the clock, running due work, animations and transitions", checkSeconds,
     &FlowRunner::wait},
    {"assertScreen", "CLASS", "the screen that receives touches is of that class", checkName,
     &FlowRunner::assertScreen},
    {"assertVisible", "SELECTOR", "a matching view is shown on screen", checkPlainSelector,
     &FlowRunner::assertVisible},
    {"assertNotVisible", "SELECTOR", "no matching view is shown on screen", checkPlainSelector,
     &FlowRunner::assertNotVisible},
    {"assertText", "`{…SELECTOR, text: \"…\"}`", "the matched view shows exactly that text", checkAssertText,
     &FlowRunner::assertText},
    {"assertTabImages", "`{index: N, normal: \"…\", selected: \"…\"}`",
     "tab N's images: a named image by its asset name, a drawn one by the text drawn into it (such as "
     "\"$25\"); \"\" "
     "for none",
     checkTabImages, &FlowRunner::assertTabImages},
    {"screenshot", "PATH or `{path: PATH, scale: S}`",
     "writes a PNG of the window at S pixels per point (1 by default, 0.25 to 4); a relative PATH is taken "
     "from the flow's folder in `--output`, or in a temporary folder that the run names at its end, which it "
     "may not leave (an absolute PATH, `..` out of it or a link on the way is an error); missing folders are "
     "made",
     checkScreenshot, &FlowRunner::screenshot},
    {"assertScreenshot", "REF or `{path: REF, scale: S, tolerance: T}`",
     "compares the window drawn at scale S (1 by default) with the reference PNG REF (relative to the flow's "
     "file): "
     "at most the share T (0 by default) of pixels may differ; on a mismatch writes REF's name with "
     "`.actual.png` and `.diff.png` into the flow's folder in `--output` or the temporary one. `orvalo flow "
     "--update-references` writes the references instead",
     checkAssertScreenshot, &FlowRunner::assertScreenshot},
    {"assertInvariants", "`{}`",
     "what the monkey checks after every event holds: no screen is left without a way on, and the app's own "
     "checks (an account of the money kept from what the flow pressed and what the screens said, against the "
     "balance, the messages, home and its tab icon; and the app's ledger)",
     checkNothing, &FlowRunner::assertInvariants},
    {"assertFocused", "`\"name\"`",
     "the element the keyboard has focused has that accessibility label; `\"\"` when nothing has focus",
     checkText, &FlowRunner::assertFocused},
    {"assertAccessible", "`{}`",
     "the screen on top passes the accessibility audit: every interactive element has a name and a 44 × 44 "
     "point target, text contrasts 4.5:1 with what is behind it (3:1 from 18 points), and the Tab key "
     "reaches "
     "every control; known exceptions the app registers are allowed",
     checkNothing, &FlowRunner::assertAccessible},
    {"dump", "`{}`", "prints the top screen's view tree as JSON lines, then the tab bar", checkNothing,
     &FlowRunner::dump},
    {"waitUntil", "`{visible: SELECTOR, timeout: S}` or `{notVisible: SELECTOR, timeout: S}`",
     "advances the clock from one deadline of due work to the next until a matching view is shown (or none "
     "is) and no screen moves, for at most S seconds (10 by default); fails at the timeout naming what the "
     "screen shows",
     checkWaitUntil, &FlowRunner::waitUntil},
    {"scrollUntilVisible", "`{element: SELECTOR, direction: D, timeout: S, in: SELECTOR}`",
     "drags the table under the centre of the screen (or the scroll view that `in` matches, or the one "
     "around "
     "it) a screenful at a time so that what lies `down` (the default) or `up` comes into view, until the "
     "element's centre shows in it; fails at the end of the content or after S seconds (10 by default)",
     checkScrollUntilVisible, &FlowRunner::scrollUntilVisible},
    {"runFlow",
     "FILE, `{file: FILE, when: CONDITION, env: {NAME: VALUE}}` or `{when: CONDITION, commands: [STEPS]}`",
     "runs the steps of another flow file (relative to this one; a list of steps without a header), or the "
     "steps given, in this flow's app; with `when`, only if the CONDITION (`{visible: SELECTOR}` or "
     "`{notVisible: SELECTOR}`) holds at that moment; `env` gives the steps parameters over the caller's",
     checkRunFlow, &FlowRunner::runFlow, Nested::File},
    {"repeat", "`{times: N, commands: [STEPS]}`", "runs the steps N times", checkRepeat, &FlowRunner::repeat,
     Nested::Commands},
};

} // namespace

std::span<const StepDefinition> flowSteps() {
    return kSteps;
}

// The match is exact, case included. A null pointer means that there is no such step.
const StepDefinition* findFlowStep(std::string_view name) {
    for (const StepDefinition& step : kSteps)
        if (name == step.name) return &step;
    return nullptr;
}

// Gives the one name nearest to a misspelt one, or nothing when none is near enough or two are
// equally near. "tapNo" leads to "tapOn": apart from case they differ by one swap of neighbours,
// which counts as a single change.
std::optional<std::string> closestName(std::string_view name, std::span<const std::string_view> names) {
    // std::tolower is undefined for negative values, which a plain char outside ASCII may have,
    // hence the cast to unsigned char.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // The optimal string alignment distance, without regard to case.
    auto distance = [&](std::string_view a, std::string_view b) {
        // d[i][j] is the number of changes that turn the first i letters of a into the first j of
        // b. The extra row and column stand for the empty prefix.
        std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
        // To reach an empty text from i letters takes i deletions, and to reach j letters from
        // nothing takes j insertions.
        for (std::size_t i = 0; i <= a.size(); ++i)
            d[i][0] = i;
        for (std::size_t j = 0; j <= b.size(); ++j)
            d[0][j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i)
            for (std::size_t j = 1; j <= b.size(); ++j) {
                std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
                // The three ways to end: delete a letter of a, insert one of b, or put one for the
                // other, which is free when they match.
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
                // The last two letters are the same pair in reverse order, so one swap is weighed
                // against the two changes it would otherwise take. The bounds keep i - 2 and j - 2
                // from going below zero.
                if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                    lower(a[i - 2]) == lower(b[j - 1]))
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        return d[a.size()][b.size()];
    };
    // The table grows with the product of both lengths, so a very long name is given up before any
    // work is done.
    if (name.size() > 64) return std::nullopt;
    // Up to one change in three letters, and at most three.
    std::size_t most = std::clamp<std::size_t>(name.size() / 3, 1, 3), best = most + 1;
    std::optional<std::string> found;
    bool tie = false;
    for (std::string_view candidate : names) {
        std::size_t d = distance(name, candidate);
        // best starts one above the limit, so the strict comparison lets in only names within it.
        // For the 5 letters of "tapNo" the limit is 5 / 3 = 1 and best starts at 2; from 9 letters
        // on the limit stays at 3.
        if (d < best) {
            best = d;
            found = std::string(candidate);
            // A nearer name makes an earlier tie between farther ones meaningless.
            tie = false;
        } else if (d == best) {
            // A candidate just past the limit can also set this while found is still empty, which
            // does no harm: the result is nothing either way.
            tie = true;
        }
    }
    // With "tab" against "tap" and "tag", both are one change away, so neither is suggested.
    return tie ? std::nullopt : found;
}

// An empty list stands for the whole table. Otherwise the rows named are written in the table's
// order, not the list's, and a name that matches no row adds nothing.
void writeStepReference(std::ostream& out, const std::vector<std::string>& only) {
    out << "| step | argument | what it does |\n|---|---|---|\n";
    for (const StepDefinition& step : kSteps)
        if (only.empty() || std::find(only.begin(), only.end(), step.name) != only.end())
            out << "| `" << step.name << "` | " << step.argument << " | " << step.help << " |\n";
}

} // namespace platform

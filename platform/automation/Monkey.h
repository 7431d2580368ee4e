#pragma once

// The monkey: seeded random input that a finger and a keyboard can give (taps weighted toward
// controls and the tab bar, as the app's checks favour them, taps anywhere, drags on sliders and
// tables, typing, pasting and erasing in fields, keypad keys, numbers typed key by key, backdrop
// taps, waits of random length, taps while screens move, though while one moves or shows nothing
// to press it mostly waits), each event written as a flow step and run through the flow runner on
// a headless app. After every event the platform checks that no screen is stranded, and the app
// checks what it holds true (MonkeyChecks), told of what each event pressed and what the screens
// show after it. A failure is shrunk, by halving, to a shorter run that fails the same way, and
// written as a flow file that replays it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class UIViewController;
class UIWindow;

namespace platform {

// Texts a screen shows, by the outlet of the view that shows them: (outlet, text) in reading
// order, for every shown view with an outlet that shows a text (labels, buttons, fields).
using OutletTexts = std::vector<std::pair<std::string, std::string>>;
OutletTexts outletTexts(const UIViewController& screen);

// What the window shows after a step, as a person would read it.
struct ShownTexts {
    std::string screen;   // the class of the screen that receives touches; empty for none
    bool settled = false; // no screen is moving
    OutletTexts texts;    // that screen's
    // What each tab's image shows: an asset's name, or the text drawn into it.
    std::vector<std::string> tabImages;
};
ShownTexts shownTexts(UIWindow& window);

// A control pressed: the action it sends and what the screen said as it was pressed.
struct SentAction {
    std::string selector;
    std::string receiver;   // the class of the object that acts on it
    std::string senderText; // the text the control shows (a button's title), if any
    long senderTag = 0;
    OutletTexts screenTexts; // the receiving screen's texts, when the receiver is a screen
};

// A control the monkey may tap next: the screen it is on, the actions it sends, its tag and the
// text it shows (or its outlet's name). A tab of the tab bar is offered as the screen it shows,
// the action "selectTab" and its index as the tag.
struct ControlOffer {
    std::string screen;
    std::vector<std::string> selectors;
    long tag = 0;
    std::string text;
};

// What the app holds true after every event. The app registers one with setMonkeyChecks. While
// one exists it hears of every action a control sends; the flow runner tells it of every step.
class MonkeyChecks {
public:
    MonkeyChecks() = default;
    MonkeyChecks(const MonkeyChecks&) = delete;
    MonkeyChecks& operator=(const MonkeyChecks&) = delete;
    virtual ~MonkeyChecks();
    // The app has launched (hooks go in here).
    virtual void appDidLaunch() {}
    // A control is about to send an action, before the app acts on it.
    virtual void actionWillBeSent(const SentAction&) {}
    // A step has run, and the window shows this.
    virtual void stepDidRun(const ShownTexts&) {}
    // An empty text while everything holds, else what failed.
    virtual std::string check() = 0;
    // How many times likelier than the rest the monkey is to tap a control: the app's ways to
    // the states its checks look at may be favoured. 1 leaves the monkey's own choice.
    virtual double favour(const ControlOffer&) { return 1; }
};

void setMonkeyChecks(std::function<std::unique_ptr<MonkeyChecks>()> make);
// The app's checks for a freshly launched app, already told of the launch; nothing when the app
// registers none.
std::unique_ptr<MonkeyChecks> makeMonkeyChecks();
// Every check after an event: the platform's (no screen is left without a way on) and then the
// app's. An empty text while all hold.
std::string checkInvariants(UIWindow& window, MonkeyChecks* checks);

struct MonkeyOptions {
    long events = 10'000;
    std::uint64_t seed = 1;
    // Where a failure's reproducer is written.
    std::filesystem::path reproducer = "monkey-failure.yaml";
    // How often the memory in use is reported, in events; 0: never.
    long memoryEvery = 0;
    // How many shorter runs shrinking may try, each replayed in full; 0 keeps the whole run.
    int shrinkAttempts = 400;
};

// Runs the monkey in a child process and shrinks what fails; returns the exit status (0 when
// every event passed every check).
int runMonkey(const std::string& delegateClassName, const MonkeyOptions& options, std::ostream& out,
              std::ostream& err);

} // namespace platform

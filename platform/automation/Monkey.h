#pragma once

// The monkey: seeded random input that a finger and a keyboard can give (taps weighted toward
// controls, taps anywhere, drags on sliders and tables, typing, pasting and erasing in fields,
// keypad keys, tab switches, backdrop taps, waits of random length, taps while screens move),
// each event written as a flow step and run through the flow runner on a headless app. After
// every event the platform checks that no screen is stranded, and the app checks what it holds
// true (MonkeyChecks). A failure is shrunk to a short prefix of the events, by halving, and
// written as a flow file that replays it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

class UIWindow;

namespace platform {

// What the app holds true after every event. The app registers one with setMonkeyChecks.
class MonkeyChecks {
public:
    virtual ~MonkeyChecks() = default;
    // The app has launched (hooks go in here).
    virtual void appDidLaunch() {}
    // An empty text while everything holds, else what failed.
    virtual std::string check() = 0;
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
};

// Runs the monkey in a child process and shrinks what fails; returns the exit status (0 when
// every event passed every check).
int runMonkey(const std::string& delegateClassName, const MonkeyOptions& options, std::ostream& out,
              std::ostream& err);

} // namespace platform

#include "platform/automation/UIApplicationMain.h"

#include "platform/automation/FlowRecorder.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/FlowSteps.h"
#include "platform/automation/AccessibilityAudit.h"
#include "platform/automation/Monkey.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/user_settings.h"
#include "platform/host/AppLauncher.h"
#include "platform/host/WindowHost.h"
#include "platform/resources/ResourceDirectory.h"

#include <CLI/CLI.hpp>
#include <iostream>

int UIApplicationMain(int argc, char** argv, const char*, const char* delegateClassName) {
    CLI::App app{"Orvalo: a small wallet in a phone-sized window.", "orvalo"};
    app.set_version_flag("--version", "orvalo " ORVALO_VERSION);
    platform::WindowOptions window;
    app.add_option("--scale", window.scale,
                   "Window scale: screen pixels per point, 0.25 to 8 (default: fit the display)")
        ->type_name("PIXELS")
        ->check(CLI::Range(0.25, 8.0).description(""));
    std::string locale, timeZone, now;
    app.add_option("--locale", locale,
                   "The user's locale for dates and texts, such as de_DE (default: the system's)")
        ->type_name("LOCALE");
    app.add_option("--time-zone", timeZone,
                   "The user's time zone, such as Europe/Berlin (default: the system's)")
        ->type_name("ZONE");
    app.add_option(
           "--now", now,
           "Start the wall clock at this ISO date-time in the time zone, such as 2026-12-14T09:30; it runs "
           "on from there")
        ->type_name("DATE-TIME");
    app.add_flag("--verbose", window.verbose,
                 "Report start-up time, screen changes and peak memory on stderr");
    std::string recording;
    app.add_option("--record", recording,
                   "Write what you do in the window to FILE.yaml as a flow that orvalo flow replays")
        ->type_name("FILE.yaml");
    app.add_flag(
        "--stats", window.stats,
        "At exit, report frames drawn, their intervals while animating (median, p90, max), the share "
        "of pixels redrawn and CPU use on stderr");

    std::vector<std::string> flowFiles;
    platform::FlowFilesOptions flowOptions;
    bool listSteps = false;
    CLI::App* flow =
        app.add_subcommand("flow", "Run flows headless on a virtual clock; exit 0 when every step passes");
    flow->add_option("files", flowFiles, "Flow files (YAML)")
        ->type_name("FILE.yaml")
        ->check(CLI::ExistingFile);
    flow->add_option("--junit", flowOptions.junitReport, "Also write a JUnit XML report of the run to FILE")
        ->type_name("FILE");
    flow->add_option(
            "--output", flowOptions.run.outputDirectory,
            "Write screenshots with relative paths, and the pictures of failed screenshot checks, into a "
            "folder per flow inside DIR")
        ->type_name("DIR");
    flow->add_flag("--update-references", flowOptions.run.updateReferences,
                   "Write the window as the reference of every assertScreenshot instead of comparing");
    flow->add_flag("--list-steps", listSteps,
                   "List the steps a flow can take, as a Markdown table, and exit");

    CLI::App* audit = app.add_subcommand(
        "audit", "Walk every screen the app can reach headless and audit what a screen reader and the keyboard meet");

    platform::MonkeyOptions monkeyOptions;
    std::string monkeyResources;
    CLI::App* monkey = app.add_subcommand(
        "monkey", "Drive the app headless with seeded random input, checking it after every event");
    monkey->add_option("--events", monkeyOptions.events, "How many events (default 10000)")
        ->type_name("N")
        ->check(CLI::Range(1L, 100'000'000L).description(""));
    monkey->add_option("--seed", monkeyOptions.seed, "The random seed; the same seed gives the same events")
        ->type_name("S");
    monkey->add_option("--resources", monkeyResources, "Take the app's resources from DIR")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    monkey
        ->add_option("--reproducer", monkeyOptions.reproducer,
                     "Where a failure's shortest reproducing flow goes (default monkey-failure.yaml)")
        ->type_name("FILE.yaml");
    monkey->add_option("--memory-every", monkeyOptions.memoryEvery, "Report the memory in use every N events")
        ->type_name("N");
    monkey
        ->add_option("--shrink-attempts", monkeyOptions.shrinkAttempts,
                     "How many shorter runs shrinking a failure may try (default 400; 0 keeps the whole run)")
        ->type_name("N")
        ->check(CLI::Range(0, 100'000).description(""));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    // The time zone before the date-time, which is read in it.
    auto refuse = [](const char* option, const std::string& what) {
        std::cerr << "orvalo: " << option << ": " << what << "\n";
        return 2;
    };
    if (!locale.empty())
        if (std::string error = platform::setUserLocale(locale); !error.empty())
            return refuse("--locale", error);
    if (!timeZone.empty())
        if (std::string error = platform::setUserTimeZone(timeZone); !error.empty())
            return refuse("--time-zone", error);
    if (!now.empty()) {
        window.wallStart = platform::parseISODateTime(now);
        if (!window.wallStart)
            return refuse("--now", "'" + now + "' is not an ISO date-time such as 2026-12-14T09:30");
    }

    if (flow->parsed() && listSteps) {
        platform::writeStepReference(std::cout);
        return 0;
    }
    if (flow->parsed() && flowFiles.empty()) {
        std::cerr << "orvalo flow: name the flow files to run (or --list-steps)\n";
        return 2;
    }
    if (!recording.empty() && !flow->parsed()) {
        std::string error;
        double wallStart = window.wallStart.value_or(platform::MonotonicClock().wallNow());
        window.observer = platform::FlowRecorder::create(recording, wallStart, error);
        if (!window.observer) return refuse("--record", error);
    }

    if (monkey->parsed() && !monkeyResources.empty()) platform::setResourceDirectory(monkeyResources);
    platform::prepareResources();
    if (monkey->parsed()) return platform::runMonkey(delegateClassName, monkeyOptions, std::cout, std::cerr);
    if (audit->parsed()) return platform::runAccessibilityAudit(delegateClassName, std::cout, std::cerr);
    if (flow->parsed())
        return platform::runFlowFiles(flowFiles, delegateClassName, std::cout, std::cerr, flowOptions);
    return platform::runWindow(delegateClassName, window);
}

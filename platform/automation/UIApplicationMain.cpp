#include "platform/automation/UIApplicationMain.h"

#include "platform/automation/FlowRunner.h"
#include "platform/foundation/user_settings.h"
#include "platform/host/AppLauncher.h"
#include "platform/host/WindowHost.h"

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
    app.add_flag(
        "--stats", window.stats,
        "At exit, report frames drawn, their intervals while animating (median, p90, max), the share "
        "of pixels redrawn and CPU use on stderr");

    std::vector<std::string> flowFiles;
    CLI::App* flow =
        app.add_subcommand("flow", "Run flows headless on a virtual clock; exit 0 when every step passes");
    flow->add_option("files", flowFiles, "Flow files (YAML)")->required()->check(CLI::ExistingFile);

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

    platform::prepareResources();
    if (flow->parsed()) return platform::runFlowFiles(flowFiles, delegateClassName, std::cout, std::cerr);
    return platform::runWindow(delegateClassName, window);
}

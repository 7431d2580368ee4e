#include "platform/automation/UIApplicationMain.h"

#include "platform/automation/FlowRunner.h"
#include "platform/host/AppLauncher.h"
#include "platform/host/WindowHost.h"

#include <CLI/CLI.hpp>
#include <iostream>

int UIApplicationMain(int argc, char** argv, const char*, const char* delegateClassName) {
    CLI::App app{"Orvalo: a small wallet in a phone-sized window.", "orvalo"};
    app.set_version_flag("--version", "orvalo 0.1.0");
    platform::WindowOptions window;
    app.add_option("--scale", window.scale,
                   "Window scale: screen pixels per point (default: fit the display)")
        ->check(CLI::Range(0.25, 8.0));
    app.add_flag("--verbose", window.verbose,
                 "Report start-up time, screen changes and peak memory on stderr");

    std::vector<std::string> flowFiles;
    CLI::App* flow =
        app.add_subcommand("flow", "Run flows headless on a virtual clock; exit 0 when every step passes");
    flow->add_option("files", flowFiles, "Flow files (YAML)")->required()->check(CLI::ExistingFile);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    platform::prepareResources();
    if (flow->parsed()) return platform::runFlowFiles(flowFiles, delegateClassName, std::cout, std::cerr);
    return platform::runWindow(delegateClassName, window);
}

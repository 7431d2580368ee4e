/*
 * Turns the process's arguments into one run of the app and its exit status. CLI11 writes the
 * parsed values straight into a single Arguments object, to whose members the add functions bind
 * their options, so that object has to stay in place until parsing is done. The checks that follow
 * return an optional status: empty means carry on, and a value, even 0, means exit with it. User
 * settings come first, then the flow checks, the window's observer and the resources, and last a
 * runner for monkey, audit, flows or the window. The same option definitions also produce the bash
 * completion.
 */
#include "platform/automation/UIApplicationMain.h"

#include "platform/automation/AccessibilityAudit.h"
#include "platform/automation/FlowRecorder.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/FlowSelection.h"
#include "platform/automation/FlowSteps.h"
#include "platform/automation/Monkey.h"
#include "platform/automation/ViewInspector.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/file_text.h"
#include "platform/foundation/user_settings.h"
#include "platform/host/WindowHost.h"
#include "platform/host/canvas_placement.h"
#include "platform/resources/AppLauncher.h"
#include "platform/resources/ResourceDirectory.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

// Every usage error is one line in this voice, and the same status.
constexpr int kUsageError = 2;

// Hands back the status so that a caller can print and leave in one return. In a function that
// returns an optional status, the result converts to a filled optional, which its caller takes as
// the order to stop.
int refuse(const std::string& what) {
    std::cerr << "orvalo: " << what << "\n";
    return kUsageError;
}

// Sixteen significant digits keep large bounds in plain digits: 100000000 prints as such, where
// the stream's default of six would give 1e+08, and 9e15 prints as 9000000000000000.
std::string numberText(double value) {
    std::ostringstream text;
    text << std::setprecision(16) << value;
    return text.str();
}

// A number from minimum to maximum, whole when asked, in the program's own words.
CLI::Validator numberFrom(double minimum, double maximum, bool whole = false) {
    // The bounds are captured by value because the validator is kept by its option long after this
    // call has returned. The empty description at the end adds nothing to the option's type name,
    // which valueKind compares.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            // strtod leaves end at the first character it could not read, so requiring the
            // terminator there refuses "5x". An empty text would read as 0 with end already on the
            // terminator, hence the separate test. "nan" fails both comparisons and "inf" exceeds
            // the maximum. The digits-only test for whole numbers also refuses "1e3" and "+5",
            // which strtod accepts.
            char* end = nullptr;
            double value = std::strtod(text.c_str(), &end);
            bool valid = !text.empty() && *end == 0 && value >= minimum && value <= maximum &&
                         (!whole || text.find_first_not_of("0123456789") == std::string::npos);
            // CLI11 takes an empty string as valid and any other as the error message.
            if (valid) return {};
            return "'" + text + "' is not " + (whole ? "a whole number" : "a number") + " from " +
                   numberText(minimum) + " to " + numberText(maximum);
        },
        "");
}

// Used where a folder must exist before the run starts. Its description is empty too, so that an
// option of type DIR still reports exactly "DIR" to valueKind.
const CLI::Validator kExistingFolder(
    [](std::string& path) -> std::string {
        return std::filesystem::is_directory(path) ? "" : "no such folder: " + path;
    },
    "");

// CLI11's messages, said as one line of the program's own.
std::string usageMessage(const CLI::ParseError& error, const CLI::App& app) {
    // CLI11's own text is the fallback; the two cases below replace it with a shorter sentence.
    std::string text = error.what();
    // The leftover words are collected again, with those of the subcommands included, to be named
    // in the order they are held. For two strays, foo and bar, the line reads "unexpected
    // arguments foo bar" and then the hint.
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        std::vector<std::string> extras = app.remaining(true);
        std::string words;
        for (const std::string& word : extras)
            words += " " + word;
        return (extras.size() == 1 ? "unexpected argument" : "unexpected arguments") + words +
               " (orvalo --help lists what it takes)";
    }
    // A message of the form "--scale: 1 required PIXELS missing" is cut at its colon and becomes
    // "--scale needs a value".
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && text.ends_with(" missing"))
        return text.substr(0, text.find(':')) + " needs a value";
    // The message follows "orvalo: " on the same line, so a leading ASCII capital is lowered. A
    // text that starts with a dash or a quote stays as it is.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// What a shell completes after an option: files, folders, or nothing that it can know.
const char* valueKind(const CLI::Option& option) {
    // A flag takes no value, so the word after it is completed like any other.
    if (option.get_items_expected_max() == 0) return "flag";
    std::string type = option.get_type_name();
    // The kind is read from the type name given to the option, which makes those names more than
    // help text. "FILE" and "FILE.yaml" both count as files, while PIXELS or TAGS fall through to
    // a value that cannot be completed. A new path option needs a type name that fits one of these
    // tests.
    if (type == "DIR") return "folder";
    if (type.starts_with("FILE")) return "file";
    return "value";
}

// A bash completion for the subcommands, their options and, after flow --list-steps, the steps,
// written from the command line's own definitions.
void writeBashCompletion(std::ostream& out, const CLI::App& app, const CLI::App& flow) {
    // Joins what text makes of each item. An empty result so far marks the first item, which gets
    // no separator before it.
    auto join = [](const auto& items, const char* separator, auto text) {
        std::string joined;
        for (const auto& item : items)
            joined += (joined.empty() ? "" : separator) + text(item);
        return joined;
    };
    // What a user may name: the hidden parts (this completion's own subcommand) are left out.
    std::vector<const CLI::App*> subcommands =
        app.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); });
    // The top-level app goes in front, so its own options get completion cases beside those of the
    // subcommands.
    std::vector<const CLI::App*> commands{&app};
    commands.insert(commands.end(), subcommands.begin(), subcommands.end());
    // Long names only: a short form such as -e is not offered, and the positional files argument
    // has no long name to list.
    auto optionNames = [](const CLI::App& command) {
        std::string names;
        for (const CLI::Option* option : command.get_options())
            for (const std::string& name : option->get_lnames())
                names += (names.empty() ? "--" : " --") + name;
        return names;
    };
    auto subcommandName = [](const CLI::App* sub) { return sub->get_name(); };

    // The script first looks for a subcommand among the words between the program's name and the
    // cursor, the last match winning. It then branches on the pair of subcommand and previous
    // word, such as "flow:--output", or ":--record" when no subcommand has been typed.
    out << "# bash completion for orvalo: written by `orvalo bash-completion`\n"
           "_orvalo() {\n"
           "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command=\"\" word\n"
           "  for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
           "    case $word in "
        << join(subcommands, "|", subcommandName)
        << ") command=$word ;; esac\n"
           "  done\n"
           "  case $command:$prev in\n";
    // Writes one case for each named option that takes a value. For example, --resources of monkey
    // has type DIR and becomes "monkey:--resources)", which completes folders.
    for (const CLI::App* command : commands)
        for (const CLI::Option* option : command->get_options()) {
            std::string kind = valueKind(*option);
            // Flags are left to the general case below, and so is the positional argument, which
            // has no name to stand before the cursor.
            if (kind == "flag" || option->get_lnames().empty()) continue;
            out << "    " << (command == &app ? "" : command->get_name()) << ":--"
                << option->get_lnames().front() << ") ";
            if (kind == "folder")
                out << "COMPREPLY=($(compgen -d -- \"$cur\")) ;;\n";
            else if (kind == "file")
                out << "COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n";
            else
                out << "COMPREPLY=() ;;\n";
        }
    // Reached when the previous word is not an option waiting for a value. Without a subcommand it
    // offers the app's options and the subcommands. Within flow, a dash brings options, an earlier
    // --list-steps brings step names, and otherwise YAML files and folders are offered.
    out << "    *)\n"
           "      case $command in\n"
           "        \"\") COMPREPLY=($(compgen -W \""
        << optionNames(app) << " " << join(subcommands, " ", subcommandName)
        << "\" -- \"$cur\")) ;;\n"
           "        "
        << flow.get_name()
        << ")\n"
           "          if [[ $cur == -* ]]; then\n"
           "            COMPREPLY=($(compgen -W \""
        << optionNames(flow)
        << "\" -- \"$cur\"))\n"
           "          elif [[ \" ${COMP_WORDS[*]} \" == *\" --list-steps \"* ]]; then\n"
           "            COMPREPLY=($(compgen -W \""
        << join(platform::flowSteps(), " ", [](const auto& step) { return std::string(step.name); })
        << "\" -- \"$cur\"))\n"
           "          else\n"
           "            COMPREPLY=($(compgen -f -X '!*.@(yaml|yml)' -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
           "          fi ;;\n";
    // The other subcommands take no positional words, so their options are all there is to offer.
    // flow is skipped because its branch is already written above.
    for (const CLI::App* sub : subcommands)
        if (sub != &flow)
            out << "        " << sub->get_name() << ") COMPREPLY=($(compgen -W \"" << optionNames(*sub)
                << "\" -- \"$cur\")) ;;\n";
    // The filenames option makes bash treat the results as paths, so that a completed folder gets
    // its slash.
    out << "      esac ;;\n"
           "  esac\n"
           "}\n"
           "complete -o filenames -F _orvalo orvalo\n";
}

// What the command line asks for.
struct Arguments {
    // Filled partly by CLI11 and partly afterwards: wallStart comes from now, and the observer
    // from inspect or recording.
    platform::WindowOptions window;
    // Kept as typed, with an empty text meaning that the option was not given. They are applied
    // only after the whole command line has been parsed, so the order in which they were typed
    // does not matter.
    std::string locale, timeZone, now, recording;
    bool inspect = false;
    // Holds step names instead of paths when listSteps is set, which is why CLI11 is given no file
    // check for it.
    std::vector<std::string> flowFiles;
    platform::FlowFilesOptions flow;
    std::vector<std::string> flowParameters; // NAME=VALUE
    // Split at the commas by readFlowRunOptions, which puts the words into flow.
    std::string includeTags, excludeTags;
    bool listSteps = false;
    platform::MonkeyOptions monkey;
    std::string monkeyResources;
};

// These options belong to the top-level app and so are written before a subcommand's name. Locale,
// time zone and clock are checked for every command but bash-completion, not only for the window.
void addWindowOptions(CLI::App& app, Arguments& arguments) {
    platform::WindowOptions& window = arguments.window;
    // The help text and the check take their bounds from the same two constants, so they cannot
    // drift apart.
    app.add_option(
           "--scale", window.scale,
           "Window scale: screen pixels per point, " + numberText(platform::kMinimumWindowScale) + " to " +
               numberText(platform::kMaximumWindowScale) +
               " (default: the desktop's, from GDK_SCALE or Xft.dpi); reduced, with a warning, to fit "
               "the screen's work area")
        ->type_name("PIXELS")
        ->check(numberFrom(platform::kMinimumWindowScale, platform::kMaximumWindowScale));
    app.add_option("--locale", arguments.locale,
                   "The user's locale for dates and texts, such as de_DE (default: the system's)")
        ->type_name("LOCALE");
    app.add_option("--time-zone", arguments.timeZone,
                   "The user's time zone, such as Europe/Berlin (default: the system's)")
        ->type_name("ZONE");
    app.add_option(
           "--now", arguments.now,
           "Start the wall clock at this ISO date-time in the time zone, such as 2026-12-14T09:30; it runs "
           "on from there")
        ->type_name("DATE-TIME");
    app.add_flag("--verbose", window.verbose,
                 "Report start-up time, screen changes and peak memory on stderr");
    // Only the path is stored here. The recorder is created after parsing, when the clock's
    // starting time is known.
    app.add_option("--record", arguments.recording,
                   "Write what you do in the window to FILE.yaml as a flow that orvalo flow replays")
        ->type_name("FILE.yaml");
    app.add_flag(
        "--inspect", arguments.inspect,
        "Outline the view under the pointer and describe it (class, outlet, text, tag, frame); Ctrl+click "
        "copies a flow step that finds it, F12 shows or hides the outline");
    app.add_flag(
        "--stats", window.stats,
        "At exit, report frames drawn, their intervals while animating (median, p90, max), the share "
        "of pixels redrawn and CPU use on stderr");
    app.footer(
        "Examples:\n"
        "  orvalo                                     the app in a window\n"
        "  orvalo --scale 2 --locale de_DE --now 2026-12-18T21:15\n"
        "                                             at 2 pixels per point, in German, on a Friday evening\n"
        "  orvalo --inspect                           Ctrl+click a view to copy a flow step that finds it\n"
        "  orvalo flow tests/flows/launch.yaml        a flow, headless (orvalo flow --help for more)\n"
        "  orvalo monkey --events 500 --seed 7        500 random touches and keys, checked after each\n");
}

void addFlowRunOptions(CLI::App& flow, Arguments& arguments) {
    // An option bound to a vector would by default go on taking the words after it, so "-e
    // AMOUNT=25 f.yaml" would swallow the flow file; allow_extra_args(false) limits each -e to one
    // value. TakeAll then overrides the app's default of keeping only the last occurrence, so "-e
    // A=1 -e B=2" delivers both.
    flow.add_option(
            "-e,--env", arguments.flowParameters,
            "Set the parameter NAME, which steps take as ${NAME}, to VALUE, over the flows' env headers; "
            "may be given again")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Both tag options stay single texts here; the split into words happens once parsing has
    // succeeded.
    flow.add_option("--include-tags", arguments.includeTags,
                    "Run only the flows tagged with one of these tags (a comma-separated list)")
        ->type_name("TAGS");
    flow.add_option("--exclude-tags", arguments.excludeTags,
                    "Leave out the flows tagged with one of these tags")
        ->type_name("TAGS");
    flow.add_option("--junit", arguments.flow.junitReport, "Also write a JUnit XML report of the run to FILE")
        ->type_name("FILE");
    flow.add_option("--html", arguments.flow.htmlReport,
                    "Also write the run as one HTML page to FILE: each flow's steps, results, virtual times, "
                    "failure and pictures")
        ->type_name("FILE");
    flow.add_option(
            "--output", arguments.flow.run.outputDirectory,
            "Write screenshots with relative paths, and the pictures of failed screenshot checks, into a "
            "folder per flow inside DIR (default: a new temporary folder, named at the end)")
        ->type_name("DIR");
    flow.add_flag("--update-references", arguments.flow.run.updateReferences,
                  "Write the window as the reference of every assertScreenshot instead of comparing");
    flow.add_flag("--quiet", arguments.flow.quiet,
                  "Print no line per flow and none for the run; only failures");
    flow.add_flag("--watch", arguments.flow.watch,
                  "After the run, run again the flows whose files (flows, sub-flows, references, the app's "
                  "resource files they read) change, a line for each run, until interrupted");
}

// The returned pointer is owned by app and is used later to ask whether the subcommand was given
// and to write its completion.
CLI::App* addFlowCommand(CLI::App& app, Arguments& arguments) {
    CLI::App* flow =
        app.add_subcommand("flow", "Run flows headless on a virtual clock; exit 0 when every step passes");
    // Paths are not checked during parsing, because with --list-steps the same words are step
    // names. checkFlowFiles tells the two apart.
    flow->add_option(
            "files", arguments.flowFiles,
            "Flow files (YAML), or folders whose flows run in name order; with --list-steps, step names")
        ->type_name("FILE.yaml|DIR");
    addFlowRunOptions(*flow, arguments);
    flow->add_flag("--list-steps", arguments.listSteps,
                   "List the steps a flow can take (or only those named), as a Markdown table, and exit");
    flow->footer(
        "Examples:\n"
        "  orvalo flow tests/flows/*.yaml                  run every flow; a line for each, then the run's\n"
        "  orvalo flow --include-tags smoke tests/flows/   the flows of a folder tagged smoke\n"
        "  orvalo flow -e AMOUNT=25 --html run.html f.yaml  a parameter, and a page of the run\n"
        "  orvalo flow --output out/ docs/screenshots.yaml  keep the pictures in out/screenshots/\n"
        "  orvalo flow --list-steps tapOn wait             what two steps take and do\n");
    return flow;
}

// Options that are not given leave the defaults of MonkeyOptions untouched. The resource folder
// goes to a text of its own, since it has to be set before the resources are prepared.
CLI::App* addMonkeyCommand(CLI::App& app, Arguments& arguments) {
    platform::MonkeyOptions& options = arguments.monkey;
    CLI::App* monkey = app.add_subcommand(
        "monkey", "Drive the app headless with seeded random input, checking it after every event");
    monkey->add_option("--events", options.events, "How many events (default 10000)")
        ->type_name("N")
        ->check(numberFrom(1, 100'000'000, true));
    // The check compares doubles. 9e15 lies below 2^53, which is 9007199254740992, so every whole
    // number up to the bound is represented exactly.
    monkey->add_option("--seed", options.seed, "The random seed; the same seed gives the same events")
        ->type_name("S")
        ->check(numberFrom(0, 9e15, true));
    monkey->add_option("--resources", arguments.monkeyResources, "Take the app's resources from DIR")
        ->type_name("DIR")
        ->check(kExistingFolder);
    monkey
        ->add_option("--reproducer", options.reproducer,
                     "Where a failure's shortest reproducing flow goes (default monkey-failure.yaml)")
        ->type_name("FILE.yaml");
    monkey->add_option("--memory-every", options.memoryEvery, "Report the memory in use every N events")
        ->type_name("N")
        ->check(numberFrom(0, 100'000'000, true));
    // Zero is inside the range here, unlike for --events, whose smallest value is 1.
    monkey
        ->add_option("--shrink-attempts", options.shrinkAttempts,
                     "How many shorter runs shrinking a failure may try (default 400; 0 keeps the whole run)")
        ->type_name("N")
        ->check(numberFrom(0, 100'000, true));
    return monkey;
}

// The user's locale, time zone and clock; the time zone before the date-time, which is read in
// it. Nothing when they are all sound, else the usage error's status.
std::optional<int> applyUserSettings(Arguments& arguments) {
    // Puts the option's name before the reason, so a bad zone reads "orvalo: --time-zone: " and
    // then what was wrong.
    auto refuseOption = [](const char* option, const std::string& what) {
        return refuse(std::string(option) + ": " + what);
    };
    // The setters report failure as a text and success as an empty one. The first failure ends the
    // function, leaving the later settings unapplied.
    if (!arguments.locale.empty())
        if (std::string error = platform::setUserLocale(arguments.locale); !error.empty())
            return refuseOption("--locale", error);
    if (!arguments.timeZone.empty())
        if (std::string error = platform::setUserTimeZone(arguments.timeZone); !error.empty())
            return refuseOption("--time-zone", error);
    // wallStart stays empty when --now is absent, which lets later code tell a chosen start from
    // the real time. A text that cannot be parsed is refused rather than replaced by the present.
    if (!arguments.now.empty()) {
        arguments.window.wallStart = platform::parseISODateTime(arguments.now);
        if (!arguments.window.wallStart)
            return refuseOption("--now",
                                "'" + arguments.now + "' is not an ISO date-time such as 2026-12-14T09:30");
    }
    return std::nullopt;
}

// The words of a comma-separated list, without empty ones.
std::vector<std::string> commaSeparated(const std::string& text) {
    // "smoke,,slow," gives smoke and slow. Spaces are kept, so the second word of "smoke, slow"
    // starts with one.
    std::vector<std::string> words;
    std::stringstream list(text);
    for (std::string word; std::getline(list, word, ',');)
        if (!word.empty()) words.push_back(word);
    return words;
}

// -e's NAME=VALUEs and the tags into the run's options; nothing when they are sound, else the
// usage error's status.
std::optional<int> readFlowRunOptions(Arguments& arguments) {
    for (const std::string& assignment : arguments.flowParameters) {
        // The first equals sign divides name from value, so "QUERY=a=b" sets QUERY to "a=b" and
        // "NAME=" sets an empty value. Without one, substr returns the whole text and the test
        // below refuses it. A name given twice ends with the later value.
        std::size_t equals = assignment.find('=');
        std::string name = assignment.substr(0, equals);
        if (equals == std::string::npos || !platform::isParameterName(name))
            return refuse("--env: '" + assignment + "' is not NAME=VALUE (a name of letters, digits and _)");
        arguments.flow.read.parameters[name] = assignment.substr(equals + 1);
    }
    arguments.flow.includeTags = commaSeparated(arguments.includeTags);
    arguments.flow.excludeTags = commaSeparated(arguments.excludeTags);
    return std::nullopt;
}

// The flow command's own checks; nothing when the files can run, else the status to exit with.
std::optional<int> checkFlowFiles(Arguments& arguments) {
    // All names are looked up before anything is printed, so an unknown one yields an error and no
    // partial table. The 0 returned afterwards is a filled optional and ends the program with
    // success.
    if (arguments.listSteps) {
        for (const std::string& name : arguments.flowFiles)
            if (!platform::findFlowStep(name))
                return refuse("--list-steps: no step is called '" + name + "'");
        platform::writeStepReference(std::cout, arguments.flowFiles);
        return 0;
    }
    if (arguments.flowFiles.empty()) return refuse("flow: name the flow files to run, or --list-steps");
    if (auto status = readFlowRunOptions(arguments)) return status;
    // Every path is checked before the first flow runs, so a mistyped last name is reported at
    // once instead of after the others have finished.
    for (const std::string& file : arguments.flowFiles) {
        // The overload with an error code does not throw. A path that cannot be examined counts as
        // no folder and goes on to unreadableFile, which supplies the reason.
        if (std::error_code ec; std::filesystem::is_directory(file, ec)) {
            // The tags from the command line are not passed, so a folder is not refused here
            // merely because they leave out its flows.
            if (platform::selectFlows({file}, {}, {}, {}).files.empty())
                return refuse("flow: " + file + ": a folder without flow files (*.yaml)");
            continue;
        }
        // A returned text is the reason for refusing; an empty optional lets the file through.
        if (auto why = platform::unreadableFile(file, platform::kLargestFlowFile))
            return refuse("flow: " + file + ": " + *why);
    }
    return std::nullopt;
}

} // namespace

int UIApplicationMain(int argc, char** argv, const char*, const char* delegateClassName) {
    CLI::App app{"Orvalo: a small wallet in a phone-sized window.", "orvalo"};
    // The two literals are joined by the preprocessor's neighbour rule, so ORVALO_VERSION has to
    // be a string literal.
    app.set_version_flag("--version", "orvalo " ORVALO_VERSION);
    // Has to come before any option or subcommand is added, because they copy these defaults when
    // they are created. With it, "--scale 1 --scale 2" means 2 instead of being an error.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    Arguments arguments;
    addWindowOptions(app, arguments);
    CLI::App* flow = addFlowCommand(app, arguments);
    // Audit has no options of its own. No subcommand is required either, and naming none leads to
    // the window at the end.
    CLI::App* audit = app.add_subcommand(
        "audit",
        "Walk every screen the app can reach headless and audit what a screen reader and the keyboard meet");
    CLI::App* monkey = addMonkeyCommand(app, arguments);
    // For the package's build, not a thing a user asks for: not in the help.
    CLI::App* bashCompletion =
        app.add_subcommand("bash-completion", "Print a bash completion for orvalo")->group("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version are "errors" that succeed.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        return refuse(usageMessage(e, app));
    }
    // Answered before settings and resources are touched, so printing the completion depends on
    // neither.
    if (bashCompletion->parsed()) {
        writeBashCompletion(std::cout, app, *flow);
        return 0;
    }
    // The test asks whether there is a status, not whether it is nonzero; the 0 from --list-steps
    // ends the program here as well.
    if (auto status = applyUserSettings(arguments)) return *status;
    if (flow->parsed())
        if (auto status = checkFlowFiles(arguments)) return *status;
    // The window has one observer, which both --inspect and --record would fill, so the pair is
    // refused. For flow runs both options are passed over.
    if (arguments.inspect && !flow->parsed()) {
        if (!arguments.recording.empty()) return refuse("--inspect: not with --record");
        arguments.window.observer = std::make_shared<platform::ViewInspector>(arguments.window.verbose);
    }
    if (!arguments.recording.empty() && !flow->parsed()) {
        std::string error;
        // The recorder starts from the time given with --now when there is one, else from the real
        // clock's present time.
        double wallStart = arguments.window.wallStart.value_or(platform::MonotonicClock().wallNow());
        arguments.window.observer = platform::FlowRecorder::create(arguments.recording, wallStart, error);
        // A null recorder means that creation failed, with the reason left in error.
        if (!arguments.window.observer) return refuse("--record: " + error);
    }

    // The folder must be set before prepareResources runs, or the preparation would go ahead
    // without it.
    if (monkey->parsed() && !arguments.monkeyResources.empty())
        platform::setResourceDirectory(arguments.monkeyResources);
    platform::prepareResources();
    if (monkey->parsed())
        return platform::runMonkey(delegateClassName, arguments.monkey, std::cout, std::cerr);
    if (audit->parsed()) return platform::runAccessibilityAudit(delegateClassName, std::cout, std::cerr);
    // By now checkFlowFiles has moved parameters and tags into arguments.flow, which the runner
    // receives along with the paths.
    if (flow->parsed())
        return platform::runFlowFiles(arguments.flowFiles, delegateClassName, std::cout, std::cerr,
                                      arguments.flow);
    return platform::runWindow(delegateClassName, arguments.window);
}

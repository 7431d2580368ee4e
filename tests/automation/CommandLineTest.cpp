// The command line speaks with one voice: every usage error is one "orvalo: …" line on the error
// output and status 2, whatever the parser underneath calls it; help reads as written, with
// examples; and a run says in a line how each flow went, then how the run went.

#include "run_program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Runs the program once per row of a table and holds each run to the same contract: it finishes,
// exits with 2, prints nothing on the normal output and one line on the error output. A new usage
// error is covered by adding a row.
TEST(CommandLine, EveryUsageErrorIsOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        // The exact error output, line break included. Null leaves the wording open, and the row
        // then checks just the shape of the line and the status.
        const char* says;
    };
    // The rows that test -e also give / as the path, so a path is present and the complaint is
    // about the parameter. Its errors appear under the long name, --env, whichever spelling was
    // used. /proc/self/fdinfo serves as a folder that exists on Linux and holds no *.yaml.
    const Case cases[] = {
        {{"--scale", "9"}, "orvalo: --scale: '9' is not a number from 0.25 to 8\n"},
        {{"--scale", "two"}, "orvalo: --scale: 'two' is not a number from 0.25 to 8\n"},
        {{"--scale"}, "orvalo: --scale needs a value\n"},
        {{"--bogus"}, "orvalo: unexpected argument --bogus (orvalo --help lists what it takes)\n"},
        {{"here", "there"}, "orvalo: unexpected arguments here there (orvalo --help lists what it takes)\n"},
        {{"--locale", "xx_QQ"}, "orvalo: --locale: 'xx_QQ' is not a locale (for example en_US or de_DE)\n"},
        {{"--time-zone", "Atlantis/Lost_City"}, nullptr},
        {{"--inspect", "--record", "session.yaml"}, "orvalo: --inspect: not with --record\n"},
        {{"--now", "yesterday"},
         "orvalo: --now: 'yesterday' is not an ISO date-time such as 2026-12-14T09:30\n"},
        {{"flow"}, "orvalo: flow: name the flow files to run, or --list-steps\n"},
        {{"flow", "nowhere.yaml"}, "orvalo: flow: nowhere.yaml: no such file\n"},
        {{"flow", "--junit"}, "orvalo: --junit needs a value\n"},
        {{"flow", "--bogus"}, "orvalo: unexpected argument --bogus (orvalo --help lists what it takes)\n"},
        {{"flow", "--list-steps", "tapOff"}, "orvalo: --list-steps: no step is called 'tapOff'\n"},
        {{"flow", "-e", "AMOUNT", "/"},
         "orvalo: --env: 'AMOUNT' is not NAME=VALUE (a name of letters, digits and _)\n"},
        {{"flow", "-e", "1A=2", "/"},
         "orvalo: --env: '1A=2' is not NAME=VALUE (a name of letters, digits and _)\n"},
        {{"flow", "--env", "=2", "/"},
         "orvalo: --env: '=2' is not NAME=VALUE (a name of letters, digits and _)\n"},
        {{"flow", "-e"}, "orvalo: --env needs a value\n"},
        {{"flow", "/proc/self/fdinfo"},
         "orvalo: flow: /proc/self/fdinfo: a folder without flow files (*.yaml)\n"},
        {{"flow", "--html"}, "orvalo: --html needs a value\n"},
        {{"flow", "--include-tags"}, "orvalo: --include-tags needs a value\n"},
        {{"monkey", "--events", "0"}, "orvalo: --events: '0' is not a whole number from 1 to 100000000\n"},
        {{"monkey", "--events", "1.5"},
         "orvalo: --events: '1.5' is not a whole number from 1 to 100000000\n"},
        {{"monkey", "--seed", "x"}, nullptr},
        {{"monkey", "--resources", "/nowhere"}, "orvalo: --resources: no such folder: /nowhere\n"},
        {{"--record", "/nowhere/session.yaml"},
         "orvalo: --record: /nowhere/session.yaml: cannot be written (no such folder)\n"},
        {{"--record", "/tmp"}, "orvalo: --record: /tmp: is a folder, not a file\n"},
    };
    // Used with regex_match, which must consume the whole output, so a second line, a missing
    // final line break or an empty message fails.
    const std::regex oneLine("orvalo: [^\n]+\n");
    for (const Case& c : cases) {
        ProgramRun run = runProgram(c.arguments);
        // Labels the row by its first two arguments; a row such as --bogus has just one, so the
        // second is looked up only when it exists.
        std::string what = c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : "");
        // Ends the test here, as the status and output of a run that did not finish prove nothing.
        ASSERT_TRUE(run.finished) << what;
        EXPECT_EQ(run.status, 2) << what << ": " << run.errors;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_TRUE(std::regex_match(run.errors, oneLine)) << what << ": " << run.errors;
        if (c.says) {
            EXPECT_EQ(run.errors, c.says) << what;
        }
    }
}

// Without a window nothing is recorded, and an earlier recording of the same name stays whole.
TEST(CommandLine, RecordingWithoutADisplayLeavesTheFileAsItWas) {
    // The process id keeps test processes running side by side apart. Whatever an earlier process
    // with the same id left behind is cleared first, because the count of entries below must be
    // exact.
    const fs::path folder = fs::temp_directory_path() / ("orvalo-record-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "session.yaml";
    const char* display = std::getenv("DISPLAY");
    // Copied because setenv and unsetenv may invalidate the pointer getenv returned. Afterwards
    // display serves only to tell a variable that was unset from one that was set but empty.
    const std::string saved = display ? display : "";
    // Two ways to be without a window: no display named, and one named that is expected not to
    // answer. The cast gives both list elements one type, which the range loop needs.
    for (const char* setting : {static_cast<const char*>(nullptr), ":4095"}) {
        SCOPED_TRACE(setting ? setting : "no DISPLAY");
        { std::ofstream(file) << "- wait: 1\n"; }
        // Changed in the test's own process before the program starts, so that the program
        // inherits it.
        if (setting)
            setenv("DISPLAY", setting, 1);
        else
            unsetenv("DISPLAY");
        ProgramRun run = runProgram({"--record", file.string()});
        ASSERT_TRUE(run.finished);
        // Status 1, not 2: the arguments were right and the run itself failed.
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find("orvalo: cannot open a window"), std::string::npos) << run.errors;
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "- wait: 1\n");
        // The one entry is session.yaml; a partial recording left beside it would make two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "nothing written beside it";
    }
    // The environment belongs to the whole test process, so later tests must find DISPLAY as it
    // was, unset included.
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    fs::remove_all(folder);
}

// What the help shows is what was written: no validator's name glued to a value's, no digits of
// a default's printing, and examples at the end.
TEST(CommandLine, HelpShowsOnlyWhatWasWritten) {
    // Catches a word glued to :FILE or :DIR, as in PATH:FILE, and a number printed with six
    // decimals, as in 0.250000.
    const std::regex artefact(R"([A-Za-z.]+:(FILE|DIR)\b|[0-9]\.[0-9]{6})");
    // The first list is spelled out as a vector to settle the element type for the other two.
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--help"}, {"flow", "--help"}, {"monkey", "--help"}}) {
        ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.status, 0) << arguments.front();
        EXPECT_EQ(run.errors, "") << arguments.front();
        EXPECT_FALSE(std::regex_search(run.out, artefact)) << run.out;
        EXPECT_NE(run.out.find("Usage: orvalo"), std::string::npos) << run.out;
        // The monkey help is not held to having examples; the other two must show a heading
        // followed by an indented orvalo command.
        if (arguments.front() != "monkey") {
            EXPECT_NE(run.out.find("\nExamples:\n  orvalo "), std::string::npos) << run.out;
        }
    }
    ProgramRun version = runProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output must be the name and three numbers, such as orvalo 1.2.3, on one line.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("orvalo [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

// Runs one flow three ways: with the default picture folder, which the summary must name; with
// --output, where the summary says nothing of pictures; and with --quiet, which prints nothing
// when the flow passes.
TEST(CommandLine, ARunSaysHowEachFlowWentThenHowItWentAndKeepsItsPicturesOutOfTheWorkingDirectory) {
    fs::path work = fs::temp_directory_path() / ("orvalo-command-line-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::path flow = work / "shot.yaml";
    // Two steps, of which just the wait takes time, so the expected line can state 2 steps and 0.1
    // s exactly.
    std::ofstream(flow) << "- wait: 0.1\n- screenshot: shots/home.png\n";
    fs::path previous = fs::current_path();
    // The working directory is shared by the whole process. It is changed before the runs, which
    // name the flow and the output folder relative to it, and restored before the folder is
    // deleted.
    fs::current_path(work);

    ProgramRun run = runProgram({"flow", "shot.yaml"});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::smatch match;
    // The captured group starts with a slash, so the summary must give the picture folder as an
    // absolute path; the checks below use it.
    ASSERT_TRUE(std::regex_match(
        run.out, match,
        std::regex(
            "shot\\.yaml: passed \\(2 steps, 0\\.1 s\\)\n1 passed, 0 failed; pictures in (/[^\n]+)\n")))
        << run.out;
    // A picture lands under the flow's name without its extension, then the path as the step wrote
    // it: shot.yaml and shots/home.png give shot/shots/home.png.
    EXPECT_TRUE(fs::exists(fs::path(match[1].str()) / "shot/shots/home.png"));
    EXPECT_FALSE(fs::exists(work / "shots")) << "nothing is written where the flow was run";
    // This folder lies outside the working folder, so removing that one at the end would leave it
    // behind.
    fs::remove_all(match[1].str());

    // A flow named twice is run and counted twice, and both runs write to pictures/shot.
    run = runProgram({"flow", "--output", "pictures", "shot.yaml", "shot.yaml"});
    EXPECT_EQ(run.out,
              "shot.yaml: passed (2 steps, 0.1 s)\nshot.yaml: passed (2 steps, 0.1 s)\n2 passed, 0 failed\n");
    EXPECT_TRUE(fs::exists(work / "pictures/shot/shots/home.png"));
    run = runProgram({"flow", "--quiet", "--output", "pictures", "shot.yaml"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");

    fs::current_path(previous);
    fs::remove_all(work);
}

// A folder runs the flows directly in it, in name order, less those another flow there runs; tags
// choose among them, and -e gives every flow a parameter.
TEST(CommandLine, AFolderRunsItsFlowsChosenByTheirTags) {
    fs::path work = fs::temp_directory_path() / ("orvalo-folder-" + std::to_string(getpid()));
    fs::create_directories(work / "flows/subflows");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the program reads it.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(work / name) << text;
    };
    // Three of these files count as flows of the folder: a_slow, b_smoke and d_plain. c_part is
    // run by b_smoke, e.yaml lies a folder deeper and notes.txt is no flow.
    write("flows/b_smoke.yaml", "tags: [smoke, keypad]\n---\n- runFlow: c_part.yaml\n");
    write("flows/c_part.yaml", "- assertScreen: DollerVC\n");
    // The screen's name comes from the header's env, so -e SCREEN=HomeVC overrides it and makes
    // this flow fail.
    write("flows/a_slow.yaml", "tags: slow\nenv: {SCREEN: DollerVC}\n---\n- assertScreen: \"${SCREEN}\"\n");
    write("flows/d_plain.yaml", "- runFlow: {file: subflows/e.yaml, env: {SCREEN: DollerVC}}\n");
    write("flows/subflows/e.yaml", "- assertScreen: \"${SCREEN}\"\n");
    write("flows/notes.txt", "not a flow\n");
    const std::string folder = (work / "flows").string();
    // The expected line for a flow that passed. A runFlow counts as a step besides those it runs,
    // so b_smoke and d_plain have 2 steps each.
    auto line = [&](const std::string& name, int steps) {
        return folder + "/" + name + ": passed (" + std::to_string(steps) +
               (steps == 1 ? " step" : " steps") + ", 0.0 s)\n";
    };
    // An excluded tag beats an included one: b_smoke carries keypad but also smoke, and is left
    // out. A flow without tags fails an include list and passes an exclude list. Leaving out all
    // three flows still exits with 0.
    const struct {
        std::vector<std::string> options;
        std::string out;
        int status = 0;
    } cases[] = {
        {{},
         line("a_slow.yaml", 1) + line("b_smoke.yaml", 2) + line("d_plain.yaml", 2) + "3 passed, 0 failed\n"},
        {{"--include-tags", "smoke"},
         line("b_smoke.yaml", 2) + "1 passed, 0 failed, 2 left out by their tags\n"},
        {{"--include-tags", "keypad,slow", "--exclude-tags", "smoke"},
         line("a_slow.yaml", 1) + "1 passed, 0 failed, 2 left out by their tags\n"},
        {{"--exclude-tags", "slow,other"},
         line("b_smoke.yaml", 2) + line("d_plain.yaml", 2) +
             "2 passed, 0 failed, 1 left out by their tags\n"},
        {{"-e", "SCREEN=HomeVC", "--include-tags", "slow"}, "", 1},
        {{"--include-tags", "none"}, "0 passed, 0 failed, 3 left out by their tags\n"},
    };
    for (const auto& c : cases) {
        // Naming an output folder keeps the changing "pictures in" part out of the summary, so the
        // output can be compared whole.
        std::vector<std::string> arguments{"flow", "--output", (work / "out").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(folder);
        ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.status, c.status) << run.errors;
        // The failing row checks its status alone; the run after the loop checks what such a
        // failure says.
        if (c.status == 0) {
            EXPECT_EQ(run.out, c.out) << run.errors;
        }
    }
    ProgramRun failing = runProgram({"flow", "-e", "SCREEN=HomeVC", "--include-tags", "slow", folder});
    EXPECT_EQ(failing.errors, folder + "/a_slow.yaml:4: assertScreen: expected HomeVC, found DollerVC\n");
    fs::remove_all(work);
}

} // namespace

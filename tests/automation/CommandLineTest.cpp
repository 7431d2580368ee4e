// The command line speaks with one voice: every usage error is one "orvalo: …" line on the error
// output and status 2, whatever the parser underneath calls it; help reads as written, with
// examples; and a run that passes says so in one line.

#include "run_program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace fs = std::filesystem;

namespace {

TEST(CommandLine, EveryUsageErrorIsOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {{"--scale", "9"}, "orvalo: --scale: '9' is not a number from 0.25 to 8\n"},
        {{"--scale", "two"}, "orvalo: --scale: 'two' is not a number from 0.25 to 8\n"},
        {{"--scale"}, "orvalo: --scale needs a value\n"},
        {{"--bogus"}, "orvalo: unexpected argument --bogus (orvalo --help lists what it takes)\n"},
        {{"here", "there"}, "orvalo: unexpected arguments here there (orvalo --help lists what it takes)\n"},
        {{"--locale", "xx_QQ"}, "orvalo: --locale: 'xx_QQ' is not a locale (for example en_US or de_DE)\n"},
        {{"--time-zone", "Atlantis/Lost_City"}, nullptr},
        {{"--now", "yesterday"},
         "orvalo: --now: 'yesterday' is not an ISO date-time such as 2026-12-14T09:30\n"},
        {{"flow"}, "orvalo: flow: name the flow files to run, or --list-steps\n"},
        {{"flow", "nowhere.yaml"}, "orvalo: flow: nowhere.yaml: no such file\n"},
        {{"flow", "--junit"}, "orvalo: --junit needs a value\n"},
        {{"flow", "--bogus"}, "orvalo: unexpected argument --bogus (orvalo --help lists what it takes)\n"},
        {{"flow", "--list-steps", "tapOff"}, "orvalo: --list-steps: no step is called 'tapOff'\n"},
        {{"monkey", "--events", "0"}, "orvalo: --events: '0' is not a whole number from 1 to 100000000\n"},
        {{"monkey", "--events", "1.5"},
         "orvalo: --events: '1.5' is not a whole number from 1 to 100000000\n"},
        {{"monkey", "--seed", "x"}, nullptr},
        {{"monkey", "--resources", "/nowhere"}, "orvalo: --resources: no such folder: /nowhere\n"},
        {{"--record", "/nowhere/session.yaml"},
         "orvalo: --record: /nowhere/session.yaml: cannot be written (no such folder)\n"},
        {{"--record", "/tmp"}, "orvalo: --record: /tmp: is a folder, not a file\n"},
    };
    const std::regex oneLine("orvalo: [^\n]+\n");
    for (const Case& c : cases) {
        ProgramRun run = runProgram(c.arguments);
        std::string what = c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : "");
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
    const fs::path folder = fs::temp_directory_path() / ("orvalo-record-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "session.yaml";
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    for (const char* setting : {static_cast<const char*>(nullptr), ":4095"}) {
        SCOPED_TRACE(setting ? setting : "no DISPLAY");
        { std::ofstream(file) << "- wait: 1\n"; }
        if (setting)
            setenv("DISPLAY", setting, 1);
        else
            unsetenv("DISPLAY");
        ProgramRun run = runProgram({"--record", file.string()});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find("orvalo: cannot open a window"), std::string::npos) << run.errors;
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "- wait: 1\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "nothing written beside it";
    }
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    fs::remove_all(folder);
}

// What the help shows is what was written: no validator's name glued to a value's, no digits of
// a default's printing, and examples at the end.
TEST(CommandLine, HelpShowsOnlyWhatWasWritten) {
    const std::regex artefact(R"([A-Za-z.]+:(FILE|DIR)\b|[0-9]\.[0-9]{6})");
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--help"}, {"flow", "--help"}, {"monkey", "--help"}}) {
        ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.status, 0) << arguments.front();
        EXPECT_EQ(run.errors, "") << arguments.front();
        EXPECT_FALSE(std::regex_search(run.out, artefact)) << run.out;
        EXPECT_NE(run.out.find("Usage: orvalo"), std::string::npos) << run.out;
        if (arguments.front() != "monkey") {
            EXPECT_NE(run.out.find("\nExamples:\n  orvalo "), std::string::npos) << run.out;
        }
    }
    ProgramRun version = runProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("orvalo [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

TEST(CommandLine, APassingRunSaysSoInOneLineAndKeepsItsPicturesOutOfTheWorkingDirectory) {
    fs::path work = fs::temp_directory_path() / ("orvalo-command-line-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::path flow = work / "shot.yaml";
    std::ofstream(flow) << "- wait: 0.1\n- screenshot: shots/home.png\n";
    fs::path previous = fs::current_path();
    fs::current_path(work);

    ProgramRun run = runProgram({"flow", "shot.yaml"});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, std::regex("shot\\.yaml: passed; pictures in (/[^\n]+)\n")))
        << run.out;
    EXPECT_TRUE(fs::exists(fs::path(match[1].str()) / "shot/shots/home.png"));
    EXPECT_FALSE(fs::exists(work / "shots")) << "nothing is written where the flow was run";
    fs::remove_all(match[1].str());

    run = runProgram({"flow", "--output", "pictures", "shot.yaml", "shot.yaml"});
    EXPECT_EQ(run.out, "2 passed, 0 failed\n");
    EXPECT_TRUE(fs::exists(work / "pictures/shot/shots/home.png"));

    fs::current_path(previous);
    fs::remove_all(work);
}

} // namespace

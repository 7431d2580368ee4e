#pragma once

// Flows: YAML files that drive the app headless, step by step, as a person would.
//
//   locale: en_US            optional header
//   timeZone: America/New_York
//   now: 2026-12-14T09:30:00
//   seed: 7
//   tags: [smoke, notes]
//   env: {TITLE: "Shopping"}
//   ---
//   - tapOn: {id: "saveTapped:"}
//   - wait: 0.5
//   - assertText: {id: titleLabel, text: "Saved ${TITLE}"}
//
// A file without a header is just the list of steps. Every step's argument is checked when the
// file is read (FlowSteps.h holds the steps), and sub-flows (runFlow) and repeated commands
// (repeat) are read with it, so a bad flow fails before the app starts. Parameters (${NAME}) are
// put in as each step is read: the header's env, with the command line's over them, and what a
// runFlow passes to its sub-flow over its caller's.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <yaml-cpp/yaml.h>

namespace platform {

struct StepDefinition;

struct FlowStep {
    const StepDefinition* definition = nullptr;
    std::string name;
    YAML::Node argument;
    std::filesystem::path file; // the file the step is written in
    int line = 0;
    // What a repeat repeats, or the steps of the sub-flow a runFlow runs.
    std::vector<FlowStep> steps;

    // "FILE:LINE"
    std::string where() const;
};

struct Flow {
    std::filesystem::path path;
    std::optional<std::string> locale;
    int localeLine = 0;
    std::optional<std::string> timeZone;
    int timeZoneLine = 0;
    std::optional<std::string> now; // ISO date-time, read in the flow's time zone
    int nowLine = 0;
    // Seeds the random source, so that what it drives (such as colours) is the same every run.
    std::optional<std::uint64_t> seed;
    int seedLine = 0;
    // Words that choose flows for a run (--include-tags, --exclude-tags).
    std::vector<std::string> tags;
    // The parameters the steps' ${NAME} take: the header's env, with the run's over them.
    std::map<std::string, std::string> env;
    std::vector<FlowStep> steps;
};

// What a run sets for every flow it reads.
struct FlowReadOptions {
    // Parameters that take the place of the header's env values of the same name (orvalo flow -e).
    std::map<std::string, std::string> parameters;
};

// How deeply repeats and sub-flows may nest, and how many steps a flow may run in all once its
// repeats and sub-flows are counted out: a flow is a script for a person's minutes, not a loop.
inline constexpr int kMaximumFlowNesting = 16;
inline constexpr long kMaximumFlowSteps = 1'000'000;
// The largest flow file read, sub-flows each on their own: four times the largest texts a flow
// types or pastes in tests, small enough that the YAML library reads it within a second.
inline constexpr std::uintmax_t kLargestFlowFile = 4 * 1024 * 1024;
// How many YAML values (keys, texts, numbers, lists and maps) one flow file may hold, sub-flows
// each on their own: some 20,000 steps, more than a long recording or a monkey's shrunk run holds.
// A file that holds more is refused as soon as the count passes, before any of it is kept; one at
// the limit is kept in some 50 MB.
inline constexpr long kMaximumFlowValues = 100'000;

// A text as a flow file writes it: YAML double-quoted, with escapes for what needs them.
std::string yamlQuoted(std::string_view text);
// A name from a flow (a key, a step's name, an outlet) as a message shows it, on one line: line
// breaks and other control characters written as escapes.
std::string oneLine(std::string_view text);

// Parses a flow file; on failure returns nothing and sets error to "FILE:LINE: what is wrong".
std::optional<Flow> parseFlow(const std::filesystem::path& path, std::string& error,
                              const FlowReadOptions& options = {});
std::optional<Flow> parseFlowText(const std::string& text, const std::filesystem::path& path,
                                  std::string& error, const FlowReadOptions& options = {});

// The header of a flow: locale, timeZone, now, seed, tags and env. False, with error set to
// "FILE:LINE: what is wrong", when the header is not one (FlowHeader.cpp).
bool readFlowHeader(const YAML::Node& node, Flow& flow, std::string& error);
// Whether a parameter's name is one: a letter or "_", then letters, digits and "_".
bool isParameterName(std::string_view name);
// The node with every ${NAME} in its texts replaced by the parameter's value, leaving the value of
// the key skipped as it is (a list of steps, read with parameters of its own); the node itself when
// it names no parameter. Nothing, with error naming the first unknown parameter, when one is not
// in env.
std::optional<YAML::Node> withParameters(const YAML::Node& node,
                                         const std::map<std::string, std::string>& env, const char* skipped,
                                         std::string& error);

} // namespace platform

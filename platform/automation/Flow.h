#pragma once

// Flows: YAML files that drive the app headless, step by step, as a person would.
//
//   locale: en_US            optional header
//   timeZone: America/New_York
//   now: 2026-12-14T09:30:00
//   seed: 7
//   ---
//   - tapOn: {id: "addCashBtnAction:"}
//   - wait: 0.5
//   - assertText: {id: lblAmmount, text: "You added $25 to your Orvalo"}
//
// A file without a header is just the list of steps. Every step's argument is checked when the
// file is read (FlowSteps.h holds the steps), and sub-flows (runFlow) and repeated commands
// (repeat) are read with it, so a bad flow fails before the app starts.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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
    std::vector<FlowStep> steps;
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
std::optional<Flow> parseFlow(const std::filesystem::path& path, std::string& error);
std::optional<Flow> parseFlowText(const std::string& text, const std::filesystem::path& path,
                                  std::string& error);

} // namespace platform

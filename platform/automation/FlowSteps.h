#pragma once

// The steps a flow can take, as one table: each step's name, how its argument is written, what
// it does, how its argument is checked when the flow is read, and the runner's method that
// performs it. The parser, the runner, `orvalo flow --list-steps` and the README's reference
// all read this table.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <yaml-cpp/yaml.h>

namespace platform {

class FlowRunner;
struct FlowStep;

struct StepDefinition {
    // What a step holds besides its own argument.
    enum class Nested { None, Commands, File };

    const char* name;
    const char* argument; // how the argument is written, such as "{…SELECTOR, value: V}"
    const char* help;
    // Checks the argument when the flow is read: an empty text when it is fine, else what is wrong.
    std::string (*check)(const YAML::Node& argument);
    // Performs the step: an empty text when it passed, else what failed.
    std::string (FlowRunner::*run)(const FlowStep& step);
    // A repeat's commands are read as steps, a runFlow's file as a sub-flow.
    Nested nested = Nested::None;
};

// The line of a flow's file that a node begins on, counted from 1.
inline int lineOf(const YAML::Node& node) {
    return node.Mark().line + 1;
}

// What the steps that move a finger take, which a recording must keep within: the longest drag
// in points, the longest press in seconds, and the frames a drag moves in.
inline constexpr double kLongestDrag = 2000;
inline constexpr double kLongestPress = 60;
inline constexpr int kDragMoves = 12;
inline constexpr double kFrame = 1.0 / 60;

std::span<const StepDefinition> flowSteps();
const StepDefinition* findFlowStep(std::string_view name);
// The one name of names close enough to name to be what was meant (a letter or two wrong, missing,
// extra or swapped, or another case); nothing when none is, or when two are as close.
std::optional<std::string> closestName(std::string_view name, std::span<const std::string_view> names);

// The step reference as a Markdown table, one row per step (or per step named in only), in the
// table's order.
void writeStepReference(std::ostream& out, const std::vector<std::string>& only = {});

} // namespace platform

#pragma once

// What the flow step table and the runner share about steps' arguments: how they are read and
// the ranges they may take. Every argument has been checked against these when the flow was
// read, so the runner's readings only fall back where a key is optional.

#include "platform/automation/Flow.h"
#include "platform/automation/FlowSteps.h"

#include <cmath>
#include <optional>
#include <string>
#include <yaml-cpp/yaml.h>

namespace platform::flow_arguments {

inline std::optional<double> readNumber(const YAML::Node& node) {
    if (!node || !node.IsScalar()) return std::nullopt;
    try {
        double value = node.as<double>();
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

inline std::optional<long> readWhole(const YAML::Node& node) {
    if (!node || !node.IsScalar()) return std::nullopt;
    try {
        return node.as<long>();
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

inline bool isNothing(const YAML::Node& node) {
    return !node || node.IsNull() || (node.IsMap() && node.size() == 0);
}

// scrollUntilVisible's direction: down (true) or up (false), in either case; nothing for others.
inline std::optional<bool> scrollsDown(const YAML::Node& node) {
    if (!node) return true;
    if (!node.IsScalar()) return std::nullopt;
    if (node.Scalar() == "down" || node.Scalar() == "DOWN") return true;
    if (node.Scalar() == "up" || node.Scalar() == "UP") return false;
    return std::nullopt;
}

inline std::string inQuotes(const std::string& text) {
    return yamlQuoted(text);
}

inline constexpr long kMostBackspaces = 100'000;
inline constexpr double kMostSeconds = 1e300;
inline constexpr double kLowestScale = 0.25, kHighestScale = 4;
inline constexpr double kDefaultDragDistance = 200;
inline constexpr double kDefaultPress = 1.0;
inline constexpr long kMostRepeats = 100'000;
// How long waitUntil and scrollUntilVisible wait by default, and at most.
inline constexpr double kDefaultTimeout = 10, kLongestTimeout = 3600;

} // namespace platform::flow_arguments

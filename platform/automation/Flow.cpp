#include "platform/automation/Flow.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {

const std::vector<std::string>& flowStepNames() {
    static const std::vector<std::string> names = {
        "tapOn",      "tapBackground", "inputText",     "eraseText",        "setSlider",  "selectTab",
        "wait",       "assertScreen",  "assertVisible", "assertNotVisible", "assertText", "assertTabImages",
        "screenshot", "dump",
    };
    return names;
}

namespace {

int lineOf(const YAML::Node& node) {
    return node.Mark().line + 1;
}

std::string where(const std::filesystem::path& path, int line) {
    return path.string() + ":" + std::to_string(line);
}

bool parseHeader(const YAML::Node& header, Flow& flow, std::string& error) {
    if (header.IsNull()) return true;
    if (!header.IsMap()) {
        error =
            where(flow.path, lineOf(header)) + ": the header must be a map of locale, timeZone, now and seed";
        return false;
    }
    for (auto entry : header) {
        std::string key = entry.first.as<std::string>();
        const YAML::Node& value = entry.second;
        if (!value.IsScalar()) {
            error = where(flow.path, lineOf(entry.first)) + ": " + key + " must be a plain value";
            return false;
        }
        if (key == "locale") {
            flow.locale = value.Scalar();
            flow.localeLine = lineOf(entry.first);
        } else if (key == "timeZone") {
            flow.timeZone = value.Scalar();
            flow.timeZoneLine = lineOf(entry.first);
        } else if (key == "now") {
            flow.now = value.Scalar();
            flow.nowLine = lineOf(entry.first);
        } else if (key == "seed") {
            flow.seedLine = lineOf(entry.first);
            try {
                flow.seed = value.as<std::uint64_t>();
            } catch (const YAML::Exception&) {
                error = where(flow.path, flow.seedLine) + ": seed must be a whole number from 0 to 2^64 - 1";
                return false;
            }
        } else {
            error = where(flow.path, lineOf(entry.first)) + ": unknown header key '" + key +
                    "' (expected locale, timeZone, now or seed)";
            return false;
        }
    }
    return true;
}

bool parseSteps(const YAML::Node& steps, Flow& flow, std::string& error) {
    if (steps.IsNull()) return true;
    if (!steps.IsSequence()) {
        error = where(flow.path, lineOf(steps)) + ": the steps must be a list";
        return false;
    }
    const auto& known = flowStepNames();
    for (const YAML::Node& item : steps) {
        FlowStep step;
        step.line = lineOf(item);
        if (item.IsScalar()) {
            step.name = item.Scalar(); // a step without argument, such as "- dump"
        } else if (item.IsMap() && item.size() == 1) {
            auto entry = *item.begin();
            step.name = entry.first.as<std::string>();
            step.argument = entry.second;
        } else {
            error = where(flow.path, step.line) + ": each step is one 'name: argument' entry";
            return false;
        }
        if (std::find(known.begin(), known.end(), step.name) == known.end()) {
            error = where(flow.path, step.line) + ": " + step.name + ": unknown step";
            return false;
        }
        flow.steps.push_back(std::move(step));
    }
    return true;
}

} // namespace

std::optional<Flow> parseFlowText(const std::string& text, const std::filesystem::path& path,
                                  std::string& error) {
    Flow flow;
    flow.path = path;
    std::vector<YAML::Node> documents;
    try {
        documents = YAML::LoadAll(text);
    } catch (const YAML::Exception& e) {
        error = where(path, e.mark.line + 1) + ": malformed YAML: " + e.msg;
        return std::nullopt;
    }
    // A file that starts with "---" has no header, so its one document is the steps.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (line.compare(first, 3, "---") == 0) documents.insert(documents.begin(), YAML::Node());
        break;
    }
    bool ok = true;
    if (documents.size() == 1) {
        // Only steps, or only a header ending in "---" with no steps.
        ok = documents[0].IsMap() ? parseHeader(documents[0], flow, error)
                                  : parseSteps(documents[0], flow, error);
    } else if (documents.size() == 2) {
        ok = parseHeader(documents[0], flow, error) && parseSteps(documents[1], flow, error);
    } else if (documents.size() > 2) {
        error = where(path, lineOf(documents[2])) +
                ": a flow holds a header, '---' and a list of steps; found another document";
        ok = false;
    }
    if (!ok) return std::nullopt;
    return flow;
}

std::optional<Flow> parseFlow(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be opened";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseFlowText(text.str(), path, error);
}

} // namespace platform

#pragma once

// What a flow's run says about itself, for the run's lines and reports: how many steps ran, how
// long they took on the virtual clock, what failed, the files it read and, when the run keeps
// them, each step with the pictures it wrote. A flow runs in a process of its own, which hands its report to
// the run as lines of text (encode, decode).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FlowStep;

struct FlowPicture {
    std::string kind; // "screenshot", "reference", "expected", "actual" or "difference"
    std::filesystem::path path;
};

struct FlowStepRecord {
    enum class Status { Passed, Failed, Skipped };

    int depth = 0; // inside how many repeats and sub-flows
    std::string where;
    std::string name;
    std::string argument; // as a flow writes it, on one line, cut short when long
    Status status = Status::Passed;
    double seconds = 0; // on the virtual clock
    std::vector<FlowPicture> pictures;
};

// "passed", "failed" or "skipped", as the reports write a step's status.
const char* statusName(FlowStepRecord::Status status);

// How many steps a report keeps of one flow; a repeat may run a million.
inline constexpr long kMostStepRecords = 5000;

class FlowReport {
public:
    long steps = 0;      // steps run, those inside repeats and sub-flows included
    double seconds = 0;  // the virtual time the flow took
    std::string failure; // "FILE:LINE: STEP: what failed", or nothing
    bool keepsSteps = false;
    std::vector<FlowStepRecord> records; // when kept, in the order the steps began
    long stepsLeftOut = 0;               // records past kMostStepRecords
    // The files the flow and its app read or looked for (the flow, its sub-flows, resource
    // files); nothing when its process stopped before it said.
    std::optional<std::vector<std::filesystem::path>> filesRead;

    // What the runner tells as it runs.
    void stepBegan(const FlowStep& step, int depth);
    void stepEnded(FlowStepRecord::Status status, double seconds);
    void picture(const std::string& kind, const std::filesystem::path& path);

    std::string encode() const;
    static FlowReport decode(std::string_view text);

private:
    std::vector<long> m_open; // the records of the steps running, -1 for those not kept
};

} // namespace platform

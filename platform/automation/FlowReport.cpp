/*
 * Keeps the record of a flow's steps as they run and turns it into lines of tab-separated fields
 * and back, so that one process can hand it to another. A stack of record indexes pairs each
 * step's end, and the pictures written during it, with the step that began last, which is how
 * nested steps stay apart. The reading side mirrors the writing side: a picture line belongs to
 * the step line before it, so the order of lines matters, and a new kind of line has to be added
 * to both.
 */
#include "platform/automation/FlowReport.h"

#include "platform/automation/Flow.h"

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

constexpr std::size_t kLongestArgument = 160;

// A field of a line: tabs, line breaks and backslashes escaped.
std::string field(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The inverse of field(): splits at bare tabs and undoes the escapes. The result starts with one
// empty field, so even an empty line has a first field to read as its key.
std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            char next = line[++i];
            // Any character other than t or n stands for itself after a backslash, which is how a
            // doubled backslash becomes a single one.
            out.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out.back() += c;
        }
    }
    return out;
}

// A name that is not recognised reads as passed.
FlowStepRecord::Status statusNamed(const std::string& name) {
    if (name == "failed") return FlowStepRecord::Status::Failed;
    if (name == "skipped") return FlowStepRecord::Status::Skipped;
    return FlowStepRecord::Status::Passed;
}

std::string argumentText(const YAML::Node& argument) {
    if (!argument || argument.IsNull()) return {};
    YAML::Emitter out;
    // Flow style keeps maps and lists in braces and brackets rather than spread over indented
    // lines.
    out.SetMapFormat(YAML::Flow);
    out.SetSeqFormat(YAML::Flow);
    out << argument;
    std::string text = oneLine(out.c_str());
    if (text.size() > kLongestArgument) text = text.substr(0, kLongestArgument) + "…";
    return text;
}

} // namespace

const char* statusName(FlowStepRecord::Status status) {
    switch (status) {
    case FlowStepRecord::Status::Passed:
        return "passed";
    case FlowStepRecord::Status::Failed:
        return "failed";
    case FlowStepRecord::Status::Skipped:
        return "skipped";
    }
    return "passed";
}

// Every step pushes one entry, -1 when it has no record, because stepEnded pops one entry each
// time. With 5000 records kept, the next step still raises steps and also stepsLeftOut.
void FlowReport::stepBegan(const FlowStep& step, int depth) {
    ++steps;
    if (!keepsSteps || static_cast<long>(records.size()) >= kMostStepRecords) {
        if (keepsSteps) ++stepsLeftOut;
        m_open.push_back(-1);
        return;
    }
    FlowStepRecord record;
    record.depth = depth;
    record.where = step.where();
    record.name = step.name;
    record.argument = argumentText(step.argument);
    // An index, not a pointer: steps nested in this one append to records before it ends, and that
    // may move the vector's elements.
    m_open.push_back(static_cast<long>(records.size()));
    records.push_back(std::move(record));
}

void FlowReport::stepEnded(FlowStepRecord::Status status, double elapsed) {
    if (m_open.empty()) return;
    long index = m_open.back();
    m_open.pop_back();
    if (index < 0) return;
    records[static_cast<std::size_t>(index)].status = status;
    records[static_cast<std::size_t>(index)].seconds = elapsed;
}

// The picture goes to the innermost running step, and is dropped when that step has no record.
void FlowReport::picture(const std::string& kind, const std::filesystem::path& path) {
    if (m_open.empty() || m_open.back() < 0) return;
    records[static_cast<std::size_t>(m_open.back())].pictures.push_back({kind, path});
}

std::string FlowReport::encode() const {
    std::ostringstream out;
    // Seventeen significant digits are enough for a double to read back as the same value.
    out.precision(17);
    out << "steps\t" << steps << "\nseconds\t" << seconds << "\nleft-out\t" << stepsLeftOut << "\n";
    for (const FlowStepRecord& record : records) {
        out << "step\t" << record.depth << "\t" << statusName(record.status) << "\t" << record.seconds << "\t"
            << field(record.where) << "\t" << field(record.name) << "\t" << field(record.argument) << "\n";
        for (const FlowPicture& picture : record.pictures)
            out << "picture\t" << field(picture.kind) << "\t" << field(picture.path.string()) << "\n";
    }
    if (!failure.empty()) out << "failure\t" << field(failure) << "\n";
    // Written even when the list is empty, so that decode can tell "read no files" from "never
    // said".
    if (filesRead) {
        out << "read";
        for (const std::filesystem::path& file : *filesRead)
            out << "\t" << field(file.string());
        out << "\n";
    }
    return out.str();
}

// Lines with an unknown key or an unexpected number of fields are passed over, and what they would
// have set keeps its default.
FlowReport FlowReport::decode(std::string_view text) {
    FlowReport report;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::vector<std::string> line = fields(text.substr(start, end - start));
        start = end + 1;
        const std::string& key = line[0];
        if (key == "steps" && line.size() == 2) {
            report.steps = std::strtol(line[1].c_str(), nullptr, 10);
        } else if (key == "seconds" && line.size() == 2) {
            report.seconds = std::strtod(line[1].c_str(), nullptr);
        } else if (key == "left-out" && line.size() == 2) {
            report.stepsLeftOut = std::strtol(line[1].c_str(), nullptr, 10);
        } else if (key == "failure" && line.size() == 2) {
            report.failure = line[1];
        } else if (key == "step" && line.size() == 7) {
            // encode writes no line for this flag; the presence of a step line implies it.
            report.keepsSteps = true;
            report.records.push_back({static_cast<int>(std::strtol(line[1].c_str(), nullptr, 10)),
                                      line[4],
                                      line[5],
                                      line[6],
                                      statusNamed(line[2]),
                                      std::strtod(line[3].c_str(), nullptr),
                                      {}});
        } else if (key == "read") {
            report.filesRead.emplace(line.begin() + 1, line.end());
        } else if (key == "picture" && line.size() == 3 && !report.records.empty()) {
            report.records.back().pictures.push_back({line[1], line[2]});
        }
    }
    return report;
}

} // namespace platform

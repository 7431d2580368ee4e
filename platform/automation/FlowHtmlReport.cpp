/*
 * Writes the results of a run as one HTML page that needs no other file, as its style and pictures
 * are inside it. writeHtmlReport writes the head and the counts, then each flow in turn with its
 * badge, times and message, followed by a table of its steps with their pictures below them. The
 * output goes straight to the stream from top to bottom, so the calls have to keep the order of
 * the page. Names, arguments, paths and messages are escaped on their way in. Failures of the
 * stream aren't looked at here and are left to the caller.
 */
#include "platform/automation/FlowHtmlReport.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

namespace platform {

namespace {

// The selectors for passed, failed and stopped match the words outcomeName gives, and those on tr
// match the words of statusName. A word changed there without its rule here loses its colour.
constexpr const char* kStyle = R"(
body { font: 14px/1.4 sans-serif; margin: 2em; color: #1c1c1e; }
h1 { font-size: 1.6em; }
h2 { font-size: 1.15em; margin-top: 2em; }
.badge { display: inline-block; padding: 0 0.5em; border-radius: 4px; color: #fff; margin-right: 0.5em; }
.passed .badge { background: #2e7d32; }
.failed .badge, .stopped .badge { background: #c62828; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: 2px 8px; border-bottom: 1px solid #e0e0e0; vertical-align: top; }
td.seconds { text-align: right; font-variant-numeric: tabular-nums; }
tr.failed td { background: #ffebee; }
tr.skipped td { color: #8e8e93; }
pre.failure { background: #ffebee; padding: 0.5em; white-space: pre-wrap; }
code { font-size: 0.95em; }
div.picture { display: inline-block; margin: 4px 12px 4px 0; vertical-align: top; }
div.picture img { max-width: 260px; border: 1px solid #c7c7cc; }
)";

// HTML5 reads a carriage return in text as a line break, but refuses one written as a character
// reference, so the page has line feeds alone.
std::string escaped(std::string_view text) {
    // Both "a\r\nb" and "a\rb" become "a\nb": a return before a line feed is dropped, and any
    // other turns into one. This has to happen before xmlEscaped sees the text.
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r')
            lines += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            lines += '\n';
    return xmlEscaped(lines);
}

std::string hundredths(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The word is both the text of the badge and the class the style goes by. A crashed flow is called
// stopped, as in the line the run prints for it.
const char* outcomeName(FlowResult::Outcome outcome) {
    switch (outcome) {
    case FlowResult::Outcome::Passed:
        return "passed";
    case FlowResult::Outcome::Failed:
        return "failed";
    case FlowResult::Outcome::Crashed:
        return "stopped";
    }
    return "passed";
}

// Puts the picture's bytes into the page as base64, so the page still shows it once the file has
// gone. A file that is missing or empty leaves a note in its place, with the caption still naming
// the path.
void writePicture(std::ostream& out, const FlowPicture& picture) {
    std::ifstream file(picture.path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string caption = escaped(picture.kind + ": " + picture.path.string());
    out << "<div class=\"picture\">";
    if (file && !bytes.str().empty())
        out << "<img alt=\"" << caption << "\" src=\"data:image/png;base64," << base64(bytes.str()) << "\"/>";
    else
        out << "<p>(cannot be read)</p>";
    out << "<p>" << caption << "</p></div>";
}

void writeSteps(std::ostream& out, const FlowReport& report) {
    out << "<table>\n<thead><tr><th scope=\"col\">where</th><th scope=\"col\">step</th>"
           "<th scope=\"col\">argument</th><th scope=\"col\">result</th><th scope=\"col\">virtual s</th>"
           "</tr></thead>\n<tbody>\n";
    for (const FlowStepRecord& record : report.records) {
        const char* status = statusName(record.status);
        // The indent shows how deep a step is nested: depth 0 gives 8 pixels and depth 2 gives 8 +
        // 32 = 40.
        out << "<tr class=\"" << status << "\"><td>" << escaped(record.where)
            << "</td><td style=\"padding-left: " << 8 + 16 * record.depth << "px\">" << escaped(record.name)
            << "</td><td><code>" << escaped(record.argument) << "</code></td><td>" << status
            << "</td><td class=\"seconds\">" << hundredths(record.seconds) << "</td></tr>\n";
        if (record.pictures.empty()) continue;
        // The pictures get a row of their own under the step. Its colspan is the number of columns
        // in the head, so a new column changes it here and in the row for steps left out.
        out << "<tr class=\"pictures\"><td colspan=\"5\">";
        for (const FlowPicture& picture : record.pictures)
            writePicture(out, picture);
        out << "</td></tr>\n";
    }
    // The table can hold fewer steps than the flow ran, and this row says how many are missing
    // from it.
    if (report.stepsLeftOut)
        out << "<tr><td colspan=\"5\">… and " << report.stepsLeftOut << " more steps</td></tr>\n";
    out << "</tbody>\n</table>\n";
}

// The number keeps the id unique even when the same file was run twice.
void writeFlow(std::ostream& out, const FlowResult& result, std::size_t number) {
    const char* outcome = outcomeName(result.outcome);
    out << "<div class=\"flow " << outcome << "\" id=\"flow-" << number << "\">\n<h2><span class=\"badge\">"
        << outcome << "</span>" << escaped(result.file.string()) << "</h2>\n<p>" << result.report.steps
        << (result.report.steps == 1 ? " step, " : " steps, ") << hundredths(result.report.seconds)
        << " s on the virtual clock (" << hundredths(result.seconds) << " s of real time)</p>\n";
    if (!result.message.empty()) out << "<pre class=\"failure\">" << escaped(result.message) << "</pre>\n";
    // A flow whose process could not be started has a message but no records, and so gets no
    // table.
    if (!result.report.records.empty()) writeSteps(out, result.report);
    out << "</div>\n";
}

} // namespace

std::string base64(std::string_view bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The length is rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make 24 bits, written as four digits of 6 bits each. With one or two bytes
        // left the missing bits are zero and "=" fills the places, so "Ma" gives "TWE=". The casts
        // to unsigned char stop a byte above 127 from extending its sign over the rest of the
        // group.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

void writeHtmlReport(std::ostream& out, const std::vector<FlowResult>& results) {
    // Crashed flows count as failed: three results with one crashed give "2 passed, 1 failed".
    long failed = 0;
    for (const FlowResult& result : results)
        failed += result.outcome != FlowResult::Outcome::Passed;
    std::string summary = std::to_string(static_cast<long>(results.size()) - failed) + " passed, " +
                          std::to_string(failed) + " failed";
    out << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
           "<meta charset=\"utf-8\"/>\n<title>Orvalo flows: "
        << summary << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<h1>Orvalo flows</h1>\n<p>"
        << summary << "</p>\n";
    for (std::size_t i = 0; i < results.size(); ++i)
        writeFlow(out, results[i], i + 1);
    out << "</body>\n</html>\n";
}

} // namespace platform

/*
 * Turns the results of a run of flows into JUnit XML, and escapes text for markup. The report is
 * written in two passes over the results: the first adds up the counts and the time, which the
 * opening tags need, and the second writes a test case for each flow. File names, messages and the
 * host name go through the escaping, which first makes the text well-formed UTF-8 and then handles
 * it one code point at a time.
 */
#include "platform/automation/JUnitReport.h"

#include "platform/foundation/text_units.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <unistd.h>

namespace platform {

namespace {

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

std::string hostname() {
    char name[256] = {};
    // The last byte is kept out of the call and stays zero, so a name cut short still ends. A
    // failed call or an empty name gives "localhost".
    if (gethostname(name, sizeof name - 1) != 0 || !*name) return "localhost";
    return name;
}

} // namespace

namespace {

// Whether a code point may not stand in a page's text: XML 1.0 forbids the control characters
// below U+0020 but tab and line breaks, and U+FFFE and U+FFFF; HTML5 refuses, besides, the
// controls from U+007F to U+009F and every noncharacter.
bool refusedInMarkup(char32_t c) {
    if (c < 0x20) return c != '\t' && c != '\n' && c != '\r';
    if (c >= 0x7F && c <= 0x9F) return true;
    if (c >= 0xFDD0 && c <= 0xFDEF) return true;
    // Masking off the lowest bit and the plane matches the last two code points of every plane:
    // U+1FFFE and U+1FFFF both give 0xFFFE.
    return (c & 0xFFFE) == 0xFFFE;
}

} // namespace

std::string xmlEscaped(std::string_view text) {
    const std::string wellFormed = wellFormedUTF8(std::string(text));
    const std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(wellFormed.size());
    for (std::size_t i = 0; i < wellFormed.size();) {
        auto lead = static_cast<unsigned char>(wellFormed[i]);
        // The lead byte tells the length, and the shifted mask keeps its payload bits. For E2 82
        // AC the length is 3 and the mask 0x0F, so c goes from 0x2 to 0x82 to 0x20AC. Reading the
        // following bytes without a bounds check relies on the text being well-formed.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(wellFormed[i + k]) & 0x3F);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            // Written as a reference because an XML parser turns a literal line break or tab in an
            // attribute into a space.
            out += "&#10;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (refusedInMarkup(c))
                out += replacement;
            else
                out.append(wellFormed, i, length);
        }
        i += length;
    }
    return out;
}

void writeJUnitReport(std::ostream& out, const std::vector<FlowResult>& results) {
    int failures = 0, errors = 0;
    double total = 0;
    for (const FlowResult& result : results) {
        // A comparison adds 0 or 1. One passed, one failed and one crashed flow give tests 3,
        // failures 1, errors 1.
        failures += result.outcome == FlowResult::Outcome::Failed;
        errors += result.outcome == FlowResult::Outcome::Crashed;
        total += result.seconds;
    }
    std::string counts = "tests=\"" + std::to_string(results.size()) + "\" failures=\"" +
                         std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\"";
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<testsuites name=\"orvalo flows\" " << counts << " time=\"" << seconds(total) << "\">\n";
    out << "  <testsuite name=\"orvalo flows\" " << counts << " skipped=\"0\" time=\"" << seconds(total)
        << "\" timestamp=\"" << timestamp() << "\" hostname=\"" << xmlEscaped(hostname()) << "\">\n";
    for (const FlowResult& result : results) {
        std::string name = xmlEscaped(result.file.stem().string());
        out << "    <testcase name=\"" << name << "\" classname=\"flows." << name << "\" file=\""
            << xmlEscaped(result.file.string()) << "\" time=\"" << seconds(result.seconds) << "\"";
        if (result.outcome == FlowResult::Outcome::Passed) {
            out << "/>\n";
            continue;
        }
        // Passed flows have already been dealt with, so anything not Failed here is Crashed.
        const char* element = result.outcome == FlowResult::Outcome::Failed ? "failure" : "error";
        const char* type = result.outcome == FlowResult::Outcome::Failed ? "FlowFailure" : "AppStopped";
        std::string message = xmlEscaped(result.message);
        out << ">\n      <" << element << " message=\"" << message << "\" type=\"" << type << "\">" << message
            << "</" << element << ">\n    </testcase>\n";
    }
    out << "  </testsuite>\n</testsuites>\n";
}

} // namespace platform

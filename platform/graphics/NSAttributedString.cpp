/*
 * Holds a UTF-8 string and a list of attribute runs over its bytes, sorted and disjoint; bytes
 * without attributes belong to no run. The constructor, the UTF-16 variant and append all go
 * through addAttributes, which rebuilds the whole list, while replaceCharacters cuts and shifts
 * the runs itself. Both join touching runs with equal attributes, which matters because equality
 * compares the run lists as they stand.
 */
#include "platform/graphics/NSAttributedString.h"

#include "platform/foundation/text_units.h"

#include <algorithm>

namespace {

// Works field by field: a field unset in over leaves the one in under, so adding only a font to a
// red run keeps it red.
NSAttributedString::Attributes merged(NSAttributedString::Attributes under,
                                      const NSAttributedString::Attributes& over) {
    if (over.foregroundColor) under.foregroundColor = over.foregroundColor;
    if (over.font) under.font = over.font;
    return under;
}

} // namespace

NSAttributedString::NSAttributedString(std::string text, Attributes attributes)
    : m_text(platform::wellFormedUTF8(std::move(text))) {
    // The length is taken from m_text, since the argument has been moved from and the well-formed
    // text may differ in size. Default attributes add no run.
    addAttributes(attributes, 0, m_text.size());
}

void NSAttributedString::addAttributes(const Attributes& attributes, std::size_t location,
                                       std::size_t length) {
    std::size_t begin = std::min(location, m_text.size());
    // Compares length with what is left after begin instead of computing location + length, which
    // could wrap around for a huge length.
    std::size_t end = begin + std::min(length, m_text.size() - begin);
    if (begin == end || attributes == Attributes{}) return;
    // Runs are kept sorted and disjoint: split those that straddle [begin, end), merge the new
    // attributes into the parts inside it and fill the gaps inside it with the new attributes.
    std::vector<Run> runs;
    // The first byte of [begin, end) that no output run covers yet.
    std::size_t cursor = begin;
    auto fillGapUpTo = [&](std::size_t upTo) {
        if (cursor < upTo) runs.push_back({cursor, upTo - cursor, attributes});
        cursor = std::max(cursor, upTo);
    };
    for (const Run& run : m_runs) {
        std::size_t runEnd = run.location + run.length;
        if (runEnd <= begin || run.location >= end) {
            // The first run past the range closes the gap before it; for later ones cursor is
            // already at end and nothing is added.
            if (run.location >= end) fillGapUpTo(end);
            runs.push_back(run);
            continue;
        }
        if (run.location < begin) runs.push_back({run.location, begin - run.location, run.attributes});
        std::size_t inside0 = std::max(run.location, begin), inside1 = std::min(runEnd, end);
        fillGapUpTo(inside0);
        runs.push_back({inside0, inside1 - inside0, merged(run.attributes, attributes)});
        cursor = inside1;
        // A run that straddles both ends comes out as three: run 0–10 with range 3–6 gives 0–3,
        // merged 3–6 and 6–10.
        if (runEnd > end) runs.push_back({end, runEnd - end, run.attributes});
    }
    fillGapUpTo(end);
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.location < b.location; });
    m_runs.clear();
    for (Run& run : runs) {
        if (!m_runs.empty() && m_runs.back().location + m_runs.back().length == run.location &&
            m_runs.back().attributes == run.attributes)
            m_runs.back().length += run.length;
        else
            m_runs.push_back(std::move(run));
    }
}

void NSAttributedString::addAttributesForUTF16Range(const Attributes& attributes, std::size_t location,
                                                    std::size_t length) {
    // Each end is converted on its own because the units differ in size: "é" is one UTF-16 unit
    // but two bytes, an emoji often two units and four bytes.
    std::size_t begin = platform::utf8Offset(m_text, location);
    std::size_t end = platform::utf8Offset(m_text, location + length);
    addAttributes(attributes, begin, end - begin);
}

void NSAttributedString::append(const NSAttributedString& other) {
    std::size_t offset = m_text.size();
    // The text must grow before the runs are added, since addAttributes clamps to the current text
    // and would drop ranges past the old end.
    m_text += other.m_text;
    for (const Run& run : other.m_runs)
        addAttributes(run.attributes, offset + run.location, run.length);
}

void NSAttributedString::replaceCharacters(std::size_t location, std::size_t length, std::string_view text) {
    std::size_t start = std::min(location, m_text.size());
    std::size_t end = start + std::min(length, m_text.size() - start);
    std::vector<Run> runs;
    auto keep = [&](std::size_t from, std::size_t count, const Attributes& attributes) {
        // A deletion inside one run leaves its two parts side by side: they are one run again.
        if (!runs.empty() && runs.back().location + runs.back().length == from &&
            runs.back().attributes == attributes)
            runs.back().length += count;
        else
            runs.push_back({from, count, attributes});
    };
    for (const Run& run : m_runs) {
        std::size_t runEnd = run.location + run.length;
        if (run.location < start) keep(run.location, std::min(runEnd, start) - run.location, run.attributes);
        // What lies after the cut moves by the change in length. With run 0–10, bytes 3–5 replaced
        // by four bytes, the left part stays 0–3 and the right part starts at 5 - 5 + 3 + 4 = 7,
        // giving 7–12. Subtracting end first keeps the unsigned sum from going below zero.
        if (runEnd > end) {
            std::size_t from = std::max(run.location, end);
            keep(from - end + start + text.size(), runEnd - from, run.attributes);
        }
    }
    m_text.replace(start, end - start, text);
    m_runs = std::move(runs);
}

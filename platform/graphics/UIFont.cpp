/*
 * Turns style names and short specifications into font values, and measures a font's line through
 * Pango. Parsing tries the text styles first, then a size with an optional weight, and builds its
 * result with the system family. Ascender, descender and line height go through one per-thread
 * cache, so Pango is asked only on a thread's first request for a font.
 */
#include "platform/graphics/UIFont.h"

#include "platform/graphics/pango_context.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace {

struct TextStyle {
    std::string_view name;
    CGFloat size;
    UIFontWeight weight;
};

constexpr std::array<TextStyle, 11> kTextStyles = {{
    {"largeTitle", 34, UIFontWeight::Bold},
    {"title1", 28, UIFontWeight::Bold},
    {"title2", 22, UIFontWeight::Bold},
    {"title3", 20, UIFontWeight::Semibold},
    {"headline", 17, UIFontWeight::Semibold},
    {"body", 17, UIFontWeight::Regular},
    {"callout", 16, UIFontWeight::Regular},
    {"subheadline", 15, UIFontWeight::Regular},
    {"footnote", 13, UIFontWeight::Regular},
    {"caption1", 12, UIFontWeight::Regular},
    {"caption2", 11, UIFontWeight::Regular},
}};

constexpr std::array<std::pair<std::string_view, UIFontWeight>, 9> kWeights = {{
    {"ultralight", UIFontWeight::UltraLight},
    {"thin", UIFontWeight::Thin},
    {"light", UIFontWeight::Light},
    {"regular", UIFontWeight::Regular},
    {"medium", UIFontWeight::Medium},
    {"semibold", UIFontWeight::Semibold},
    {"bold", UIFontWeight::Bold},
    {"heavy", UIFontWeight::Heavy},
    {"black", UIFontWeight::Black},
}};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

struct Metrics {
    CGFloat ascent, descent;
};

// A font's metrics, asked of Pango once per family, size and weight: asking means finding the
// fonts that cover the context's language, which costs more than laying out a short text.
Metrics metricsOf(const UIFont& font) {
    // Kept per thread, so lookups need no lock. Entries are never removed, so the map grows with
    // each distinct size asked for.
    thread_local std::map<std::tuple<std::string, CGFloat, UIFontWeight>, Metrics> known;
    // One lookup both finds and reserves the entry; a new one holds zeros until the result is
    // stored below.
    auto [at, isNew] = known.try_emplace({font.familyName(), font.pointSize(), font.weight()});
    if (!isNew) return at->second;
    PangoFontDescription* description = platform::newFontDescription(font);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(platform::sharedPangoContext(), description, nullptr);
    // Pango reports metrics in units of 1/PANGO_SCALE: with its scale of 1024, 17408 becomes 17.
    // Converting before dividing keeps the fraction.
    Metrics result{static_cast<CGFloat>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE,
                   static_cast<CGFloat>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE};
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    at->second = result;
    return result;
}

} // namespace

UIFont::UIFont(std::string familyName, CGFloat pointSize, UIFontWeight weight)
    : m_familyName(std::move(familyName)), m_pointSize(pointSize), m_weight(weight) {}

UIFont UIFont::systemFontOfSize(CGFloat pointSize, UIFontWeight weight) {
    return {systemFamily, pointSize, weight};
}

UIFont UIFont::boldSystemFontOfSize(CGFloat pointSize) {
    return systemFontOfSize(pointSize, UIFontWeight::Bold);
}

std::optional<UIFont> UIFont::preferredFontForTextStyle(std::string_view style) {
    for (const auto& s : kTextStyles)
        if (s.name == style) return systemFontOfSize(s.size, s.weight);
    return std::nullopt;
}

std::optional<UIFont> UIFont::parse(std::string_view text) {
    text = trimmed(text);
    if (auto font = preferredFontForTextStyle(text)) return font;
    // Without a space, find gives npos, so the whole text is the size and the weight is empty. "17
    // semibold" splits into "17" and "semibold"; a tab alone does not separate the two, so such a
    // text fails as a number.
    std::string_view sizeText = text.substr(0, text.find(' '));
    std::string_view weightText = trimmed(text.substr(sizeText.size()));
    double size = 0;
    auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // The number must fill the whole size part, so "17pt" is refused, as is empty text. from_chars
    // also accepts "nan" and "inf": the negated comparison catches the first, isfinite the second.
    if (error != std::errc() || end != sizeText.data() + sizeText.size() || !(size > 0) ||
        !std::isfinite(size))
        return std::nullopt;
    if (weightText.empty()) return systemFontOfSize(size);
    for (const auto& [name, weight] : kWeights)
        if (name == weightText) return systemFontOfSize(size, weight);
    return std::nullopt;
}

CGFloat UIFont::ascender() const {
    return metricsOf(*this).ascent;
}
CGFloat UIFont::descender() const {
    return metricsOf(*this).descent;
}

CGFloat UIFont::lineHeight() const {
    Metrics m = metricsOf(*this);
    return m.ascent + m.descent;
}

#pragma once

// Fonts as family, size in points and weight. The app's family is Inter; text that Inter
// cannot show falls back through fontconfig. A value type.

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>
#include <string_view>

enum class UIFontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

class UIFont {
public:
    UIFont(std::string familyName, CGFloat pointSize, UIFontWeight weight = UIFontWeight::Regular);

    static UIFont systemFontOfSize(CGFloat pointSize, UIFontWeight weight = UIFontWeight::Regular);
    static UIFont boldSystemFontOfSize(CGFloat pointSize);
    // "largeTitle", "title1", "title2", "title3", "headline", "body", "callout", "subheadline",
    // "footnote", "caption1", "caption2".
    static std::optional<UIFont> preferredFontForTextStyle(std::string_view style);
    // A text style name, "<size>" or "<size> <weight>" with weight one of light, regular,
    // medium, semibold, bold, heavy. Nothing for anything else.
    static std::optional<UIFont> parse(std::string_view text);
    static constexpr const char* systemFamily = "Inter";

    const std::string& familyName() const { return m_familyName; }
    CGFloat pointSize() const { return m_pointSize; }
    UIFontWeight weight() const { return m_weight; }
    UIFont fontWithSize(CGFloat pointSize) const { return {m_familyName, pointSize, m_weight}; }

    // Metrics of the font as laid out, in points.
    CGFloat ascender() const;
    CGFloat descender() const; // positive, below the baseline
    CGFloat lineHeight() const;

    friend bool operator==(const UIFont&, const UIFont&) = default;

private:
    std::string m_familyName;
    CGFloat m_pointSize;
    UIFontWeight m_weight;
};

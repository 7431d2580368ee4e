#include "platform/graphics/UIFont.h"

UIFont::UIFont(std::string familyName, CGFloat pointSize, UIFontWeight weight)
    : m_familyName(std::move(familyName)), m_pointSize(pointSize), m_weight(weight) {}

UIFont UIFont::systemFontOfSize(CGFloat pointSize, UIFontWeight weight) {
    return {systemFamily, pointSize, weight};
}
UIFont UIFont::boldSystemFontOfSize(CGFloat pointSize) {
    return systemFontOfSize(pointSize, UIFontWeight::Bold);
}
std::optional<UIFont> UIFont::preferredFontForTextStyle(std::string_view) {
    return std::nullopt;
}
std::optional<UIFont> UIFont::parse(std::string_view) {
    return std::nullopt;
}
CGFloat UIFont::ascender() const {
    return m_pointSize * 0.8;
}
CGFloat UIFont::descender() const {
    return m_pointSize * 0.2;
}
CGFloat UIFont::lineHeight() const {
    return m_pointSize * 1.2;
}
